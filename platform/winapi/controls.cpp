/*
 * Gives the predefined control classes one shared window procedure. Text lives in the window
 * record and the icon in the control state, so reads are answered from there without asking the
 * host. Writes change the local copy first and then pass to the host's dialog. BuildDialog adds
 * the control state after the window has been created, so a message handled before that finds none
 * and the host is not told.
 */
#include "platform/winapi/controls.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/host/host.h"
#include "platform/winapi/dialog.h"
#include "platform/winapi/dialog_state.h"
#include "platform/winapi/icon.h"
#include "platform/winapi/message.h"
#include "platform/winapi/window.h"
#include "platform/winapi/window_table.h"

namespace winapi {
namespace {

std::string TitleOf(HWND control) {
  auto record = FindWindowRecord(control);
  return record ? record->title : std::string();
}

LRESULT SetText(HWND control, LPCSTR text) {
  // A null text counts as empty, so the record and the host both receive a valid string.
  const std::string newText = text != nullptr ? text : "";
  UpdateWindowRecord(control, [&](WindowRecord& record) { record.title = newText; });
  if (const ControlState* state = FindControlState(control); state != nullptr && host::IsInstalled()) {
    host::Current().Dialogs().SetControlText(IdOf(state->dialog), IdOf(control), newText);
  }
  return TRUE;
}

// Copies at most bufferSize - 1 bytes and the terminating zero.
LRESULT GetText(HWND control, WPARAM bufferSize, LPARAM buffer) {
  auto* out = reinterpret_cast<LPSTR>(buffer);
  if (out == nullptr || bufferSize == 0) return 0;
  const std::string text = TitleOf(control);
  // One byte is kept for the zero: "Status" into a buffer of 5 gives min(6, 4) = 4, so "Stat" is
  // copied, the zero lands at index 4 and 4 is returned. A buffer of 1 receives just the zero.
  const size_t length = std::min<size_t>(text.size(), bufferSize - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
  return static_cast<LRESULT>(length);
}

LRESULT SetIcon(HWND control, HICON icon) {
  ControlState* state = FindControlState(control);
  if (state == nullptr) return 0;
  HICON previous = state->icon;
  state->icon = icon;
  // A handle without a resource is still stored and returned later by STM_GETICON; the host then
  // gets an empty image list.
  const IconResource* resource = IconResourceOf(icon);
  if (host::IsInstalled()) {
    host::Current().Dialogs().SetControlIcon(
        IdOf(state->dialog), IdOf(control),
        resource != nullptr ? resource->pngImages : std::vector<std::string_view>{});
  }
  return reinterpret_cast<LRESULT>(previous);
}

// wParam..lParam, character positions; -1 as the end selects to the end.
LRESULT SelectText(HWND control, WPARAM start, LPARAM end) {
  const ControlState* state = FindControlState(control);
  if (state == nullptr || state->kind != host::ControlKind::Edit || !host::IsInstalled()) return 0;
  host::Current().Dialogs().SelectControlText(IdOf(state->dialog), IdOf(control),
                                              static_cast<int>(start), static_cast<int>(end));
  return 0;
}

LRESULT ControlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      return SetText(control, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
      return GetText(control, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(TitleOf(control).size());
    case EM_SETSEL:
      return SelectText(control, wParam, lParam);
    case STM_SETICON:
      return SetIcon(control, reinterpret_cast<HICON>(wParam));
    case STM_GETICON: {
      const ControlState* state = FindControlState(control);
      return state != nullptr ? reinterpret_cast<LRESULT>(state->icon) : 0;
    }
    // The state goes with the window, so later lookups of this handle find no control.
    case WM_NCDESTROY:
      RemoveControlState(control);
      return 0;
    default:
      return DefWindowProcA(control, message, wParam, lParam);
  }
}

}  // namespace

void RegisterControlClasses() {
  static std::once_flag once;
  // BuildDialog calls this for each dialog; later calls pass straight through, and a concurrent
  // one waits until the classes exist.
  std::call_once(once, [] {
    for (WORD atom : {kButtonClassAtom, kEditClassAtom, kStaticClassAtom}) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = &ControlProcedure;
      windowClass.lpszClassName = ControlClassName(atom);
      RegisterClassA(&windowClass);
    }
  });
}

LPCSTR ControlClassName(WORD classAtom) {
  switch (classAtom) {
    case kButtonClassAtom:
      return "Button";
    case kEditClassAtom:
      return "Edit";
    case kStaticClassAtom:
      return "Static";
    // CreateControl relies on null here to leave out a template item of an unknown class.
    default:
      return nullptr;
  }
}

}  // namespace winapi
