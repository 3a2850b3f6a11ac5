#pragma once
// How the RFID windows talk to the printer: whole sends, the information
// query, and the reading of a tag's reply in the pieces of a read plan.
#include <string>

#include "port/printer_port.h"

namespace tagwright {

// One write of the whole text: 1 when every byte reached the printer, else 0
// (on Ethernet the write's result is the count the socket took, so a short
// count is a failure too).
int RfidSend(PrinterPort& port, const std::string& text);

struct RfidReply {
  long count = 0;      // the count of the (last) read
  std::string buffer;  // zeroed before reading, at its full size
  bool Ok() const { return count >= 1; }
  // The bytes up to the first zero byte.
  std::string Text() const { return std::string(buffer.c_str()); }
};

// Writes query, pauses 100 ms on the port's clock, reads at most 16 bytes
// into a zeroed buffer. The write's outcome is not looked at.
RfidReply RfidInfoExchange(PrinterPort& port, const std::string& query);

// Reads the reply of a tag read of replyLength characters into a zeroed
// 256-byte buffer as RfidReadPlan says for the port's kind, pausing on the
// port's clock; the count of the last read decides.
RfidReply RfidReadReply(PrinterPort& port, int replyLength);

}  // namespace tagwright
