// The test host's dialogs: records each dialog window and its controls, and
// lets a test act as the person in front of it (type, click, press keys,
// highlight and choose folders).
//
// Threading: user-interface thread only, like the dialogs themselves; the
// scripts run on that thread from inside the modal loops.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/dialog_host.h"

namespace host {

class ScriptedDialogs final : public DialogHost {
 public:
  struct ShownDialog {
    DialogWindow window;             // as it was created
    std::map<int, std::string> texts;  // by control identifier, as shown now
    bool visible = false;
    int timesRaised = 0;  // brought to the front while already shown
    int focusedId = 0;
    bool hasIcon = false;
    std::map<int, bool> controlHasIcon;
    // By control identifier: the last selection asked for, as [start, end);
    // end -1 is the end of the text.
    std::map<int, std::pair<int, int>> selections;
  };

  // A run of the folder chooser, as the test sees it while it is open.
  class FolderChooserRun {
   public:
    FolderChooserRun(const FolderChooserRequest& asked, FolderChooserEvents& events)
        : request(asked), m_events(events) {}
    // The person highlights an item: the chooser reports the change.
    void Highlight(const FolderItem& item) { m_events.SelectionChanged(item); }

    FolderChooserRequest request;
    std::vector<std::string> statusTexts;       // every text the status line showed
    std::vector<std::string> selectionRequests;  // paths the program asked to highlight

   private:
    friend class ScriptedDialogs;
    FolderChooserEvents& m_events;
  };

  // Called when a dialog first shows; the test acts on it here.
  std::function<void(ScriptedDialogs&, WindowId dialog)> whenShown;
  // Plays the person in the chooser; returns the item chosen with OK or
  // nothing for Cancel. By default the person cancels at once.
  std::function<std::optional<FolderItem>(FolderChooserRun&)> answerFolderChooser =
      [](FolderChooserRun&) -> std::optional<FolderItem> { return std::nullopt; };

  // Set once the session's end asked the host's modal windows to close.
  std::atomic<bool> modalWindowsEnded{false};

  // The person's actions in a shown dialog.
  void Type(WindowId dialog, int controlId, const std::string& text);
  void Click(WindowId dialog, int controlId);
  void Press(WindowId dialog, DialogKey key);
  void Close(WindowId dialog);
  // Moves the focus as Tab or a click would.
  void Focus(WindowId dialog, int controlId);

  const ShownDialog* Find(WindowId dialog) const;
  std::string TextOf(WindowId dialog, int controlId) const;
  // Every dialog created so far, in order, with its last state.
  std::vector<ShownDialog> History() const;
  const std::vector<FolderChooserRun>& FolderChooserRuns() const { return m_runs; }

  void CreateDialogWindow(const DialogWindow& dialog, DialogEvents& events) override;
  void ShowDialogWindow(WindowId dialog, bool show) override;
  void RaiseDialogWindow(WindowId dialog) override;
  void DestroyDialogWindow(WindowId dialog) override;
  void SetControlText(WindowId dialog, WindowId control, const std::string& text) override;
  void SetControlIcon(WindowId dialog, WindowId control,
                      const std::vector<std::string_view>& pngImages) override;
  void SetDialogIcon(WindowId dialog, const std::vector<std::string_view>& pngImages) override;
  void SetFocus(WindowId dialog, WindowId control) override;
  void SelectControlText(WindowId dialog, WindowId control, int start, int end) override;
  DialogBaseUnits BaseUnits(const std::string& fontName, int pointSize) override;
  std::optional<FolderItem> RunFolderChooser(const FolderChooserRequest& request,
                                             FolderChooserEvents& events) override;
  void SelectFolder(WindowId chooser, const std::string& path) override;
  void SetFolderChooserStatus(WindowId chooser, const std::string& text) override;
  void EndModalWindows() override;

 private:
  struct Live {
    ShownDialog shown;
    DialogEvents* events = nullptr;
    bool announced = false;
  };
  Live* FindLive(WindowId dialog);
  const DialogControl* ControlById(const Live& live, int controlId) const;
  const DialogControl* ControlByWindow(const Live& live, WindowId control) const;
  FolderChooserRun* OpenRun(WindowId chooser);

  std::map<WindowId, Live> m_live;
  std::vector<ShownDialog> m_gone;
  std::vector<FolderChooserRun> m_runs;
  std::optional<size_t> m_openRun;
};

}  // namespace host
