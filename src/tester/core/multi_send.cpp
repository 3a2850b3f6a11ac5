/*
 * Repeats one text as separate writes, checking each result against the text's length before
 * counting it.
 */
#include "tester/core/multi_send.h"

#include "port/printer_port.h"

namespace tagwright {

MultiSendResult MultiSend(PrinterPort& port, const std::string& text, int count,
                          const std::function<void(int)>& onSent) {
  MultiSendResult r;
  while (r.completed < count) {
    const long result = port.Write(text);
    if (!WriteDelivered(port, result, text.size())) {
      r.failed = true;
      break;
    }
    ++r.completed;
    // Calling an empty std::function throws, so the default callback is skipped.
    if (onSent) onSent(r.completed);
  }
  return r;
}

}  // namespace tagwright
