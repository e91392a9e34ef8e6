// The minutes setting from the text of the settings dialog.
#pragma once

#include "platform/afx/string.h"

// Skips leading white space, takes an optional sign and the digits up to the
// first other character; 0 without digits; beyond 32 bits, the nearest limit.
LONG MinutesFromText(const CString& text);
