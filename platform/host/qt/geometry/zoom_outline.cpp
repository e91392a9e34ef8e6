/*
 * Animates a frameless, click-through window between two rectangles: each animation value becomes
 * the window's geometry, each resize cuts a new mask, and the end of the animation hides the
 * window for reuse.
 */
#include "platform/host/qt/geometry/zoom_outline.h"

#include <QPainter>
#include <QRegion>

namespace host::qt {
namespace {
constexpr int kLineWidth = 2;
}

ZoomOutline::ZoomOutline()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_animation.setDuration(kDurationMs);
  connect(&m_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setGeometry(value.toRect()); });
  connect(&m_animation, &QVariantAnimation::finished, this, &QWidget::hide);
}

void ZoomOutline::Run(const QRect& from, const QRect& to) {
  m_animation.stop();
  m_animation.setStartValue(from);
  m_animation.setEndValue(to);
  // Placed before it is shown, so it does not flash up where the last run left it.
  setGeometry(from);
  show();
  m_animation.start();
}

void ZoomOutline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

// Only the frame is part of the window, so no compositor is needed to see
// through it.
void ZoomOutline::resizeEvent(QResizeEvent*) {
  const QRegion outer(rect());
  // A 100 by 50 window loses its inner 96 by 46, leaving a border two pixels wide.
  setMask(outer.subtracted(QRegion(rect().adjusted(kLineWidth, kLineWidth, -kLineWidth, -kLineWidth))));
}

}  // namespace host::qt
