#pragma once
// The printer's one-byte memory-bank settings: read a bank on the reply
// channel of the connection kind, store one and apply it.
#include <cstdint>
#include <string>

#include "port/printer_port.h"

namespace tagwright {

// The channel digit of a memory-bank query, by connection kind: '1' serial,
// '3' USB, '2' parallel and Ethernet.
char ReplyChannel(PortKind kind);

// One memory-bank byte as MemoryBankRead returned it.
struct BankByte {
  long count = 0;     // the read's count; 1 is success
  uint8_t value = 0;  // the bank's raw value when count is 1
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

}  // namespace tagwright
