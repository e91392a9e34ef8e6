/*
 * Keeps two maps per thread, keyed by window handle, so a lookup made on another thread finds
 * nothing. Returned pointers lead into the map and hold until that entry is removed.
 */
#include "platform/winapi/dialog_state.h"

namespace winapi {
namespace {

thread_local std::map<HWND, DialogState> t_dialogs;
thread_local std::map<HWND, ControlState> t_controls;

}  // namespace

DialogState* FindDialogState(HWND dialog) {
  auto found = t_dialogs.find(dialog);
  return found == t_dialogs.end() ? nullptr : &found->second;
}

ControlState* FindControlState(HWND control) {
  auto found = t_controls.find(control);
  return found == t_controls.end() ? nullptr : &found->second;
}

// Assigning resets a record that already exists, so ended goes back to false.
DialogState& AddDialogState(HWND dialog) { return t_dialogs[dialog] = DialogState{}; }
void RemoveDialogState(HWND dialog) { t_dialogs.erase(dialog); }
void AddControlState(HWND control, const ControlState& state) { t_controls[control] = state; }
void RemoveControlState(HWND control) { t_controls.erase(control); }

}  // namespace winapi
