// Calendar time to OLE Automation dates.
#include <gtest/gtest.h>

#include "platform/winapi/variant_time.h"

namespace {

struct VariantCase {
  SYSTEMTIME time;
  BOOL converts;
  double expected;
};

TEST(SystemTimeToVariantTime, DaysSinceTheEndOf1899WithTheTimeAsFraction) {
  // Each time lists year, month, weekday, day, hour, minute, second and milliseconds, so the third
  // number is no day of the month. The row with 10 s and 999 ms expects exactly 43210 / 86400 as
  // its fraction: milliseconds are dropped, not rounded up.
  const VariantCase cases[] = {
      {{1899, 12, 0, 30, 0, 0, 0, 0}, TRUE, 0.0},
      {{1900, 1, 1, 1, 0, 0, 0, 0}, TRUE, 2.0},
      {{2000, 1, 6, 1, 12, 0, 0, 0}, TRUE, 36526.5},
      {{2024, 1, 1, 15, 12, 0, 10, 999}, TRUE, 45306.0 + (12 * 3600 + 10) / 86400.0},
      {{1899, 12, 5, 29, 6, 0, 0, 0}, TRUE, -1.25},  // the day counts back, the hour forward
      {{2024, 2, 4, 29, 0, 0, 0, 0}, TRUE, 45351.0},
      {{2023, 2, 3, 29, 0, 0, 0, 0}, FALSE, 0.0},
      {{2024, 13, 0, 1, 0, 0, 0, 0}, FALSE, 0.0},
      {{2024, 1, 0, 1, 24, 0, 0, 0}, FALSE, 0.0},
      {{99, 1, 0, 1, 0, 0, 0, 0}, FALSE, 0.0},
  };
  for (VariantCase c : cases) {
    double value = 0.0;
    EXPECT_EQ(SystemTimeToVariantTime(&c.time, &value), c.converts) << c.time.wYear;
    // A refused time is judged by the return value alone; the 0.0 in its row is never compared.
    if (c.converts) {
      EXPECT_DOUBLE_EQ(value, c.expected) << c.time.wYear << "-" << c.time.wMonth;
    }
  }
}

}  // namespace
