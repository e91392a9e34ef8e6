/*
 * Follows two kinds of notification area at once: the XEmbed tray manager, through X events on a
 * private connection, and the StatusNotifier watcher, through the session bus. Both report through
 * the same signals: Changed on news from either, Appeared when an area announces itself after the
 * start. The watcher's state moves from None or Asked to HostRegistered or NoHost as asynchronous
 * answers arrive, and a running question number discards outdated ones. Exists and Ready combine
 * both sources.
 */
#include "platform/host/qt/tray/notification_area_watcher.h"
#include "platform/host/qt/xcb_atom.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <cstdlib>
#include <string>

namespace host::qt {
namespace {

const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";

}  // namespace

NotificationAreaWatcher::NotificationAreaWatcher() {
  WatchXEmbedManager();
  WatchStatusNotifierWatcher();
}

NotificationAreaWatcher::~NotificationAreaWatcher() {
  // The notifier goes first, because disconnecting closes the descriptor it watches.
  m_xEvents.reset();
  if (m_connection != nullptr) xcb_disconnect(m_connection);
}

// A connection of our own: its event mask on the root window does not
// disturb Qt's, and its events arrive on a socket Qt's loop watches for us.
void NotificationAreaWatcher::WatchXEmbedManager() {
  if (std::getenv("DISPLAY") == nullptr) return;
  int screenNumber = 0;
  m_connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect returns an object even when it fails, so the error is asked for separately and the
  // object still has to be released.
  if (xcb_connection_has_error(m_connection) != 0) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
  // Steps to the screen that DISPLAY names: for ":0.1" screenNumber is 1, so one step is taken.
  // The tray selection below carries the same number.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  m_root = screens.data->root;
  m_selection = InternAtom(m_connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
  m_manager = InternAtom(m_connection, "MANAGER");
  // A new tray manager announces itself with a MANAGER client message sent to the root window
  // under this mask.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
  // xcb buffers requests; without the flush the mask might not reach the server before Qt's loop
  // starts waiting.
  xcb_flush(m_connection);
  m_xEvents = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                QSocketNotifier::Read);
  connect(m_xEvents.get(), &QSocketNotifier::activated, this, [this] { ReadXEvents(); });
}

void NotificationAreaWatcher::ReadXEvents() {
  bool announced = false;
  // Empties the whole queue, since one wake-up can stand for several events. Several announcements
  // in one batch lead to a single pair of signals.
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    // The top bit only marks events sent by another client, as MANAGER messages are, so it is
    // masked off before comparing.
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->type == m_manager && message->format == 32 &&
          message->data.data32[1] == m_selection) {
        announced = true;
      }
    }
    std::free(event);
  }
  if (!announced) return;
  emit Changed();
  emit Appeared();
}

// Asks the X server on each call and waits for the reply; a failed request counts as no manager.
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
  if (!bus.isConnected()) return;
  m_busWatcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                       QDBusServiceWatcher::WatchForOwnerChange);
  connect(m_busWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) {
            OnWatcherOwnerChanged(owner, true);
          });
  bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, "StatusNotifierHostRegistered",
              this, SLOT(OnStatusNotifierHostRegistered()));
  // Read after the watch began, so no change in between is missed.
  const QDBusReply<QString> owner = bus.interface()->serviceOwner(kWatcherService);
  OnWatcherOwnerChanged(owner.isValid() ? owner.value() : QString(), false);
}

// A new owner (a panel or kded5 restarting, GNOME's extension turned on
// again) is a new watcher: what the one before said no longer holds.
void NotificationAreaWatcher::OnWatcherOwnerChanged(const QString& owner, bool announce) {
  ++m_questionsAsked;  // an answer still on its way is out of date
  m_watcherOwner = owner;
  m_watcher = owner.isEmpty() ? WatcherState::None : WatcherState::Asked;
  emit Changed();
  // The first call, from the constructor, passes false: a host that was there from the start is
  // reported as ready, not as newly appeared.
  if (!owner.isEmpty()) AskWhetherHostRegistered(announce);
}

void NotificationAreaWatcher::AskWhetherHostRegistered(bool announce) {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                   "org.freedesktop.DBus.Properties", "Get");
  get << QString(kWatcherInterface) << QString("IsStatusNotifierHostRegistered");
  const unsigned question = ++m_questionsAsked;
  auto* pending = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(get, kWatcherAnswerMs), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [this, announce, question](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            // If question 2 is pending and a host registers, the counter becomes 3 and the late
            // answer to 2 is dropped, so it cannot turn HostRegistered back into NoHost.
            if (question != m_questionsAsked) return;
            const QDBusMessage reply = call->reply();
            // An error or a time-out ends as NoHost, so Ready can fall back to the XEmbed manager.
            const bool host = reply.type() == QDBusMessage::ReplyMessage &&
                              !reply.arguments().isEmpty() &&
                              reply.arguments().first().value<QDBusVariant>().variant().toBool();
            SetWatcherState(host ? WatcherState::HostRegistered : WatcherState::NoHost, announce);
          });
}

void NotificationAreaWatcher::OnStatusNotifierHostRegistered() {
  // A repeated announcement is ignored, so Appeared is not emitted twice for the same watcher.
  if (m_watcherOwner.isEmpty() || m_watcher == WatcherState::HostRegistered) return;
  ++m_questionsAsked;  // an answer still on its way is out of date
  SetWatcherState(WatcherState::HostRegistered, true);
}

void NotificationAreaWatcher::SetWatcherState(WatcherState state, bool announce) {
  // Stored before the signals, so a slot that calls Ready sees the new state.
  m_watcher = state;
  emit Changed();
  if (state != WatcherState::HostRegistered) return;
  emit StatusNotifierHostReady();
  if (announce) emit Appeared();
}

// A watcher counts here even before it has a host; Ready is the stricter question.
bool NotificationAreaWatcher::Exists() {
  return !m_watcherOwner.isEmpty() || XEmbedManagerExists();
}

bool NotificationAreaWatcher::Ready() {
  switch (m_watcher) {
    case WatcherState::HostRegistered:
      return true;
    // While the answer is pending this says no, even if an XEmbed manager exists; the Changed
    // signal that follows the answer is the time to ask again.
    case WatcherState::Asked:
      return false;
    case WatcherState::None:
    case WatcherState::NoHost:
      return XEmbedManagerExists();
  }
  return false;
}

}  // namespace host::qt
