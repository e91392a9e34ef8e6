// The Qt host's dialog windows and folder chooser.
//
// Threading: GUI thread only.
#pragma once

#include <QIcon>
#include <QPointer>
#include <map>

#include "platform/host/dialog_host.h"
#include "platform/host/qt/dialogs/dialog_window.h"
#include "platform/host/qt/dialogs/folder_chooser.h"

namespace host::qt {

// Implements DialogHost with Qt widgets. Callers know windows only by WindowId; the widgets
// themselves stay in here. Creating a dialog and running a chooser both take an events object by
// reference, which must stay alive as long as the window that reports to it.
class QtDialogs final : public DialogHost {
 public:
  ~QtDialogs() override;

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
  // Null for an unknown id, and also when the widget was deleted elsewhere, so callers need just
  // one check.
  DialogWindowWidget* Find(WindowId dialog) const;
  // The icon made of `pngImages`, the program's embedded pictures.
  QIcon IconFrom(const std::vector<std::string_view>& pngImages);

  // QPointer turns null by itself when its widget is deleted, so an entry can outlast its widget
  // without dangling.
  std::map<WindowId, QPointer<DialogWindowWidget>> m_dialogs;
  // Not owned: each points to a local of a RunFolderChooser call still in progress.
  std::map<WindowId, FolderChooserWindow*> m_choosers;
  // Ordered by address, not by text; see IconFrom for what the address stands for.
  std::map<const char*, QIcon> m_icons;
};

}  // namespace host::qt
