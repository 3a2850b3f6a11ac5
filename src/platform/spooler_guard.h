#pragma once
#include <string>

namespace tagwright {

// Keeps the print spooler's queues off the serial or parallel port in use.
// The main window calls Guard before it opens such a port, and Restore after
// Disconnect and as it closes.
class SpoolerGuard {
 public:
  virtual ~SpoolerGuard() = default;
  virtual void Guard(const std::string& portName) = 0;
  virtual void Restore() = 0;
};

}  // namespace tagwright
