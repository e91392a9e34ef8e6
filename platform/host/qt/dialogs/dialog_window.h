// A dialog window of the stand-in, shown as a Qt widget with its controls.
//
// Threading: GUI thread only.
#pragma once

#include <QDialog>
#include <map>

#include "platform/host/dialog_host.h"

class QLabel;

namespace host::qt {

class DialogWindowWidget : public QDialog {
  Q_OBJECT

 public:
  DialogWindowWidget(const DialogWindow& dialog, DialogEvents& events);

  void SetControlText(WindowId control, const QString& text);
  void SetControlIcon(WindowId control, const QIcon& icon);
  void FocusControl(WindowId control);
  // An edit control's characters from `start` up to `end` (-1: to the end).
  void SelectControlText(WindowId control, int start, int end);
  QWidget* Control(WindowId control) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* MakeControl(const DialogControl& control);
  WindowId FocusedControl() const;
  void CentreOnScreen();

  WindowId m_window;
  DialogEvents& m_events;
  DialogBaseUnits m_units;
  std::map<WindowId, QWidget*> m_controls;
};

}  // namespace host::qt
