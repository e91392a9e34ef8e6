#include "platform/host/qt/message_box.h"

#include "platform/winapi/msgbox.h"

namespace host::qt {
namespace {

QMessageBox::Icon IconFor(unsigned style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

QMessageBox* MakeMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  const bool withCancel = (style & MB_TYPEMASK) == MB_OKCANCEL;
  auto buttons = withCancel ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok;
  auto* box = new QMessageBox(IconFor(style), QString::fromStdString(caption),
                              QString::fromStdString(text), buttons);
  box->setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  return box;
}

int PlatformAnswer(int qtResult) { return qtResult == QMessageBox::Cancel ? IDCANCEL : IDOK; }

}  // namespace host::qt
