// Message boxes on the Qt desktop.
//
// Threading: GUI thread only.
#pragma once

#include <QMessageBox>
#include <string>

#include "platform/host/host.h"

namespace host::qt {

// A box with `icon` and `buttons` in Qt's terms; not yet shown.
QMessageBox* MakeMessageBox(const std::string& text, const std::string& caption,
                            MessageBoxIcon icon, MessageBoxButtons buttons);
// The answer for the button that closed the box.
MessageBoxAnswer AnswerOf(int qtResult);

}  // namespace host::qt
