#pragma once
// "Multi Send" of the tester: the whole text, as one write, count times.
#include <functional>
#include <string>

namespace tagwright {

class PrinterPort;

struct MultiSendResult {
  int completed = 0;    // sends that went out
  bool failed = false;  // a write failed and the sending stopped
};

// Writes text count times in a row without a pause; after each delivered
// write calls onSent with the number completed so far. Stops at the first
// write that fails. A count of 0 or less writes nothing.
MultiSendResult MultiSend(PrinterPort& port, const std::string& text, int count,
                          const std::function<void(int)>& onSent = {});

}  // namespace tagwright
