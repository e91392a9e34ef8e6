/*
 * Ignores Qt's close event, so the window stays, and reports CloseRequested.
 */
#include "platform/host/qt/geometry/frame_window.h"

#include <QCloseEvent>

namespace host::qt {

void FrameWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_events.CloseRequested(m_frame);
}

}  // namespace host::qt
