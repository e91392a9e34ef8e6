#include "platform/host/qt/geometry/frame_window.h"

#include <QCloseEvent>

#include "platform/winapi/message.h"

namespace host::qt {

void FrameWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  PostMessageA(reinterpret_cast<HWND>(m_frame), WM_CLOSE, 0, 0);
}

}  // namespace host::qt
