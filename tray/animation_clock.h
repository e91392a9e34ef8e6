// The clock of the tray icon's animation: readings of the local date and time
// as OLE Automation dates on whole seconds.
//
// The first reading of an animation comes from the wall clock; every later
// one is that reading advanced by the real time passed since, measured on the
// monotonic clock. A wall clock set back or forward meanwhile (the end of
// daylight-saving time, a time server's correction) therefore never changes
// how long an animation runs.
//
// Threading: used by one thread (the user-interface thread).
#pragma once

#include <chrono>
#include <functional>

class AnimationClock {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  using MonotonicTime = std::chrono::steady_clock::time_point;

  // The system's clocks.
  AnimationClock();
  // Clocks a test sets.
  AnimationClock(std::function<WallTime()> wall, std::function<MonotonicTime()> monotonic);

  // Reads the wall clock (local time, whole seconds) and starts measuring
  // real time from here; the reading.
  double StartReading();
  // The start reading advanced by the whole seconds of real time passed.
  double Reading() const;

 private:
  std::function<WallTime()> m_wall;
  std::function<MonotonicTime()> m_monotonic;
  double m_startReading = 0.0;
  // The part of a second that had passed at the start reading, so the
  // readings turn to the next second when the wall clock would.
  std::chrono::nanoseconds m_startFraction{0};
  MonotonicTime m_startMonotonic{};
};
