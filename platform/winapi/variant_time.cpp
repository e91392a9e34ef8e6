/*
 * Checks the calendar fields, counts whole days from the epoch, then adds the time of day as a
 * fraction pointing away from zero.
 */
#include "platform/winapi/variant_time.h"

#include <chrono>

namespace {

constexpr double kSecondsPerDay = 86400.0;

bool IsInRange(const SYSTEMTIME& time) {
  using namespace std::chrono;
  if (time.wYear < 100 || time.wYear > 9999 || time.wHour > 23 || time.wMinute > 59 ||
      time.wSecond > 59) {
    return false;
  }
  // ok() also knows month lengths and leap years, so 30 February is refused.
  const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
  return date.ok();
}

}  // namespace

INT SystemTimeToVariantTime(LPSYSTEMTIME systemTime, double* variantTime) {
  using namespace std::chrono;
  if (systemTime == nullptr || variantTime == nullptr || !IsInRange(*systemTime)) return FALSE;
  constexpr sys_days kEpoch = year{1899} / December / 30;
  const sys_days date = year{systemTime->wYear} / month{systemTime->wMonth} / day{systemTime->wDay};
  const double days = static_cast<double>((date - kEpoch).count());
  // 29 December 1899, 06:00 is day -1 with fraction 0.25, which gives -1.25, not -0.75.
  const double fraction =
      (systemTime->wHour * 3600.0 + systemTime->wMinute * 60.0 + systemTime->wSecond) /
      kSecondsPerDay;
  *variantTime = days >= 0 ? days + fraction : days - fraction;
  return TRUE;
}
