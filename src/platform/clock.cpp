/*
 * Keeps one real clock for the whole program, made at the first SystemClock call and shared by
 * reference from then on.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace tagwright {

namespace {
class SteadyClock : public Clock {
 public:
  void SleepMs(int ms) override {
    // A pause of zero or less returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};
}  // namespace

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace tagwright
