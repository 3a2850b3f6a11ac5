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

// The channel digit of a memory-bank query, by connection kind: '1' serial,
// '3' USB, '2' parallel and Ethernet.
char ReplyChannel(PortKind kind);

// One memory-bank byte as MemoryBankRead returned it.
struct BankByte {
  long count = 0;      // the read's count; 1 is success
  uint8_t value = 0;   // the bank's raw value when count is 1
  bool Ok() const { return count == 1; }
};

// "^MBR" bank-digit "," channel-digit: 7 bytes, no line end.
std::string MemoryBankReadCommand(int bank, PortKind kind);
// "^MBS" bank-digit "," then the raw value byte, then CR when withLineEnd.
std::string MemoryBankSetCommand(int bank, uint8_t value, bool withLineEnd);
// "^MBA", the bank number as a raw byte (0x01..0x04), CR: 6 bytes.
std::string MemoryBankApplyCommand(int bank);

// Reads one bank byte: the read command (channel from the port's kind at
// this moment), pauseMs (10; 50 on the Language page), one read of 1 byte.
BankByte MemoryBankRead(PrinterPort& port, int bank, int pauseMs);

// Stores one bank byte: the set command (its result not consulted), then
// the apply command, whose result is the outcome (1/0). No reply is read.
int MemoryBankWrite(PrinterPort& port, int bank, uint8_t value, bool withLineEnd);

// StrictQuery: a query whose reply must be exactly expectedLength bytes.
struct StrictReply {
  // expectedLength + 1 bytes, the last one always zero. The first read
  // fills it from the start; a re-read fills it from the start again
  // without clearing it, so bytes of the first read beyond what the
  // re-read brought stay in place.
  std::string buffer;
  long count = 0;          // count of the first read
  long secondCount = 0;    // count of the re-read after a failure (0 when none was made)
  bool passed = false;     // the first read had the expected length and passed the check
  bool reread = false;     // a re-read was made
  std::string firstBytes;  // what the first read delivered
  std::string secondBytes; // what the re-read delivered
};
// Extra acceptance test on the first reply (buffer, count).
using StrictReplyCheck = std::function<bool(const std::string& buffer, long count)>;
// Shows the failure text to the user (the plain application box); the
// calibration and status windows pass a ui notice here.
using FailureNotice = std::function<void(const std::string& text)>;

// Zero the buffer, write, sleep pauseMs (any length; none when 0 or
// negative), read at most expectedLength bytes. When the count is not
// exactly expectedLength or the check fails, notify the failure text and
// read once more, at most expectedLength bytes, into the same buffer.
StrictReply StrictQuery(PrinterPort& port, const std::string& command, int64_t pauseMs, int expectedLength,
                        const std::string& failureText, const FailureNotice& notify,
                        const StrictReplyCheck& check = {});

// Sleeps ms on the clock, in pieces the clock takes; nothing when ms <= 0.
void SleepLongMs(Clock& clock, int64_t ms);

}  // namespace tagwright
