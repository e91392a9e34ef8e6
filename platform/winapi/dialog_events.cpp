// What the person does in a dialog, turned into the messages a dialog gets.
#include "platform/winapi/dialog_state.h"
#include "platform/winapi/message.h"
#include "platform/winapi/window.h"
#include "platform/winapi/window_table.h"

namespace winapi {
namespace {

// Goes in the high word of WM_COMMAND's wParam; being 0, it leaves wParam equal to the button's
// identifier.
constexpr WORD kClickedNotification = 0;  // BN_CLICKED
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Accepts null, so the result of a failed FindControlState can be passed straight in.
bool IsPushButton(const ControlState* state) {
  return state != nullptr && (state->kind == host::ControlKind::PushButton ||
                              state->kind == host::ControlKind::DefaultPushButton);
}

// Enter presses the focused push button, else the default push button, else OK.
int EnterTarget(HWND dialog, HWND focused) {
  const ControlState* focusedState = FindControlState(focused);
  // A focused button counts only if it belongs to this dialog; otherwise another dialog's
  // identifier would be posted here.
  if (IsPushButton(focusedState) && focusedState->dialog == dialog) return focusedState->id;
  // With several default buttons, the first in the order of WindowsBelow wins.
  for (HWND below : WindowsBelow(dialog)) {
    const ControlState* state = FindControlState(below);
    if (state != nullptr && state->kind == host::ControlKind::DefaultPushButton) return state->id;
  }
  return kOk;
}

// Posts instead of sending, so the dialog's procedure runs later from its message loop and not
// inside the host's callback.
void PostClick(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), kClickedNotification),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class Sink final : public host::DialogEvents {
 public:
  void TextEdited(host::WindowId control, const std::string& text) override {
    UpdateWindowRecord(WindowOf(control), [&](WindowRecord& record) { record.title = text; });
  }

  void ButtonClicked(host::WindowId dialog, host::WindowId button) override {
    const ControlState* state = FindControlState(WindowOf(button));
    // A button without a record on this thread, or a disabled dialog, drops the click silently.
    if (state == nullptr || !IsWindowEnabled(WindowOf(dialog))) return;
    PostClick(WindowOf(dialog), state->id);
  }

  void KeyPressed(host::WindowId dialog, host::DialogKey key, host::WindowId focused) override {
    if (!IsWindowEnabled(WindowOf(dialog))) return;
    // Escape ignores the focus and posts identifier 2, without first looking for a button that has
    // it.
    const int id = key == host::DialogKey::Escape ? kCancel
                                                  : EnterTarget(WindowOf(dialog), WindowOf(focused));
    PostClick(WindowOf(dialog), id);
  }

  void CloseRequested(host::WindowId dialog) override {
    PostMessageA(WindowOf(dialog), WM_CLOSE, 0, 0);
  }
};

}  // namespace

host::DialogEvents& DialogEventSink() {
  static Sink sink;
  return sink;
}

}  // namespace winapi
