// The real top-level window standing for one of the program's frames. Closing
// it from the desktop posts WM_CLOSE to the frame, which decides.
//
// Threading: Qt's GUI thread.
#pragma once

#include <QWidget>
#include <cstdint>

namespace host::qt {

class FrameWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FrameWindow(std::uintptr_t frame) : m_frame(frame) {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::uintptr_t m_frame;
};

}  // namespace host::qt
