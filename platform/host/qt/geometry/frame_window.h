// The real top-level window standing for one of the program's frames. Closing
// it from the desktop is reported as a close request; the frame decides.
//
// Threading: Qt's GUI thread.
#pragma once

#include <QWidget>
#include <cstdint>

#include "platform/host/desktop_events.h"

namespace host::qt {

class FrameWindow : public QWidget {
  Q_OBJECT

 public:
  FrameWindow(std::uintptr_t frame, DesktopEvents& events) : m_frame(frame), m_events(events) {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::uintptr_t m_frame;
  DesktopEvents& m_events;
};

}  // namespace host::qt
