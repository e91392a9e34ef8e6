#include "platform/host/qt/tray/qt_tray.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "platform/winapi/message.h"
#include "platform/winapi/sysparams.h"

namespace host::qt {
namespace {

constexpr unsigned kNiifInfo = 1;
constexpr unsigned kNiifWarning = 2;
constexpr unsigned kNiifError = 3;

const char kNoAreaReason[] =
    "no notification area (system tray) appeared within 10 seconds; start a panel with a "
    "tray, or on GNOME install and enable the AppIndicator extension "
    "(gnome-shell-extension-appindicator)";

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

QtTray::QtTray() {
  connect(&m_watcher, &NotificationAreaWatcher::Appeared, this,
          &QtTray::OnNotificationAreaAppeared);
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
// the program is owed its "TaskbarCreated". Sent, not posted, so an add that
// follows it finds the icons already forgotten.
void QtTray::OnNotificationAreaAppeared() {
  for (auto& [key, icon] : m_icons) icon.forgotten = true;
  SendMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
}

void QtTray::OnWorkAreaChanged() {
  SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

bool QtTray::HasNotificationArea() { return m_watcher.Exists(); }

bool QtTray::WaitForNotificationArea(std::chrono::milliseconds limit) {
  if (m_watcher.Exists()) return true;
  QEventLoop loop;
  QTimer limitTimer;
  limitTimer.setSingleShot(true);
  connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(&m_watcher, &NotificationAreaWatcher::Appeared, &loop, &QEventLoop::quit);
  limitTimer.start(static_cast<int>(limit.count()));
  loop.exec();
  return m_watcher.Exists();
}

bool QtTray::WaitOnceForFirstArea() {
  if (m_watcher.Exists()) return true;
  if (m_waitedForArea) return false;
  m_waitedForArea = true;
  if (WaitForNotificationArea(kFirstAddWait)) return true;
  m_missingAreaReason = kNoAreaReason;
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
  if (change.callbackMessage) icon.callbackMessage = *change.callbackMessage;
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
          [this, key](QSystemTrayIcon::ActivationReason reason) { PostClick(key, reason); });
  Apply(key, content, icon);
  return true;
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

void QtTray::PostClick(const TrayIconKey& key, QSystemTrayIcon::ActivationReason reason) {
  auto found = m_icons.find(key);
  if (found == m_icons.end()) return;
  UINT mouseMessage = 0;
  switch (reason) {
    case QSystemTrayIcon::Context:
      mouseMessage = WM_RBUTTONUP;
      break;
    case QSystemTrayIcon::DoubleClick:
      mouseMessage = WM_LBUTTONDBLCLK;
      break;
    case QSystemTrayIcon::Trigger:
      // A StatusNotifierItem host has no double click: its activation stands for one.
      mouseMessage = m_statusNotifierMode.value_or(false) ? WM_LBUTTONDBLCLK : WM_LBUTTONUP;
      break;
    case QSystemTrayIcon::MiddleClick:
      mouseMessage = WM_MBUTTONUP;
      break;
    default:
      return;
  }
  PostMessageA(reinterpret_cast<HWND>(key.window), found->second.callbackMessage, key.id,
               mouseMessage);
}

unsigned QtTray::ShowPopupMenu(const std::vector<PopupMenuItem>& items, ScreenPoint at) {
  QMenu menu;
  menu.setObjectName("BreloTrayMenu");
  for (const PopupMenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromLocal8Bit(item.text.c_str()));
    action->setData(item.command);
    action->setEnabled(item.enabled);
    if (item.isDefault) {
      QFont bold = action->font();
      bold.setBold(true);
      action->setFont(bold);
    }
  }
  QAction* chosen = menu.exec(QPoint(at.x, at.y));
  return chosen != nullptr ? chosen->data().toUInt() : 0;
}

ScreenPoint QtTray::CursorPosition() {
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

}  // namespace host::qt
