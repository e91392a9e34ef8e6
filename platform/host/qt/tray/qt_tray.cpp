#include "platform/host/qt/tray/qt_tray.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "platform/host/program_identity.h"
#include "platform/host/qt/tray/tray_menu_entries.h"
#include "platform/host/qt/tray/x11_menu_window.h"

namespace host::qt {
namespace {

constexpr unsigned kNiifInfo = 1;
constexpr unsigned kNiifWarning = 2;
constexpr unsigned kNiifError = 3;

const char kNoAreaReason[] =
    "no notification area (system tray) appeared within 10 seconds; start a panel with a "
    "tray, or on GNOME install and enable the AppIndicator extension "
    "(gnome-shell-extension-appindicator)";
const char kNoAnswerReason[] =
    "the notification area (system tray) did not answer within 90 seconds; restart the panel, "
    "or log in again";

QSystemTrayIcon::MessageIcon BalloonIcon(unsigned flags) {
  switch (flags & 0x0F) {
    case kNiifInfo:
      return QSystemTrayIcon::Information;
    case kNiifWarning:
      return QSystemTrayIcon::Warning;
    case kNiifError:
      return QSystemTrayIcon::Critical;
    default:
      return QSystemTrayIcon::NoIcon;
  }
}

}  // namespace

QtTray::QtTray(DesktopEvents& events) : m_events(events) {
  connect(&m_watcher, &NotificationAreaWatcher::Appeared, this,
          &QtTray::OnNotificationAreaAppeared);
  connect(&m_watcher, &NotificationAreaWatcher::StatusNotifierHostReady, this,
          &QtTray::RegisterItemsAgain);
  WatchWorkArea();
}

QtTray::~QtTray() = default;

void QtTray::WatchWorkArea() {
  auto watch = [this](QScreen* screen) {
    connect(screen, &QScreen::availableGeometryChanged, this, &QtTray::OnWorkAreaChanged);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, watch);
}

// The shell's restart forgets its icons; Qt re-docks its own by itself, but
// The program is owed its "TaskbarCreated", and the icons count as forgotten
// before it hears of it.
void QtTray::OnNotificationAreaAppeared() {
  for (auto& [key, icon] : m_icons) icon.forgotten = true;
  m_events.NotificationAreaAppeared();
}

// A watcher that restarted, or another that took its name, knows none of the
// items. Qt registers its item when the icon is shown; hiding it first also
// gives the item's bus name up, so a watcher that kept it (the same owner,
// a host registered afresh) sees it leave and come back.
void QtTray::RegisterItemsAgain() {
  if (!m_statusNotifierMode.value_or(false)) return;
  for (auto& [key, icon] : m_icons) {
    if (icon.hidden) continue;
    icon.qtIcon->hide();
    icon.qtIcon->show();
  }
}

void QtTray::OnWorkAreaChanged() { m_events.WorkAreaChanged(); }

bool QtTray::HasNotificationArea() { return m_watcher.Exists(); }

bool QtTray::WaitForNotificationArea(std::chrono::milliseconds limit) {
  const auto ready = [this](bool) { return m_watcher.Ready(); };
  WaitUntil(ready, limit, limit);
  return m_watcher.Ready();
}

// Handles Qt's events until `settled` holds, or until `limit` has passed.
// `settled` is asked whenever the notification area changes, and told
// whether `lookAgainAt` has passed: it is asked once more then.
void QtTray::WaitUntil(const std::function<bool(bool)>& settled, std::chrono::milliseconds limit,
                       std::chrono::milliseconds lookAgainAt) {
  if (settled(false)) return;
  QEventLoop loop;
  bool lookedAgain = false;
  connect(&m_watcher, &NotificationAreaWatcher::Changed, &loop, [&] {
    if (settled(lookedAgain)) loop.quit();
  });
  QTimer::singleShot(lookAgainAt, &loop, [&] {
    lookedAgain = true;
    if (settled(lookedAgain)) loop.quit();
  });
  QTimer::singleShot(limit, &loop, &QEventLoop::quit);
  loop.exec();
}

// Desktops start their panel and the programs of the login together, and a
// watcher may own its name long before it answers. So the first icon waits:
// for anyone to own the watcher's name or the XEmbed tray selection, up to
// kFirstAddWait, and then for the owner to answer, up to kAnswerWait.
bool QtTray::WaitOnceForFirstArea() {
  if (m_watcher.Ready()) return true;
  if (m_waitedForArea) return false;
  m_waitedForArea = true;
  const auto settled = [this](bool ownerWaitOver) {
    return m_watcher.Ready() || (ownerWaitOver && !m_watcher.Exists());
  };
  WaitUntil(settled, kAnswerWait, kFirstAddWait);
  if (m_watcher.Ready()) return true;
  m_missingAreaReason = m_watcher.Exists() ? kNoAnswerReason : kNoAreaReason;
  return false;
}

QIcon QtTray::PictureFor(const TrayIconPicture& picture) {
  auto cached = m_pictures.find(picture.handle);
  if (cached != m_pictures.end()) return cached->second;
  QIcon icon;
  for (std::string_view png : picture.pngImages) {
    QPixmap pixmap;
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                            static_cast<uint>(png.size()), "PNG")) {
      icon.addPixmap(pixmap);
    }
  }
  m_pictures[picture.handle] = icon;
  return icon;
}

