/*
 * Performs one command-and-reply exchange: Query sizes and zeroes the buffer, writes, sleeps on
 * the port's clock and leaves the single read to ReadAgain, which can also be called alone for a
 * further read.
 */
#include "port/query.h"

#include <algorithm>
#include <limits>

#include "port/printer_port.h"

namespace tagwright {

std::string QueryReply::Bytes() const {
  if (count <= 0) return {};
  const long n = std::min<long>(count, Capacity());
  return buffer.substr(0, static_cast<size_t>(n));
}

std::string QueryReply::AsReceived() const {
  const size_t end = buffer.find('\0');
  return buffer.substr(0, end == std::string::npos ? buffer.size() : end);
}

void SleepLongMs(Clock& clock, int64_t ms) {
  while (ms > 0) {
    // The clock takes an int, so a longer wait is split to avoid a narrowing overflow.
    const int piece = static_cast<int>(std::min<int64_t>(ms, std::numeric_limits<int>::max()));
    clock.SleepMs(piece);
    ms -= piece;
  }
}

long ReadAgain(PrinterPort& port, QueryReply& reply) {
  const int capacity = reply.Capacity();
  // A capacity of 0 skips the port and counts 0; negative counts pass through as errors.
  long count = capacity > 0 ? port.Read(reply.buffer.data(), capacity) : 0;
  // A port that claimed more than it may deliver is held to the capacity.
  if (count > capacity) count = capacity;
  // Restores the terminator in case the port wrote past its capacity.
  if (capacity > 0) reply.buffer[static_cast<size_t>(capacity)] = '\0';
  return count;
}

QueryReply Query(PrinterPort& port, std::string_view command, int64_t pauseMs, int capacity) {
  QueryReply reply;
  reply.buffer.assign(static_cast<size_t>(std::max(capacity, 0)) + 1, '\0');
  port.Write(command.data(), static_cast<long>(command.size()));
  SleepLongMs(port.GetClock(), pauseMs);
  reply.count = ReadAgain(port, reply);
  return reply;
}

}  // namespace tagwright
