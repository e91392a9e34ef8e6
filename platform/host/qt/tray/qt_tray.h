// The notification area on the real desktop, through QSystemTrayIcon
// (StatusNotifierItem or XEmbed, as the desktop offers).
//
// Qt's tray icon is created only once a notification area can take it: one
// made before would never be shown by a tray that appears later. The first
// add waits for one while Qt's loop runs (see WaitOnceForFirstArea).
//
// As a StatusNotifierItem, each icon also exports its menu (see
// exported_tray_menu.h). A host that calls the item's ContextMenu instead
// (Plasma) gets the pop-up menu at the pointer, as an XEmbed tray's right
// click does; either way one menu opens per click.
//
// Threading: Qt's GUI thread, which is the program's user-interface thread.
#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/desktop_events.h"
#include "platform/host/qt/tray/exported_tray_menu.h"
#include "platform/host/qt/tray/notification_area_watcher.h"
#include "platform/host/qt/tray/xembed_icon_backdrop.h"
#include "platform/host/tray_host.h"

namespace host::qt {

class QtTray : public QObject, public TrayHost {
  Q_OBJECT

 public:
  // How long the first icon waits for anyone to own a notification area,
  // and for an owner to answer.
  static constexpr std::chrono::milliseconds kFirstAddWait{10000};
  static constexpr std::chrono::milliseconds kAnswerWait{
      NotificationAreaWatcher::kWatcherAnswerMs};

  explicit QtTray(DesktopEvents& events);
  ~QtTray() override;

  bool AddIcon(const TrayIconKey& key, const TrayIconChange& content) override;
  bool ModifyIcon(const TrayIconKey& key, const TrayIconChange& change) override;
  bool DeleteIcon(const TrayIconKey& key) override;
  bool FocusIcon(const TrayIconKey& key) override;
  unsigned ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint at,
                         std::uintptr_t owner) override;
  ScreenPoint CursorPosition() override;
  bool HasNotificationArea() override;
  bool WaitForNotificationArea(std::chrono::milliseconds limit) override;
  ShellVersion Version() override { return ShellVersion{}; }

  // Set when an add failed because no notification area came: one line for
  // the user saying why the program cannot run.
  const std::optional<std::string>& MissingAreaReason() const { return m_missingAreaReason; }

 private:
  struct Icon {
    // Only as a StatusNotifierItem: an XEmbed icon with a context menu would
    // pop it up by itself next to the program's own. Outlives the icon.
    std::unique_ptr<ExportedTrayMenu> exportedMenu;
    std::unique_ptr<QSystemTrayIcon> qtIcon;
    bool hidden = false;
    // The shell restarted since the icon was added: it must be added again.
    bool forgotten = false;
  };

  void OnNotificationAreaAppeared();
  void RegisterItemsAgain();
  void OnWorkAreaChanged();
  void WatchWorkArea();
  void Apply(const TrayIconKey& key, const TrayIconChange& change, Icon& icon);
  void ReportClick(const TrayIconKey& key, QSystemTrayIcon::ActivationReason reason);
  void ExportMenu(const TrayIconKey& key, Icon& icon);
  void AskForExportedMenu(const TrayIconKey& key);
  QIcon PictureFor(const TrayIconPicture& picture);
  bool WaitOnceForFirstArea();
  void WaitUntil(const std::function<bool(bool)>& settled, std::chrono::milliseconds limit,
                 std::chrono::milliseconds lookAgainAt);

  DesktopEvents& m_events;
  NotificationAreaWatcher m_watcher;
  // Keeps XEmbed icons on the tray's current background; works unseen.
  XEmbedIconBackdrop m_backdrop;
  std::map<TrayIconKey, Icon> m_icons;
  std::map<const void*, QIcon> m_pictures;
  bool m_waitedForArea = false;
  std::optional<bool> m_statusNotifierMode;
  std::optional<std::string> m_missingAreaReason;
  // Set while the program prepares an icon's menu for export.
  std::optional<TrayIconKey> m_menuWantedFor;
};

}  // namespace host::qt
