#include "dialogs/minutes_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

LONG MinutesFromText(const CString& text) {
  // strtoll saturates on overflow; the range check below then picks the limit.
  const long long value = std::strtoll(text.GetString(), nullptr, 10);
  return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}
