#pragma once
// How the RFID windows talk to the printer beyond PrinterPort::Send: the
// information query, and the reading of a tag's reply in the pieces of a
// read plan.
#include <string>

#include "port/printer_port.h"
#include "port/query.h"

namespace tagwright {

// The information query: pauses 100 ms, reads at most 16 bytes.
QueryReply RfidInfoExchange(PrinterPort& port, const std::string& query);

// Reads the reply of a tag read of replyLength characters into a zeroed
// 256-byte buffer as RfidReadPlan says for the port's kind, pausing on the
// port's clock; the count of the last read decides.
QueryReply RfidReadReply(PrinterPort& port, int replyLength);

}  // namespace tagwright
