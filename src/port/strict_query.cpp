/*
 * Asks the printer for a reply of exact length and reads again when the first one is wrong. Both
 * reads go through ReadInto and share one buffer.
 */
#include "port/strict_query.h"

#include <algorithm>
#include <limits>

namespace tagwright {

void SleepLongMs(Clock& clock, int64_t ms) {
  while (ms > 0) {
    // Clock takes an int, so 3000000000 ms becomes sleeps of 2147483647 and 852516353.
    const int piece = static_cast<int>(std::min<int64_t>(ms, std::numeric_limits<int>::max()));
    clock.SleepMs(piece);
    ms -= piece;
  }
}

namespace {
// One read into the start of the buffer, the count held to the limit and
// the delivered bytes returned.
long ReadInto(PrinterPort& port, std::string& buffer, int expectedLength, std::string& delivered) {
  long count = port.Read(buffer.data(), expectedLength);
  if (count > expectedLength) count = expectedLength;
  // The zero goes after the expected length, not after count: "ABCDE" followed by a re-read of
  // "XY" leaves "XYCDE".
  buffer[static_cast<size_t>(expectedLength)] = '\0';
  delivered = count > 0 ? buffer.substr(0, static_cast<size_t>(count)) : std::string();
  return count;
}
}  // namespace

StrictReply StrictQuery(PrinterPort& port, const std::string& command, int64_t pauseMs, int expectedLength,
                        const std::string& failureText, const FailureNotice& notify,
                        const StrictReplyCheck& check) {
  StrictReply result;
  expectedLength = std::max(expectedLength, 0);
  result.buffer.assign(static_cast<size_t>(expectedLength) + 1, '\0');
  port.Write(command);
  SleepLongMs(port.GetClock(), pauseMs);
  if (expectedLength > 0) result.count = ReadInto(port, result.buffer, expectedLength, result.firstBytes);
  // With an expected length of 0 nothing is read, and count 0 passes unless the check rejects it.
  result.passed = result.count == expectedLength && (!check || check(result.buffer, result.count));
  if (!result.passed) {
    if (notify) notify(failureText);
    // The re-read only adds data; passed stays false even when it brings a full reply.
    result.reread = true;
    if (expectedLength > 0)
      result.secondCount = ReadInto(port, result.buffer, expectedLength, result.secondBytes);
  }
  return result;
}

}  // namespace tagwright
