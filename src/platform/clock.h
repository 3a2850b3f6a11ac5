#pragma once
#include <cstdint>

namespace tagwright {

// Every pause and time-out of the connection logic and the windows goes
// through a Clock, so that tests can run them on a fake clock and assert
// the exact pauses.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void SleepMs(int ms) = 0;
  // Milliseconds on a monotonic scale with an arbitrary origin.
  virtual int64_t NowMs() = 0;
};

// The real clock (steady_clock and this_thread::sleep_for).
Clock& SystemClock();

}  // namespace tagwright
