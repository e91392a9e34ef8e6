#include "platform/host/qt/qt_host.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <climits>
#include <future>

#include "platform/host/program_identity.h"
#include "platform/host/qt/message_box.h"
#include "platform/host/qt/modal_windows.h"
#include "platform/host/qt/wallpaper/desktop_wallpaper.h"

namespace host::qt {
namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

bool GuiThreadWaker::event(QEvent* event) {
  if (event->type() != kWakeEvent) return QObject::event(event);
  wakePending = false;
  // Inside a foreign nested loop (a message box) the program's own loop is
  // not running: cross-thread senders are answered here so they never hang.
  m_events.RunPendingWork();
  return true;
}

QtHost::QtHost(int& argc, char** argv, DesktopEvents& events)
    : m_events(events),
      m_sessionManagerAddress(SessionManagerClient::TakeAddressFromEnvironment()),
      m_application(std::make_unique<QApplication>(argc, argv)),
      m_waker(std::make_unique<GuiThreadWaker>(events)),
      m_deadlineTimer(std::make_unique<QTimer>()),
      m_dialogs(std::make_unique<QtDialogs>()) {
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QString::fromUtf8(Identity().displayName));
  m_deadlineTimer->setSingleShot(true);
  m_deadlineTimer->setTimerType(Qt::PreciseTimer);
  m_tray = std::make_unique<QtTray>(events);
  m_geometry = std::make_unique<QtDesktopGeometry>(events);
  m_sessionManager = std::make_unique<SessionManagerClient>(
      m_sessionManagerAddress, [this] { m_events.SessionEnding(); });
}

QtHost::~QtHost() = default;

bool QtHost::OnGuiThread() const { return QThread::currentThread() == m_application->thread(); }

void QtHost::WaitForEvents(Clock::time_point deadline) {
  // processEvents never carries out a deleteLater asked for at the level of
  // The program's own loop: without this, every closed dialog window stayed,
  // hidden, with its memory and its pixmap in the X server. Qt still keeps
  // back any asked for by a caller further out that may be using the object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (deadline != Clock::time_point::max()) {
    const auto remaining =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
    m_deadlineTimer->start(static_cast<int>(std::min<long long>(remaining, INT_MAX)));
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  m_deadlineTimer->stop();
}

void QtHost::Wake() {
  if (m_waker->wakePending.exchange(true)) return;
  QCoreApplication::postEvent(m_waker.get(), new QEvent(kWakeEvent));
}

MessageBoxAnswer QtHost::ShowMessageBox(const std::string& text, const std::string& caption,
                                        MessageBoxIcon icon, MessageBoxButtons buttons) {
  if (OnGuiThread()) {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(text, caption, icon, buttons));
    return AnswerOf(RunModal(*box));
  }
  // From another thread: the box lives on the GUI thread, not modal there, and
  // only the asking thread waits for the answer.
  auto answer = std::make_shared<std::promise<MessageBoxAnswer>>();
  auto answered = answer->get_future();
  QMetaObject::invokeMethod(
      m_waker.get(),
      [text, caption, icon, buttons, answer] {
        QMessageBox* box = MakeMessageBox(text, caption, icon, buttons);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, box,
                         [answer](int result) { answer->set_value(AnswerOf(result)); },
                         Qt::SingleShotConnection);
        box->show();
      },
      Qt::QueuedConnection);
  return answered.get();
}

bool QtHost::SetWallpaper(const std::string& hostPath) { return SetDesktopWallpaper(hostPath); }

}  // namespace host::qt
