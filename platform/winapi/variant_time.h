// Calendar time as the platform breaks it down, and its conversion to an
// OLE Automation date (days since midnight of 30 December 1899, the fraction
// being the time of day).
//
// Threading: any thread; nothing is shared.
#pragma once

#include "platform/winapi/types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 to 12
  WORD wDayOfWeek;  // 0 is Sunday; not used by the conversion
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// Milliseconds are ignored: the result falls on whole seconds. Fails (0) for
// a field out of range or a year before 100. Before 30 December 1899 the whole
// days count back while the time of day still counts forward, so the value
// is the negative day number minus the fraction.
INT SystemTimeToVariantTime(LPSYSTEMTIME systemTime, double* variantTime);
