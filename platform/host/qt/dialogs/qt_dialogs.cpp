/*
 * Keeps the dialog widgets and the running folder choosers in maps keyed by WindowId, and turns
 * each call for an id into a call on its widget. A dialog is created first, then shown, changed or
 * raised through Find, and at last destroyed; those calls do nothing for an id that is not in the
 * map. A folder chooser lives on the stack of RunFolderChooser, so its entry can be used only
 * until that call returns.
 */
#include "platform/host/qt/dialogs/qt_dialogs.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "platform/host/qt/dialogs/dialog_font.h"
#include "platform/host/qt/modal_windows.h"

namespace host::qt {
// One QIcon per picture for the host's life: Qt caches each icon's scaled
// pixmaps under the icon's own key, so a new QIcon for every dialog that
// opens would fill that cache with copies of the same picture.
QIcon QtDialogs::IconFrom(const std::vector<std::string_view>& pngImages) {
  if (pngImages.empty()) return QIcon();
  // The key is the address of the first picture's bytes, not their content: lists that start with
  // the same picture share one icon, and the bytes must stay in place as long as the cache does.
  auto cached = m_icons.find(pngImages.front().data());
  if (cached != m_icons.end()) return cached->second;
  QIcon icon;
  for (std::string_view png : pngImages) {
    QPixmap picture;
    if (picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                             static_cast<uint>(png.size()), "PNG")) {
      icon.addPixmap(picture);
    }
  }
  // Stored even when no picture could be decoded, so the same list is not decoded again.
  return m_icons[pngImages.front().data()] = icon;
}

// The map's QPointers do not own the widgets, so they are deleted by hand. A widget already gone
// reads as null, and deleting null does nothing.
QtDialogs::~QtDialogs() {
  for (auto& [id, widget] : m_dialogs) delete widget.data();
}

DialogWindowWidget* QtDialogs::Find(WindowId dialog) const {
  auto found = m_dialogs.find(dialog);
  return found == m_dialogs.end() ? nullptr : found->second.data();
}

void QtDialogs::CreateDialogWindow(const DialogWindow& dialog, DialogEvents& events) {
  m_dialogs[dialog.window] = new DialogWindowWidget(dialog, events);
}

void QtDialogs::ShowDialogWindow(WindowId dialog, bool show) {
  DialogWindowWidget* widget = Find(dialog);
  if (widget == nullptr) return;
  if (!show) {
    widget->hide();
    return;
  }
  widget->show();
  widget->raise();
  widget->activateWindow();
}

void QtDialogs::RaiseDialogWindow(WindowId dialog) {
  DialogWindowWidget* widget = Find(dialog);
  // Raising never shows a hidden dialog.
  if (widget == nullptr || !widget->isVisible()) return;
  widget->raise();
  widget->activateWindow();
  // A chooser or message box running above the dialog must stay reachable.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != widget) {
    modal->raise();
    modal->activateWindow();
  }
}

// The entry goes at once while the widget lives on until its deferred delete, so later calls for
// this id find nothing and the id can be used for a new dialog straight away.
void QtDialogs::DestroyDialogWindow(WindowId dialog) {
  auto found = m_dialogs.find(dialog);
  if (found == m_dialogs.end()) return;
  if (DialogWindowWidget* widget = found->second.data()) {
    widget->hide();
    // It may be inside one of its own signals right now.
    widget->deleteLater();
  }
  m_dialogs.erase(found);
}

void QtDialogs::SetControlText(WindowId dialog, WindowId control, const std::string& text) {
  if (DialogWindowWidget* widget = Find(dialog)) {
    widget->SetControlText(control, QString::fromStdString(text));
  }
}

void QtDialogs::SetControlIcon(WindowId dialog, WindowId control,
                               const std::vector<std::string_view>& pngImages) {
  if (DialogWindowWidget* widget = Find(dialog)) widget->SetControlIcon(control, IconFrom(pngImages));
}

void QtDialogs::SetDialogIcon(WindowId dialog, const std::vector<std::string_view>& pngImages) {
  // An empty list gives a null QIcon, which takes away the window's own icon.
  if (DialogWindowWidget* widget = Find(dialog)) widget->setWindowIcon(IconFrom(pngImages));
}

void QtDialogs::SetFocus(WindowId dialog, WindowId control) {
  if (DialogWindowWidget* widget = Find(dialog)) widget->FocusControl(control);
}

void QtDialogs::SelectControlText(WindowId dialog, WindowId control, int start, int end) {
  if (DialogWindowWidget* widget = Find(dialog)) widget->SelectControlText(control, start, end);
}

DialogBaseUnits QtDialogs::BaseUnits(const std::string& fontName, int pointSize) {
  return BaseUnitsOf(DialogFont(fontName, pointSize));
}

std::optional<FolderItem> QtDialogs::RunFolderChooser(const FolderChooserRequest& request,
                                                      FolderChooserEvents& events) {
  FolderChooserWindow window(request, events);
  // Registered before Initialized is reported, so that SelectFolder and SetFolderChooserStatus
  // already reach the chooser when called from that event.
  m_choosers[request.window] = &window;
  window.show();
  events.Initialized();
  const int result = RunModal(window);
  // The map holds a bare pointer to a local window, so the entry must go before this function
  // returns.
  m_choosers.erase(request.window);
  // Also taken when the session is ending: RunModal then gives Rejected, without running the
  // dialog if the end had already begun.
  if (result != QDialog::Accepted) return std::nullopt;
  return window.CurrentItem();
}

// Only queues the request, so it returns before any window closes. The qt:: is needed because the
// plain name would find this method again, not the free function.
void QtDialogs::EndModalWindows() {
  // From any thread: the closing happens on the GUI thread, inside whichever
  // modal loop runs there now.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [] { qt::EndModalWindows(); },
                            Qt::QueuedConnection);
}

void QtDialogs::SelectFolder(WindowId chooser, const std::string& path) {
  auto found = m_choosers.find(chooser);
  if (found != m_choosers.end()) found->second->SelectPath(QString::fromStdString(path));
}

void QtDialogs::SetFolderChooserStatus(WindowId chooser, const std::string& text) {
  auto found = m_choosers.find(chooser);
  if (found != m_choosers.end()) found->second->SetStatus(QString::fromStdString(text));
}

}  // namespace host::qt