void QtTray::Apply(const TrayIconKey& key, const TrayIconChange& change, Icon& icon) {
  (void)key;
  if (change.picture) icon.qtIcon->setIcon(PictureFor(*change.picture));
  if (change.tip) icon.qtIcon->setToolTip(QString::fromLocal8Bit(change.tip->c_str()));
  if (change.hidden) icon.hidden = *change.hidden;
  icon.qtIcon->setVisible(!icon.hidden);
  if (change.balloon && !change.balloon->text.empty() && !icon.hidden) {
    icon.qtIcon->showMessage(QString::fromLocal8Bit(change.balloon->title.c_str()),
                             QString::fromLocal8Bit(change.balloon->text.c_str()),
                             BalloonIcon(change.balloon->iconFlags),
                             static_cast<int>(change.balloon->timeoutMs));
  }
}

bool QtTray::AddIcon(const TrayIconKey& key, const TrayIconChange& content) {
  if (!WaitOnceForFirstArea()) return false;
  auto found = m_icons.find(key);
  if (found != m_icons.end()) {
    if (!found->second.forgotten) return false;
    found->second.forgotten = false;
    Apply(key, content, found->second);
    return true;
  }
  // Qt decides between StatusNotifierItem and XEmbed when its first icon is
  // made; decide the meaning of a primary click the same way, once.
  if (!m_statusNotifierMode) m_statusNotifierMode = m_watcher.StatusNotifierHostRegistered();
  Icon& icon = m_icons[key];
  icon.qtIcon = std::make_unique<QSystemTrayIcon>();
  connect(icon.qtIcon.get(), &QSystemTrayIcon::activated, this,
          [this, key](QSystemTrayIcon::ActivationReason reason) { ReportClick(key, reason); });
  if (*m_statusNotifierMode) ExportMenu(key, icon);
  Apply(key, content, icon);
  return true;
}

// Given before the icon is first shown, so the item names its menu from the
// start. The entries are asked for once the program's loop runs again: the
// program finishes setting up its icon (its default entry) first.
void QtTray::ExportMenu(const TrayIconKey& key, Icon& icon) {
  icon.exportedMenu =
      std::make_unique<ExportedTrayMenu>(m_events, [this, key] { AskForExportedMenu(key); });
  icon.qtIcon->setContextMenu(icon.exportedMenu->Menu());
  QTimer::singleShot(0, icon.exportedMenu.get(), [this, key] { AskForExportedMenu(key); });
}

void QtTray::AskForExportedMenu(const TrayIconKey& key) {
  if (m_menuWantedFor) return;  // The program is preparing it right now
  m_menuWantedFor = key;
  m_events.TrayMenuWanted(key);
  m_menuWantedFor.reset();
}

bool QtTray::ModifyIcon(const TrayIconKey& key, const TrayIconChange& change) {
  auto found = m_icons.find(key);
  if (found == m_icons.end() || found->second.forgotten) return false;
  Apply(key, change, found->second);
  return true;
}

bool QtTray::DeleteIcon(const TrayIconKey& key) {
  auto found = m_icons.find(key);
  if (found == m_icons.end()) return false;
  // A forgotten icon is not the shell's any more, but Qt still shows it.
  const bool wasKnown = !found->second.forgotten;
  found->second.qtIcon->hide();
  m_icons.erase(found);
  return wasKnown;
}

bool QtTray::FocusIcon(const TrayIconKey& key) {
  auto found = m_icons.find(key);
  // Neither tray protocol lets a program focus its icon; the request is taken.
  return found != m_icons.end() && !found->second.forgotten;
}

void QtTray::ReportClick(const TrayIconKey& key, QSystemTrayIcon::ActivationReason reason) {
  if (!m_icons.contains(key)) return;
  switch (reason) {
    case QSystemTrayIcon::Context:
      m_events.TrayIconUsed(key, TrayGesture::ContextClick);
      return;
    case QSystemTrayIcon::DoubleClick:
      m_events.TrayIconUsed(key, TrayGesture::PrimaryDoubleClick);
      return;
    case QSystemTrayIcon::Trigger:
      // A StatusNotifierItem host has no double click: its activation stands for one.
      m_events.TrayIconUsed(key, m_statusNotifierMode.value_or(false)
                                     ? TrayGesture::PrimaryDoubleClick
                                     : TrayGesture::PrimaryClick);
      return;
    case QSystemTrayIcon::MiddleClick:
      m_events.TrayIconUsed(key, TrayGesture::MiddleClick);
      return;
    default:
      return;
  }
}

unsigned QtTray::ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint at,
                               std::uintptr_t owner) {
  if (m_menuWantedFor) {
    auto found = m_icons.find(*m_menuWantedFor);
    if (found != m_icons.end() && found->second.exportedMenu) {
      found->second.exportedMenu->Fill(items, owner);
    }
    return 0;
  }
  QMenu menu;
  menu.setObjectName(QString::fromUtf8(Identity().displayName) + "TrayMenu");
  AddMenuEntries(menu, items);
  MarkAsX11PopupMenu(menu);
  return CommandOf(menu.exec(QPoint(at.x, at.y)));
}

ScreenPoint QtTray::CursorPosition() {
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

}  // namespace host::qt
