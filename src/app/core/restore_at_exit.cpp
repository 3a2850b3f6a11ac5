/*
 * A single atexit handler restores whichever guard the shared pointer holds; the constructor sets
 * that pointer and the destructor clears it.
 */
#include "app/core/restore_at_exit.h"

#include <cstdlib>

namespace tagwright {
namespace {

SpoolerGuard* guarded = nullptr;
bool registered = false;

void RestoreGuarded() {
  if (SpoolerGuard* guard = guarded) {
    guarded = nullptr;
    guard->Restore();
  }
}

}  // namespace

RestoreAtExit::RestoreAtExit(SpoolerGuard& guard) {
  guarded = &guard;
  // A registered handler cannot be withdrawn, so later objects reuse it and only change the
  // pointer.
  if (!registered) registered = std::atexit(RestoreGuarded) == 0;
}

RestoreAtExit::~RestoreAtExit() { guarded = nullptr; }

}  // namespace tagwright
