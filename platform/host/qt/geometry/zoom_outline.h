// A brief outline moving from one screen rectangle to another: the zoom of a
// window into the notification area or back. It never takes input or focus.
//
// Threading: Qt's GUI thread.
#pragma once

#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

namespace host::qt {

class ZoomOutline : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 200;

  ZoomOutline();
  // Starts the move; a move under way is replaced.
  void Run(const QRect& from, const QRect& to);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QVariantAnimation m_animation;
};

}  // namespace host::qt
