// Message boxes on the Qt desktop.
//
// Threading: GUI thread only.
#pragma once

#include <QMessageBox>
#include <string>

namespace host::qt {

// A box with the platform's MB_* style bits in Qt's terms; not yet shown.
QMessageBox* MakeMessageBox(const std::string& text, const std::string& caption, unsigned style);
// The platform's answer (IDOK, IDCANCEL) for the button that closed the box.
int PlatformAnswer(int qtResult);

}  // namespace host::qt
