/*
 * Loops on the completed count, so the callback runs only after a delivered write and a failed
 * write is never counted.
 */
#include "tester/core/multi_send.h"

#include "port/printer_port.h"

namespace tagwright {

MultiSendResult MultiSend(PrinterPort& port, const std::string& text, int count,
                          const std::function<void(int)>& onSent) {
  MultiSendResult r;
  while (r.completed < count) {
    if (!port.Send(text)) {
      r.failed = true;
      break;
    }
    ++r.completed;
    if (onSent) onSent(r.completed);
  }
  return r;
}

}  // namespace tagwright
