#pragma once
// A query whose reply must have an exact length: a failure is told to the
// user and the reply is read once more.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "port/printer_port.h"
#include "port/query.h"

namespace tagwright {

// StrictQuery: a query whose reply must be exactly expectedLength bytes.
struct StrictReply {
  // expectedLength + 1 bytes, the last one always zero. The first read
  // fills it from the start; a re-read fills it from the start again
  // without clearing it, so bytes of the first read beyond what the
  // re-read brought stay in place.
  std::string buffer;
  long count = 0;           // count of the first read
  long secondCount = 0;     // count of the re-read after a failure (0 when none was made)
  bool passed = false;      // the first read had the expected length and passed the check
  bool reread = false;      // a re-read was made
  std::string firstBytes;   // what the first read delivered
  std::string secondBytes;  // what the re-read delivered
};
// Extra acceptance test on the first reply (buffer, count).
using StrictReplyCheck = std::function<bool(const std::string& buffer, long count)>;
// Shows the failure text to the user (the plain application box); the
// calibration and status windows pass a ui notice here.
using FailureNotice = std::function<void(const std::string& text)>;

// The query of port/query.h with a capacity of expectedLength. When the
// count is not exactly expectedLength or the check fails, notify the
// failure text and read once more, at most expectedLength bytes, into the
// same buffer.
StrictReply StrictQuery(PrinterPort& port, const std::string& command, int64_t pauseMs, int expectedLength,
                        const std::string& failureText, const FailureNotice& notify,
                        const StrictReplyCheck& check = {});

}  // namespace tagwright
