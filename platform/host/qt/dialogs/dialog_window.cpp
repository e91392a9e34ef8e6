/*
 * Builds a fixed-size Qt dialog from a DialogWindow record and reports what the person does to
 * DialogEvents. The constructor settles the font first, because the size of the window and of its
 * controls is converted from dialog units with that font's measures. It then files the controls in
 * m_controls by window id, where the later calls find them; an unknown id is ignored. Enter,
 * Escape and closing are only passed on, so the dialog stays open until its owner acts.
 */
#include "platform/host/qt/dialogs/dialog_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/host/qt/dialogs/dialog_font.h"

namespace host::qt {
namespace {

constexpr const char* kWindowProperty = "platformWindow";
constexpr int kIconPixels = 32;

Qt::WindowFlags FlagsFor(const DialogWindow& dialog) {
  // A window of its own gets a taskbar entry; a plain dialog does not.
  Qt::WindowFlags flags = dialog.taskbarEntry ? Qt::Window : Qt::Dialog;
  // CustomizeWindowHint switches off the default title bar buttons, so a close button appears only
  // when the record asks for one.
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (dialog.closeButton) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

}  // namespace

DialogWindowWidget::DialogWindowWidget(const DialogWindow& dialog, DialogEvents& events)
    : QDialog(nullptr, FlagsFor(dialog)), m_window(dialog.window), m_events(events) {
  setWindowTitle(QString::fromStdString(dialog.caption));
  setFont(DialogFont(dialog.fontName, dialog.pointSize));
  m_units = BaseUnitsOf(font());
  // Multiplying before dividing keeps the precision: 50 units at 7 pixels per 4 give 350 / 4 = 87,
  // while 50 / 4 * 7 would give 84.
  setFixedSize(dialog.width * m_units.averageCharWidth / 4, dialog.height * m_units.charHeight / 8);

  QWidget* previousTabStop = nullptr;
  for (const DialogControl& control : dialog.controls) {
    QWidget* widget = MakeControl(control);
    // The widget carries its window id, so that FocusedControl can get from the focused widget
    // back to the id.
    widget->setProperty(kWindowProperty, QVariant::fromValue<qulonglong>(control.window));
    widget->setGeometry(control.x * m_units.averageCharWidth / 4, control.y * m_units.charHeight / 8,
                        control.width * m_units.averageCharWidth / 4,
                        control.height * m_units.charHeight / 8);
    m_controls[control.window] = widget;
    if (!control.tabStop) {
      widget->setFocusPolicy(Qt::NoFocus);
      continue;
    }
    widget->setFocusPolicy(Qt::StrongFocus);
    // Links each tab stop to the one before it, so Tab follows the order of the record and passes
    // over the other controls.
    if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
    previousTabStop = widget;
  }
}

QWidget* DialogWindowWidget::MakeControl(const DialogControl& control) {
  const QString text = QString::fromStdString(control.text);
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
      auto* button = new QPushButton(text, this);
      // Enter is decided by the stand-in, from the focused and the default button.
      button->setAutoDefault(false);
      button->setDefault(control.kind == ControlKind::DefaultPushButton);
      // The id is copied into the handler because `control` refers to the caller's record, which
      // need not outlive the constructor.
      connect(button, &QPushButton::clicked, this,
              [this, id = control.window] { m_events.ButtonClicked(m_window, id); });
      return button;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      // textEdited fires for the person's typing but not for setText, so SetControlText does not
      // come back as an edit.
      connect(edit, &QLineEdit::textEdited, this, [this, id = control.window](const QString& now) {
        m_events.TextEdited(id, now.toStdString());
      });
      return edit;
    }
    case ControlKind::Icon: {
      auto* icon = new QLabel(this);
      icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return icon;
    }
    case ControlKind::Label:
    default: {
      auto* label = new QLabel(text, this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      // Without this Qt would guess the format, and text that looks like markup would be rendered
      // instead of shown as written.
      label->setTextFormat(Qt::PlainText);
      return label;
    }
  }
}

// Returns null for an unknown id; qobject_cast passes null through, which is why the callers can
// cast the result before checking it.
QWidget* DialogWindowWidget::Control(WindowId control) const {
  auto found = m_controls.find(control);
  return found == m_controls.end() ? nullptr : found->second;
}

void DialogWindowWidget::SetControlText(WindowId control, const QString& text) {
  QWidget* widget = Control(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  }
}

void DialogWindowWidget::SetControlIcon(WindowId control, const QIcon& icon) {
  auto* label = qobject_cast<QLabel*>(Control(control));
  if (label == nullptr) return;
  label->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kIconPixels, kIconPixels));
  // Grows a label smaller than the 32 pixel picture, which would otherwise be cut off; a larger
  // label keeps its size.
  label->resize(std::max(label->width(), kIconPixels), std::max(label->height(), kIconPixels));
}

void DialogWindowWidget::FocusControl(WindowId control) {
  if (QWidget* widget = Control(control)) widget->setFocus(Qt::OtherFocusReason);
}

void DialogWindowWidget::SelectControlText(WindowId control, int start, int end) {
  auto* edit = qobject_cast<QLineEdit*>(Control(control));
  if (edit == nullptr) return;
  const int length = static_cast<int>(edit->text().size());
  const int from = std::clamp(start, 0, length);
  // Keeps the range inside the text and never reversed. With 5 characters, start 2 and end -1
  // select 3 characters; start 2 and end 1 raise the end to 2 and select none.
  const int to = end < 0 ? length : std::clamp(end, from, length);
  edit->setSelection(from, to - from);
}

WindowId DialogWindowWidget::FocusedControl() const {
  const QWidget* focused = focusWidget();
  // The result is 0 also for a focused widget without the property, since an invalid QVariant
  // converts to 0.
  return focused != nullptr ? focused->property(kWindowProperty).toULongLong() : 0;
}

void DialogWindowWidget::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter and Escape must not reach QDialog, which would click the default button or reject
      // the dialog by itself.
      m_events.KeyPressed(m_window, DialogKey::Enter, FocusedControl());
      return;
    case Qt::Key_Escape:
      m_events.KeyPressed(m_window, DialogKey::Escape, FocusedControl());
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void DialogWindowWidget::closeEvent(QCloseEvent* event) {
  // The dialog decides: closing asks it to cancel.
  event->ignore();
  m_events.CloseRequested(m_window);
}

void DialogWindowWidget::showEvent(QShowEvent* event) {
  // Runs at each show, so a dialog the person moved is centred again when it is hidden and shown
  // anew.
  CentreOnScreen();
  QDialog::showEvent(event);
}

void DialogWindowWidget::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // move() places the outer frame, title bar included, so the centring is reckoned with the frame
  // and not the inner area.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

}  // namespace host::qt
