// The folder chooser: a tree that starts at the desktop, with items that have
// no file-system path ("Desktop", "Computer"), a status line, OK and Cancel.
//
// Threading: GUI thread only.
#pragma once

#include <QDialog>
#include <optional>

#include "platform/host/dialog_host.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace host::qt {

class FolderChooserWindow : public QDialog {
  Q_OBJECT

 public:
  FolderChooserWindow(const FolderChooserRequest& request, FolderChooserEvents& events);

  // Highlights the folder at `path`, opening the tree down to it; an empty
  // or unknown path leaves the highlight where it is.
  void SelectPath(const QString& path);
  void SetStatus(const QString& text);
  // The highlighted item, as OK would choose it.
  std::optional<FolderItem> CurrentItem() const;

 private:
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& name,
                           const std::optional<QString>& path);
  void FillTree();
  void FillChildren(QTreeWidgetItem* item);
  QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name);

  FolderChooserEvents& m_events;
  QTreeWidget* m_tree;
  QLabel* m_status;
  QTreeWidgetItem* m_fileSystemRoot = nullptr;
};

}  // namespace host::qt
