/*
 * Translates between the host's message box terms and Qt's. MakeMessageBox builds a box without a
 * parent, which the caller must show and delete, and AnswerOf turns the result of the finished box
 * back into the host's answer.
 */
#include "platform/host/qt/message_box.h"

namespace host::qt {
namespace {

QMessageBox::Icon IconFor(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error:
      return QMessageBox::Critical;
    case MessageBoxIcon::Question:
      return QMessageBox::Question;
    case MessageBoxIcon::Warning:
      return QMessageBox::Warning;
    case MessageBoxIcon::Information:
      return QMessageBox::Information;
    case MessageBoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QMessageBox* MakeMessageBox(const std::string& text, const std::string& caption,
                            MessageBoxIcon icon, MessageBoxButtons buttons) {
  const bool withCancel = buttons == MessageBoxButtons::OkCancel;
  // Any value other than OkCancel gives a single OK button.
  auto qtButtons = withCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok;
  auto* box = new QMessageBox(IconFor(icon), QString::fromStdString(caption),
                              QString::fromStdString(text), qtButtons);
  // Escape, or closing the window, counts as Cancel where there is one and as OK otherwise.
  box->setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  return box;
}

MessageBoxAnswer AnswerOf(int qtResult) {
  return qtResult == QMessageBox::Cancel ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
}

}  // namespace host::qt
