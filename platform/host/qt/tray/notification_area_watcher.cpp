#include "platform/host/qt/tray/notification_area_watcher.h"
#include "platform/host/qt/xcb_atom.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <string>

namespace host::qt {
namespace {

const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
// A watcher that does not answer soon is as good as none.
constexpr int kBusCallTimeoutMs = 2000;

}  // namespace

NotificationAreaWatcher::NotificationAreaWatcher() {
  WatchXEmbedManager();
  WatchStatusNotifierWatcher();
}

NotificationAreaWatcher::~NotificationAreaWatcher() {
  m_xEvents.reset();
  if (m_connection != nullptr) xcb_disconnect(m_connection);
}

// A connection of our own: its event mask on the root window does not
// disturb Qt's, and its events arrive on a socket Qt's loop watches for us.
void NotificationAreaWatcher::WatchXEmbedManager() {
  if (std::getenv("DISPLAY") == nullptr) return;
  int screenNumber = 0;
  m_connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(m_connection) != 0) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  m_root = screens.data->root;
  m_selection = InternAtom(m_connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
  m_manager = InternAtom(m_connection, "MANAGER");
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(m_connection);
  m_xEvents = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                QSocketNotifier::Read);
  connect(m_xEvents.get(), &QSocketNotifier::activated, this, [this] { ReadXEvents(); });
}

void NotificationAreaWatcher::ReadXEvents() {
  bool announced = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->type == m_manager && message->format == 32 &&
          message->data.data32[1] == m_selection) {
        announced = true;
      }
    }
    std::free(event);
  }
  if (announced) emit Appeared();
}

bool NotificationAreaWatcher::XEmbedManagerExists() {
  if (m_connection == nullptr) return false;
  auto cookie = xcb_get_selection_owner(m_connection, m_selection);
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(m_connection, cookie, nullptr);
  const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

void NotificationAreaWatcher::WatchStatusNotifierWatcher() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    m_hostRegistered = false;
    return;
  }
  m_busWatcher = std::make_unique<QDBusServiceWatcher>(
      kWatcherService, bus,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
  connect(m_busWatcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
          &NotificationAreaWatcher::OnWatcherRegistered);
  connect(m_busWatcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
          &NotificationAreaWatcher::OnWatcherUnregistered);
  bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, "StatusNotifierHostRegistered",
              this, SLOT(OnStatusNotifierHostRegistered()));
  AskWhetherHostRegistered(false);
}

void NotificationAreaWatcher::AskWhetherHostRegistered(bool announce) {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                   "org.freedesktop.DBus.Properties", "Get");
  get << QString(kWatcherInterface) << QString("IsStatusNotifierHostRegistered");
  const unsigned question = ++m_questionsAsked;
  auto* pending = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(get, kBusCallTimeoutMs), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [this, announce, question](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            if (question != m_questionsAsked) return;
            const QDBusMessage reply = call->reply();
            m_hostRegistered = reply.type() == QDBusMessage::ReplyMessage &&
                               !reply.arguments().isEmpty() &&
                               reply.arguments().first().value<QDBusVariant>().variant().toBool();
            emit StatusNotifierAnswered();
            if (announce && *m_hostRegistered) emit Appeared();
          });
}

bool NotificationAreaWatcher::StatusNotifierHostRegistered() const {
  return m_hostRegistered.value_or(false);
}

void NotificationAreaWatcher::AwaitStatusNotifierAnswer() {
  if (m_hostRegistered) return;
  QEventLoop loop;
  connect(this, &NotificationAreaWatcher::StatusNotifierAnswered, &loop, &QEventLoop::quit);
  // The call's own time-out answers first; this only guards the guard.
  QTimer::singleShot(2 * kBusCallTimeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
}

void NotificationAreaWatcher::OnWatcherRegistered() { AskWhetherHostRegistered(true); }

void NotificationAreaWatcher::OnWatcherUnregistered() {
  ++m_questionsAsked;  // an answer still on its way is out of date
  m_hostRegistered = false;
}

void NotificationAreaWatcher::OnStatusNotifierHostRegistered() {
  ++m_questionsAsked;  // an answer still on its way is out of date
  m_hostRegistered = true;
  emit Appeared();
}

bool NotificationAreaWatcher::Exists() {
  return XEmbedManagerExists() || StatusNotifierHostRegistered();
}

}  // namespace host::qt
