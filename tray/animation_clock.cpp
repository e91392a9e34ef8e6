/*
 * Turns wall-clock time into local readings counted in days, where one second is 1/86400.
 * StartReading samples both clocks and stores the reading, the fraction of the second already
 * begun and the monotonic point. Reading adds only monotonic time to these, so it needs
 * StartReading first.
 */
#include "tray/animation_clock.h"

#include <ctime>

#include "platform/winapi/variant_time.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The local date and time of `time`, to the whole second, as an OLE date.
double LocalReading(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  SYSTEMTIME broken{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                    static_cast<WORD>(local.tm_wday),        static_cast<WORD>(local.tm_mday),
                    static_cast<WORD>(local.tm_hour),        static_cast<WORD>(local.tm_min),
                    static_cast<WORD>(local.tm_sec),         0};
  double reading = 0.0;
  SystemTimeToVariantTime(&broken, &reading);
  return reading;
}

}  // namespace

AnimationClock::AnimationClock()
    : AnimationClock([] { return std::chrono::system_clock::now(); },
                     [] { return std::chrono::steady_clock::now(); }) {}

AnimationClock::AnimationClock(std::function<WallTime()> wall,
                               std::function<MonotonicTime()> monotonic)
    : m_wall(std::move(wall)), m_monotonic(std::move(monotonic)) {}

double AnimationClock::StartReading() {
  using namespace std::chrono;
  const WallTime now = m_wall();
  // floor rounds down before 1970 too, where a cast would round up, so the fraction is never
  // negative.
  const auto wholeSeconds = floor<seconds>(now.time_since_epoch());
  m_startFraction = duration_cast<nanoseconds>(now.time_since_epoch() - wholeSeconds);
  m_startMonotonic = m_monotonic();
  m_startReading = LocalReading(static_cast<std::time_t>(wholeSeconds.count()));
  return m_startReading;
}

double AnimationClock::Reading() const {
  using namespace std::chrono;
  // Begun at .7 of a second, 0.4 s later makes 1.1 s, which floors to 1.
  const auto passed = floor<seconds>(m_startFraction + (m_monotonic() - m_startMonotonic));
  return m_startReading + static_cast<double>(passed.count()) / kSecondsPerDay;
}
