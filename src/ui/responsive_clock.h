#pragma once
// The program's clock in the windows' thread: a pause keeps the windows
// painted and answering assistive technology, while input waits until the
// pause is over, as it would in a plain sleep. In any other thread, or
// without an application, it sleeps plainly.
#include "platform/clock.h"

namespace tagwright::ui {

class ResponsiveClock : public Clock {
 public:
  // The longest stretch slept between two looks at the events.
  static constexpr int SLICE_MS = 10;

  void SleepMs(int ms) override;
  int64_t NowMs() override { return SystemClock().NowMs(); }
};

}  // namespace tagwright::ui
