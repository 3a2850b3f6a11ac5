#pragma once
#include "platform/spooler_guard.h"

namespace tagwright {

// While one of these lives, a call of exit() from anywhere (a library that
// gives up, a lost display) still gives the spooler's queues back first.
// The normal ways out restore on their own; this one only covers the rest.
class RestoreAtExit {
 public:
  explicit RestoreAtExit(SpoolerGuard& guard);
  ~RestoreAtExit();
  RestoreAtExit(const RestoreAtExit&) = delete;
  RestoreAtExit& operator=(const RestoreAtExit&) = delete;
};

}  // namespace tagwright
