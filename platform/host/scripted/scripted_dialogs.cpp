/*
 * Stands in for a real dialog toolkit: the program's calls change the record of a live dialog, and
 * the test's actions go back to the program through the event sink given at creation. Both sides
 * meet in one map keyed by dialog window, where the test names controls by identifier and the
 * program by window. Calls for a dialog or control that is not there do nothing. A destroyed
 * dialog's last state moves to a separate list, while folder chooser runs are kept in their own
 * list, with at most one marked open.
 */
#include "platform/host/scripted/scripted_dialogs.h"

namespace host {

ScriptedDialogs::Live* ScriptedDialogs::FindLive(WindowId dialog) {
  auto found = m_live.find(dialog);
  return found == m_live.end() ? nullptr : &found->second;
}

// The result points into the live record, so it is good only until that dialog is destroyed or
// created anew.
const DialogControl* ScriptedDialogs::ControlById(const Live& live, int controlId) const {
  for (const DialogControl& control : live.shown.window.controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

const DialogControl* ScriptedDialogs::ControlByWindow(const Live& live, WindowId window) const {
  for (const DialogControl& control : live.shown.window.controls) {
    if (control.window == window) return &control;
  }
  return nullptr;
}

void ScriptedDialogs::Type(WindowId dialog, int controlId, const std::string& text) {
  Live* live = FindLive(dialog);
  const DialogControl* control = live != nullptr ? ControlById(*live, controlId) : nullptr;
  if (control == nullptr) return;
  // Stored before the event goes out, so a handler that looks at the dialog already finds the new
  // text.
  live->shown.texts[controlId] = text;
  live->events->TextEdited(control->window, text);
}

void ScriptedDialogs::Click(WindowId dialog, int controlId) {
  Live* live = FindLive(dialog);
  const DialogControl* control = live != nullptr ? ControlById(*live, controlId) : nullptr;
  if (control != nullptr) live->events->ButtonClicked(dialog, control->window);
}

void ScriptedDialogs::Press(WindowId dialog, DialogKey key) {
  Live* live = FindLive(dialog);
  if (live == nullptr) return;
  const DialogControl* focused = ControlById(*live, live->shown.focusedId);
  // With no control focused, or a focused identifier that matches none, the key is still reported,
  // with 0 as its control.
  live->events->KeyPressed(dialog, key, focused != nullptr ? focused->window : 0);
}

void ScriptedDialogs::Close(WindowId dialog) {
  if (Live* live = FindLive(dialog)) live->events->CloseRequested(dialog);
}

void ScriptedDialogs::Focus(WindowId dialog, int controlId) {
  Live* live = FindLive(dialog);
  // An identifier the dialog lacks leaves the focus where it was.
  if (live != nullptr && ControlById(*live, controlId) != nullptr) live->shown.focusedId = controlId;
}

const ScriptedDialogs::ShownDialog* ScriptedDialogs::Find(WindowId dialog) const {
  auto found = m_live.find(dialog);
  return found == m_live.end() ? nullptr : &found->second.shown;
}

std::string ScriptedDialogs::TextOf(WindowId dialog, int controlId) const {
  const ShownDialog* shown = Find(dialog);
  if (shown == nullptr) return {};
  auto text = shown->texts.find(controlId);
  return text == shown->texts.end() ? std::string() : text->second;
}

std::vector<ScriptedDialogs::ShownDialog> ScriptedDialogs::History() const {
  std::vector<ShownDialog> all = m_gone;
  for (const auto& [id, live] : m_live) all.push_back(live.shown);
  return all;
}

void ScriptedDialogs::CreateDialogWindow(const DialogWindow& dialog, DialogEvents& events) {
  Live live;
  live.shown.window = dialog;
  // Texts start as the controls were created; later edits change this map and leave the copy in
  // `window` as it was.
  for (const DialogControl& control : dialog.controls) live.shown.texts[control.id] = control.text;
  // Only the address is kept, so the sink must outlive the dialog's entry in the map.
  live.events = &events;
  // A window number used again replaces the live record without adding the old one to the history.
  m_live[dialog.window] = std::move(live);
}

void ScriptedDialogs::ShowDialogWindow(WindowId dialog, bool show) {
  Live* live = FindLive(dialog);
  if (live == nullptr) return;
  live->shown.visible = show;
  if (show && !live->announced) {
    // Set before the call, because the script may show the dialog again from inside it and must
    // not be started twice. The script may also destroy the dialog, so `live` is not touched
    // afterwards.
    live->announced = true;
    if (whenShown) whenShown(*this, dialog);
  }
}

void ScriptedDialogs::RaiseDialogWindow(WindowId dialog) {
  Live* live = FindLive(dialog);
  // Raising a hidden dialog does not count.
  if (live != nullptr && live->shown.visible) ++live->shown.timesRaised;
}

void ScriptedDialogs::DestroyDialogWindow(WindowId dialog) {
  auto found = m_live.find(dialog);
  if (found == m_live.end()) return;
  // Copied out before the erase, which destroys the record.
  m_gone.push_back(found->second.shown);
  m_live.erase(found);
}

// Unlike Type, this raises no TextEdited event: the change comes from the program, not the person.
void ScriptedDialogs::SetControlText(WindowId dialog, WindowId control, const std::string& text) {
  Live* live = FindLive(dialog);
  const DialogControl* shown = live != nullptr ? ControlByWindow(*live, control) : nullptr;
  if (shown != nullptr) live->shown.texts[shown->id] = text;
}

void ScriptedDialogs::SetControlIcon(WindowId dialog, WindowId control,
                                     const std::vector<std::string_view>& pngImages) {
  Live* live = FindLive(dialog);
  const DialogControl* shown = live != nullptr ? ControlByWindow(*live, control) : nullptr;
  // An empty list of images records that the control has no icon.
  if (shown != nullptr) live->shown.controlHasIcon[shown->id] = !pngImages.empty();
}

void ScriptedDialogs::SetDialogIcon(WindowId dialog, const std::vector<std::string_view>& pngImages) {
  if (Live* live = FindLive(dialog)) live->shown.hasIcon = !pngImages.empty();
}

void ScriptedDialogs::SetFocus(WindowId dialog, WindowId control) {
  Live* live = FindLive(dialog);
  const DialogControl* shown = live != nullptr ? ControlByWindow(*live, control) : nullptr;
  if (shown != nullptr) live->shown.focusedId = shown->id;
}

void ScriptedDialogs::SelectControlText(WindowId dialog, WindowId control, int start, int end) {
  Live* live = FindLive(dialog);
  const DialogControl* shown = live != nullptr ? ControlByWindow(*live, control) : nullptr;
  if (shown != nullptr) live->shown.selections[shown->id] = {start, end};
}

// The same units for every font and size, so dialog layout does not depend on the machine's fonts.
DialogBaseUnits ScriptedDialogs::BaseUnits(const std::string&, int) {
  return DialogBaseUnits{6, 13};
}

ScriptedDialogs::FolderChooserRun* ScriptedDialogs::OpenRun(WindowId chooser) {
  // Requests count only while a run is open and only for its own window; once it has ended they
  // are dropped.
  if (!m_openRun || m_runs[*m_openRun].request.window != chooser) return nullptr;
  return &m_runs[*m_openRun];
}

std::optional<FolderItem> ScriptedDialogs::RunFolderChooser(const FolderChooserRequest& request,
                                                            FolderChooserEvents& events) {
  m_runs.emplace_back(request, events);
  // Marked open before Initialized, so that a folder or status text the program sets from inside
  // that event is recorded. An index is kept because a pointer would dangle when the vector grows.
  m_openRun = m_runs.size() - 1;
  events.Initialized();
  // The whole run happens inside this call: the script highlights items, and its return value ends
  // the chooser.
  std::optional<FolderItem> chosen = answerFolderChooser(m_runs[*m_openRun]);
  // Closes the run but leaves its record in the list for the test to read.
  m_openRun.reset();
  return chosen;
}

void ScriptedDialogs::SelectFolder(WindowId chooser, const std::string& path) {
  if (FolderChooserRun* run = OpenRun(chooser)) run->selectionRequests.push_back(path);
}

void ScriptedDialogs::SetFolderChooserStatus(WindowId chooser, const std::string& text) {
  if (FolderChooserRun* run = OpenRun(chooser)) run->statusTexts.push_back(text);
}

void ScriptedDialogs::EndModalWindows() { modalWindowsEnded = true; }

}  // namespace host
