/*
 * Loops over a test for finished work, a deadline test and a wait; this order makes work that ends
 * right at the deadline count as finished.
 */
#include "cli/run_supervisor.h"

#include <string>

namespace tagwright::cli {

RunOutcome Supervise(Clock& clock, RunWaiter& waiter, const std::function<bool()>& finished,
                     std::optional<int64_t> timeoutMs, int64_t startMs) {
  for (;;) {
    if (finished()) return {RunEnd::Finished, 0};
    int64_t wait = -1;
    if (timeoutMs) {
      // Worked out afresh on each pass, so early wake-ups do not lengthen the deadline.
      wait = startMs + *timeoutMs - clock.NowMs();
      if (wait <= 0) return {RunEnd::TimedOut, 0};
    }
    if (const int signal = waiter.Wait(wait); signal != 0) return {RunEnd::Signalled, signal};
  }
}

std::string TimedOutText(int64_t timeoutMs) { return "timed out after " + std::to_string(timeoutMs) + " ms"; }

}  // namespace tagwright::cli
