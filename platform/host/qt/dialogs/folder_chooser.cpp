/*
 * Lets the person pick a folder from a tree that is read from disk one level at a time. FillTree
 * lays down the fixed top items; FillChildren adds a folder's sub-folders when it is expanded, or
 * when SelectPath walks down to a path through ChildNamed. Two data roles on the items carry the
 * state: the path, absent for items that are no folder, and a mark that the children are already
 * there. Each change of the current item goes out as SelectionChanged, and CurrentItem gives the
 * same description on request.
 */
#include "platform/host/qt/dialogs/folder_chooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace host::qt {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

std::optional<QString> PathOf(const QTreeWidgetItem* item) {
  const QVariant path = item->data(0, kPathRole);
  // An item without a path has no data under this role, which is not the same as an empty path.
  if (!path.isValid()) return std::nullopt;
  return path.toString();
}

// Volumes a person mounted (removable media, extra disks), not system mounts.
bool IsUserVolume(const QStorageInfo& volume) {
  const QString root = volume.rootPath();
  // The trailing slashes matter: "/mnt/data" counts as a user volume, "/mnt" itself does not.
  return volume.isValid() && volume.isReady() &&
         (root.startsWith("/media/") || root.startsWith("/mnt/") || root.startsWith("/run/media/"));
}

}  // namespace

FolderChooserWindow::FolderChooserWindow(const FolderChooserRequest& request,
                                         FolderChooserEvents& events)
    : QDialog(nullptr), m_events(events), m_tree(new QTreeWidget(this)), m_status(new QLabel(this)) {
  setObjectName("folderChooser");
  setWindowTitle("Browse for Folder");
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QString::fromStdString(request.title), this);
  title->setObjectName("folderChooserTitle");
  layout->addWidget(title);
  m_tree->setObjectName("folderTree");
  m_tree->setHeaderHidden(true);
  layout->addWidget(m_tree, 1);
  m_status->setObjectName("folderChooserStatus");
  m_status->setVisible(request.statusLine);
  layout->addWidget(m_status);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(360, 420);

  // Comes before the signals are connected, so the first selection made in FillTree is not
  // reported to m_events from inside the constructor.
  FillTree();
  connect(m_tree, &QTreeWidget::itemExpanded, this, &FolderChooserWindow::FillChildren);
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (current == nullptr) return;
    const std::optional<QString> path = PathOf(current);
    m_events.SelectionChanged(
        FolderItem{path ? std::optional<std::string>(path->toStdString()) : std::nullopt,
                   current->text(0).toStdString()});
  });
}

QTreeWidgetItem* FolderChooserWindow::AddItem(QTreeWidgetItem* parent, const QString& name,
                                              const std::optional<QString>& path) {
  auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
  item->setText(0, name);
  if (path) item->setData(0, kPathRole, *path);
  // Shows the expander before it is known whether there are sub-folders; otherwise an unread
  // folder, having no children yet, could not be opened.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void FolderChooserWindow::FillTree() {
  QTreeWidgetItem* desktop = AddItem(nullptr, "Desktop", std::nullopt);
  // Marked as filled because its children are added here by hand and it has no path to read them
  // from.
  desktop->setData(0, kFilledRole, true);
  QTreeWidgetItem* computer = AddItem(desktop, "Computer", std::nullopt);
  computer->setData(0, kFilledRole, true);
  m_fileSystemRoot = AddItem(computer, "/", QString("/"));
  AddItem(computer, "Home", QDir::homePath());
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (IsUserVolume(volume)) AddItem(computer, volume.displayName(), volume.rootPath());
  }
  desktop->setExpanded(true);
  computer->setExpanded(true);
  m_tree->setCurrentItem(desktop);
}

// Sub-folders are read when a folder is first opened.
void FolderChooserWindow::FillChildren(QTreeWidgetItem* item) {
  if (item->data(0, kFilledRole).toBool()) return;
  // Set before reading, so a folder is read once and opening it again adds no duplicates. Folders
  // created on disk later do not show up in an item already filled.
  item->setData(0, kFilledRole, true);
  const std::optional<QString> path = PathOf(item);
  if (!path) return;
  const QDir folder(*path);
  // Hidden folders are left out, as QDir lists them only when asked to.
  const auto entries = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) AddItem(item, entry.fileName(), entry.absoluteFilePath());
  if (entries.isEmpty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

QTreeWidgetItem* FolderChooserWindow::ChildNamed(QTreeWidgetItem* item, const QString& name) {
  // The children must be loaded first, since the item may never have been expanded.
  FillChildren(item);
  for (int i = 0; i < item->childCount(); ++i) {
    if (item->child(i)->text(0) == name) return item->child(i);
  }
  return nullptr;
}

void FolderChooserWindow::SelectPath(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return;
  QTreeWidgetItem* item = m_fileSystemRoot;
  // cleanPath resolves doubled slashes and "..": "/srv//data/../music" becomes "/srv/music" and
  // gives the parts "srv" and "music".
  for (const QString& part : QDir::cleanPath(path).split('/', Qt::SkipEmptyParts)) {
    QTreeWidgetItem* child = ChildNamed(item, part);
    if (child == nullptr) break;
    // Expanding fires FillChildren again, which returns at once because ChildNamed has already
    // filled the item.
    item->setExpanded(true);
    item = child;
  }
  // Highlights the deepest folder that was found: for "/srv/gone/x" without a "gone" folder that
  // is "/srv". If the current item changes, SelectionChanged is sent before this call returns.
  m_tree->setCurrentItem(item);
  m_tree->scrollToItem(item);
}

void FolderChooserWindow::SetStatus(const QString& text) { m_status->setText(text); }

std::optional<FolderItem> FolderChooserWindow::CurrentItem() const {
  const QTreeWidgetItem* current = m_tree->currentItem();
  if (current == nullptr) return std::nullopt;
  const std::optional<QString> path = PathOf(current);
  // Items such as "Computer" are returned too, with a name but no path, so the caller has to check
  // the path.
  return FolderItem{path ? std::optional<std::string>(path->toStdString()) : std::nullopt,
                    current->text(0).toStdString()};
}

}  // namespace host::qt
