// The event loop's timers, on times given by the test: a quiet time that
// every read moves is postponed, not replaced, and must still run exactly
// once, at the last time it was moved to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server.h"

namespace vp {
namespace {

using std::chrono::milliseconds;

const Clock::time_point T0 = Clock::time_point{} + std::chrono::hours(1);

TEST(TimersTest, APostponedTimerRunsOnceAtTheTimeItWasLastMovedTo) {
  struct Case {
    const char* name;
    std::vector<int> movesMs;  // Postpone calls, in order, as offsets from T0
    int dueMs;                 // when it must run
  };
  const Case cases[] = {
      {"not moved", {}, 100},
      {"moved later", {250}, 250},
      {"moved later three times", {150, 200, 400}, 400},
      {"moved earlier", {40}, 40},
      {"moved later, then back before its first time", {300, 60}, 60},
      {"moved later, then back between", {300, 180}, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timers timers;
    std::vector<int> ran;
    int now = 0;
    const Timers::Id id = timers.Add(T0 + milliseconds(100), [&] { ran.push_back(now); });
    for (int m : c.movesMs) EXPECT_TRUE(timers.Postpone(id, T0 + milliseconds(m)));
    // The loop wakes at every time Next gives, as the server does.
    Clock::time_point next;
    while (timers.Next(next)) {
      ASSERT_LE(next, T0 + milliseconds(c.dueMs)) << "a timer may wake the loop early, never late";
      now = static_cast<int>(std::chrono::duration_cast<milliseconds>(next - T0).count());
      timers.RunDue(next);
    }
    EXPECT_EQ(ran, std::vector<int>{c.dueMs});
  }
}

TEST(TimersTest, OnlyAPendingTimerCanBePostponed) {
  Timers timers;
  int runs = 0;
  Timers::Id fired = timers.Add(T0, [&] { ++runs; });
  timers.RunDue(T0);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(timers.Postpone(fired, T0 + milliseconds(10))) << "it ran already";
  Timers::Id cancelled = timers.Add(T0 + milliseconds(5), [&] { ++runs; });
  const Timers::Id kept = cancelled;
  timers.Cancel(cancelled);
  EXPECT_EQ(cancelled, 0u);
  EXPECT_FALSE(timers.Postpone(kept, T0 + milliseconds(10)));
  EXPECT_FALSE(timers.Postpone(0, T0));
  // A postponed timer cancelled before it runs never runs.
  Timers::Id moved = timers.Add(T0 + milliseconds(5), [&] { ++runs; });
  EXPECT_TRUE(timers.Postpone(moved, T0 + milliseconds(50)));
  timers.RunDue(T0 + milliseconds(10));
  timers.Cancel(moved);
  timers.RunDue(T0 + milliseconds(100));
  Clock::time_point next;
  EXPECT_FALSE(timers.Next(next));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace vp
