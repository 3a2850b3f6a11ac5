#pragma once
// Watches a run that works on another thread: it ends when the work is
// done, when --timeout's time has passed, or when a quit signal came.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace tagwright::cli {

// What the supervisor waits on.
class RunWaiter {
 public:
  virtual ~RunWaiter() = default;
  // Waits at most ms (negative: without a bound) for the work to report
  // or a quit signal. The signal's number when one came, else 0.
  virtual int Wait(int64_t ms) = 0;
};

enum class RunEnd { Finished, TimedOut, Signalled };

struct RunOutcome {
  RunEnd end = RunEnd::Finished;
  int signal = 0;  // with Signalled
};

// Waits until finished() holds, the deadline (startMs + timeoutMs on clock)
// has passed, or a signal came, whichever is first. finished() is asked
// after each wake-up.
RunOutcome Supervise(Clock& clock, RunWaiter& waiter, const std::function<bool()>& finished,
                     std::optional<int64_t> timeoutMs, int64_t startMs);

// "timed out after MS ms"
std::string TimedOutText(int64_t timeoutMs);

}  // namespace tagwright::cli
