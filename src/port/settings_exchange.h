#pragma once
// The one way the settings, calibration and status windows talk to the
// printer: write a short command, wait a fixed time, read one short reply
// and judge the exchange by the number of bytes that came back. Plain
// functions over PrinterPort, no Qt, shared by every window that queries.
//
// There is exactly one read per query. Bytes that arrive after it, or
// beyond the capacity, stay with the connection for whatever read comes
// next; nothing is discarded before a command is written.
#include <cstdint>
#include <functional>
#include <string>

#include "port/printer_port.h"

namespace tagwright {

// What one read left behind.
struct ExchangeReply {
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

class SettingsExchange {
 public:
  // Zero the buffer, write the command (all of its bytes, zero bytes
  // included), sleep pauseMs on the port's clock, read once at most
  // capacity bytes. The write's result is not consulted.
  static ExchangeReply Query(PrinterPort& port, const std::string& command, int pauseMs, int capacity);

  // The reply text: the buffer up to its first zero byte with every
  // trailing CR and LF removed (any number, in any order).
  static std::string ReplyText(const ExchangeReply& reply);
  static std::string ReplyText(const std::string& buffer);

  // A write with no reply. 1 when PrinterPort::Write reported success
  // (non-zero), else 0; on serial, parallel and USB a write does not come
  // back failed, so a failure is seen on Ethernet only.
  static int Send(PrinterPort& port, const std::string& command);
};

}  // namespace tagwright
