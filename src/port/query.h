#pragma once
// The one "write, pause, read one reply" exchange with the printer. Each
// feature calls it with its own command, pause and reply size.
//
// There is exactly one read per query. Bytes that arrive after it, or
// beyond the capacity, stay with the connection for whatever read comes
// next; nothing is discarded before a command is written.
#include <cstdint>
#include <string>
#include <string_view>

namespace tagwright {

class Clock;
class PrinterPort;

// What one read left behind.
struct QueryReply {
  // The result of PrinterPort::Read: bytes received, 0 when nothing came,
  // negative on a connection error.
  long count = 0;
  // capacity + 1 bytes, zeroed before the read; the last byte stays zero,
  // so the text of a reply that fills the capacity stops there.
  std::string buffer;

  bool Ok() const { return count >= 1; }
  int Capacity() const { return buffer.empty() ? 0 : static_cast<int>(buffer.size()) - 1; }
  // The first count bytes (none when count <= 0, never more than capacity).
  std::string Bytes() const;
  // The bytes up to the first zero byte, line ends kept.
  std::string AsReceived() const;
};

// Zero the buffer, write the command (all of its bytes, zero bytes
// included), sleep pauseMs on the port's clock (none when 0 or negative),
// read once at most capacity bytes. The write's result is not consulted:
// the reply, or its absence, tells.
QueryReply Query(PrinterPort& port, std::string_view command, int64_t pauseMs, int capacity);

// Reads once more into the start of reply's buffer, at most its capacity,
// without clearing it: bytes of an earlier read beyond what this one brings
// stay in place. Returns the count, held to the capacity.
long ReadAgain(PrinterPort& port, QueryReply& reply);

// Sleeps ms on the clock, in pieces the clock takes; nothing when ms <= 0.
void SleepLongMs(Clock& clock, int64_t ms);

}  // namespace tagwright
