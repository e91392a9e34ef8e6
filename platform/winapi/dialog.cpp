/*
 * Builds dialogs from registered templates and keeps the local window records and states in step
 * with the host's visible windows. BuildDialog comes first: it adds the states through which the
 * other functions recognise a dialog or control. Text changes travel as messages to the control's
 * window procedure, which informs the host, whereas visibility, focus and icons go to the host
 * from here. EndDialog merely marks the state for the modal loop, and ForgetDialog takes down both
 * sides.
 */
#include "platform/winapi/dialog.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/host/host.h"
#include "platform/winapi/controls.h"
#include "platform/winapi/dialog_state.h"
#include "platform/winapi/icon.h"
#include "platform/winapi/message.h"
#include "platform/winapi/paint.h"
#include "platform/winapi/window.h"
#include "platform/winapi/window_table.h"

namespace winapi {
namespace {

// Templates are registered during static initialisation, whose order across source files is not
// fixed. A static inside a function is built on first use, so the mutex and the map exist
// whichever registration runs first.
std::mutex& TemplatesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<UINT, std::unique_ptr<DLGTEMPLATEEX>>& Templates() {
  static std::map<UINT, std::unique_ptr<DLGTEMPLATEEX>> templates;
  return templates;
}

host::ControlKind KindOf(const DLGITEMTEMPLATEEX& item) {
  switch (item.windowClass) {
    case kButtonClassAtom:
      // The button type is a number in the low four bits, not a flag. The mask strips the rest:
      // BS_DEFPUSHBUTTON | WS_TABSTOP still compares as 1.
      return (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? host::ControlKind::DefaultPushButton
                                                            : host::ControlKind::PushButton;
    case kEditClassAtom:
      return host::ControlKind::Edit;
    // Only statics get here, since CreateControl has already turned away unknown classes.
    default:
      return (item.style & SS_TYPEMASK) == SS_ICON ? host::ControlKind::Icon
                                                   : host::ControlKind::Label;
  }
}

HWND CreateControl(HWND dialog, const DLGITEMTEMPLATEEX& item) {
  LPCSTR className = ControlClassName(item.windowClass);
  if (className == nullptr) return nullptr;
  // For a child window the menu argument carries the control identifier. Widening through INT_PTR
  // keeps the sign of IDC_STATIC, which is -1.
  return CreateWindowExA(item.exStyle, className, item.title, item.style | WS_CHILD, item.x,
                         item.y, item.cx, item.cy, dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
}

void UpdateStyle(HWND window, DWORD set, DWORD clear) {
  // Bits are cleared before others are set, so a bit named in both ends up set.
  UpdateWindowRecord(window, [&](WindowRecord& record) { record.style = (record.style & ~clear) | set; });
}

thread_local HWND t_focus = nullptr;

}  // namespace

bool RegisterDialogResource(UINT id, DLGTEMPLATEEX dialogTemplate) {
  std::lock_guard lock(TemplatesMutex());
  // Registering an identifier again replaces and frees the earlier template, so a pointer from
  // FindDialogResource holds only until then.
  Templates()[id] = std::make_unique<DLGTEMPLATEEX>(std::move(dialogTemplate));
  return true;
}

const DLGTEMPLATEEX* FindDialogResource(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;  // The program names its dialogs by number only
  // A numbered resource name is the number itself carried in the pointer, so it must not be read
  // as a string.
  const UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  std::lock_guard lock(TemplatesMutex());
  auto found = Templates().find(id);
  return found == Templates().end() ? nullptr : found->second.get();
}

namespace {

// What a dialog without an icon of its own shows in its title bar and the
// desktop's window list: the program's icon, not the desktop's generic one.
std::vector<std::string_view> ProgramIconImages() {
  const IconResource* icon = ProgramIconResource();
  return icon != nullptr ? icon->pngImages : std::vector<std::string_view>{};
}

}  // namespace

HWND BuildDialog(HWND dialog, const DLGTEMPLATEEX& dialogTemplate) {
  RegisterControlClasses();
  AddDialogState(dialog);
  host::DialogWindow window;
  window.window = IdOf(dialog);
  window.caption = dialogTemplate.caption != nullptr ? dialogTemplate.caption : "";
  window.width = dialogTemplate.cx;
  window.height = dialogTemplate.cy;
  window.fontName = dialogTemplate.typeface != nullptr ? dialogTemplate.typeface : "";
  window.pointSize = dialogTemplate.pointsize;
  window.closeButton = (dialogTemplate.style & WS_SYSMENU) != 0;
  window.taskbarEntry = (dialogTemplate.exStyle & WS_EX_APPWINDOW) != 0;

  HWND firstTabStop = nullptr;
  for (const DLGITEMTEMPLATEEX& item : dialogTemplate.items) {
    HWND control = CreateControl(dialog, item);
    // An item without a window is left out on both sides, and the rest of the dialog is still
    // built.
    if (control == nullptr) continue;
    const host::ControlKind kind = KindOf(item);
    // From here on a WM_SETTEXT to the control is passed to the host; the title it starts with
    // travels in the entry added below.
    AddControlState(control, ControlState{dialog, item.id, kind, nullptr});
    const bool tabStop = (item.style & WS_TABSTOP) != 0;
    window.controls.push_back(host::DialogControl{IdOf(control), item.id, kind,
                                                  item.title != nullptr ? item.title : "", item.x,
                                                  item.y, item.cx, item.cy, tabStop});
    if (firstTabStop == nullptr && tabStop) firstTabStop = control;
  }
  auto& dialogs = host::Current().Dialogs();
  const host::DialogBaseUnits units = dialogs.BaseUnits(window.fontName, window.pointSize);
  // A horizontal dialog unit is a quarter of the average character width and a vertical one an
  // eighth of the character height. With an average width of 6, a dialog 200 units wide gets 200 *
  // 6 / 4 = 300.
  SetClientSize(dialog, window.width * units.averageCharWidth / 4,
                window.height * units.charHeight / 8);
  // The host is given the window once all controls are collected. The icon follows because it is
  // set on an existing window, and it stays until WM_SETICON changes it.
  dialogs.CreateDialogWindow(window, DialogEventSink());
  dialogs.SetDialogIcon(window.window, ProgramIconImages());
  return firstTabStop;
}

bool RaiseDialog(HWND window) {
  if (FindDialogState(window) == nullptr) return false;
  host::Current().Dialogs().RaiseDialogWindow(IdOf(window));
  return true;
}

void ForgetDialog(HWND dialog) {
  // A second call, or one for a window that is no dialog, does nothing.
  if (FindDialogState(dialog) == nullptr) return;
  RemoveDialogState(dialog);
  ForgetClientSize(dialog);
  // The host may already be gone; the local state is dropped either way.
  if (host::IsInstalled()) host::Current().Dialogs().DestroyDialogWindow(IdOf(dialog));
}

}  // namespace winapi

using winapi::FindControlState;
using winapi::FindDialogState;
using winapi::IdOf;

BOOL EndDialog(HWND dialog, INT_PTR result) {
  winapi::DialogState* state = FindDialogState(dialog);
  if (state == nullptr) return FALSE;
  // Only a flag: the modal loop ends once the current message is handled.
  state->ended = true;
  // A further call before the loop ends overwrites the result, so the last one counts.
  state->result = result;
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  for (HWND below : winapi::WindowsBelow(dialog)) {
    const winapi::ControlState* state = FindControlState(below);
    // The first match wins, so an identifier shared by several controls, as IDC_STATIC may be,
    // reaches just one of them.
    if (state != nullptr && state->id == id) return below;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  const winapi::ControlState* state = FindControlState(control);
  return state != nullptr ? state->id : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  return SetWindowTextA(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int bufferSize) {
  // Emptied before the lookup, so a caller that ignores the returned 0 still reads an empty string
  // when the control does not exist.
  if (buffer != nullptr && bufferSize > 0) buffer[0] = '\0';
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr || buffer == nullptr || bufferSize <= 0) return 0;
  return static_cast<UINT>(SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(bufferSize),
                                        reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return FALSE;
  // Going through the message lets a control's own procedure update its record and the host
  // together.
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  // Read before the style changes, because the caller is told the earlier visibility.
  const BOOL wasVisible = IsWindowVisible(window);
  const bool show = command != SW_HIDE;
  winapi::UpdateStyle(window, show ? WS_VISIBLE : 0, show ? 0 : WS_VISIBLE);
  // Only dialogs have a host window of their own to show or hide; for other windows the style bit
  // is the whole change.
  if (FindDialogState(window) != nullptr) {
    host::Current().Dialogs().ShowDialogWindow(IdOf(window), show);
  }
  return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  const BOOL wasDisabled = IsWindowEnabled(window) ? FALSE : TRUE;
  // The style bit has the opposite sense: enabling clears WS_DISABLED and disabling sets it.
  winapi::UpdateStyle(window, enable ? 0 : WS_DISABLED, enable ? WS_DISABLED : 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  if (!IsWindow(window)) return FALSE;
  return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND SetFocus(HWND control) {
  HWND previous = winapi::t_focus;
  const winapi::ControlState* state = FindControlState(control);
  // A window that is no dialog control leaves the focus where it was. Null is also the answer when
  // nothing had the focus before.
  if (state == nullptr) return nullptr;
  winapi::t_focus = control;
  host::Current().Dialogs().SetFocus(IdOf(state->dialog), IdOf(control));
  return previous;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  winapi::DialogState* state = FindDialogState(dialog);
  // A dialog without state, before BuildDialog or after ForgetDialog, is treated as a plain
  // window.
  if (state == nullptr) return DefWindowProcA(dialog, message, wParam, lParam);
  switch (message) {
    case WM_SETICON: {
      // The reference lets one path read and replace either icon; any wParam other than ICON_BIG
      // means the small one.
      HICON& slot = wParam == ICON_BIG ? state->bigIcon : state->smallIcon;
      HICON previous = slot;
      slot = reinterpret_cast<HICON>(lParam);
      // The desktop takes one icon in several sizes: the large one where given.
      HICON shown = state->bigIcon != nullptr ? state->bigIcon : state->smallIcon;
      const winapi::IconResource* resource = winapi::IconResourceOf(shown);
      // Setting a small icon while a large one is present sends the large one again. When the
      // shown handle has no resource, the program's icon takes its place.
      host::Current().Dialogs().SetDialogIcon(
          IdOf(dialog), resource != nullptr ? resource->pngImages : winapi::ProgramIconImages());
      return reinterpret_cast<LRESULT>(previous);
    }
    // The posted WM_COMMAND has the form of a press on the Cancel button, identifier 2, so the
    // dialog procedure needs one cancel path for both. Without such a control lParam is null.
    case WM_CLOSE:
      // A dialog is never destroyed by its close box: it is cancelled.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(2), 0),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2)));
      return 0;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}
