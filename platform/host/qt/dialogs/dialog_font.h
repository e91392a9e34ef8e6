// The font of a dialog and its dialog units on this desktop.
//
// Threading: GUI thread only.
#pragma once

#include <QFont>
#include <string>

#include "platform/host/dialog_host.h"

namespace host::qt {

// "MS Shell Dlg" (and any font the desktop lacks) stands for the desktop's
// user-interface font, at the template's point size.
QFont DialogFont(const std::string& fontName, int pointSize);
// The average character width (as the platform measures it: the Latin
// alphabet's mean advance, rounded) and the character height of the font.
DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace host::qt
