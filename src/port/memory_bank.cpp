/*
 * Builds the memory-bank commands as byte strings and exchanges them through a PrinterPort. A read
 * is one query for one byte; a write sends the set command and then the apply command.
 */
#include "port/memory_bank.h"

#include "port/settings_exchange.h"

namespace tagwright {

char ReplyChannel(PortKind kind) {
  switch (kind) {
    case PortKind::Serial: return '1';
    case PortKind::Usb: return '3';
    case PortKind::Parallel:
    case PortKind::Ethernet: return '2';
  }
  return '2';
}

namespace {
// Keeps one decimal digit for any number, negatives included: 14 gives '4', -3 gives '7'.
char Digit(int n) { return static_cast<char>('0' + (n % 10 + 10) % 10); }
}  // namespace

std::string MemoryBankReadCommand(int bank, PortKind kind) {
  std::string command = "^MBR";
  command += Digit(bank);
  command += ',';
  command += ReplyChannel(kind);
  return command;
}

std::string MemoryBankSetCommand(int bank, uint8_t value, bool withLineEnd) {
  std::string command = "^MBS";
  command += Digit(bank);
  command += ',';
  command += static_cast<char>(value);
  if (withLineEnd) command += '\r';
  return command;
}

std::string MemoryBankApplyCommand(int bank) {
  std::string command = "^MBA";
  // A raw byte, unlike the digit in the other two commands: bank 1 is 0x01, not '1'.
  command += static_cast<char>(static_cast<uint8_t>(bank));
  command += '\r';
  return command;
}

BankByte MemoryBankRead(PrinterPort& port, int bank, int pauseMs) {
  QueryReply reply = Query(port, MemoryBankReadCommand(bank, port.GetKind()), pauseMs, 1);
  BankByte result;
  result.count = reply.count;
  // With any other count, value stays 0.
  if (reply.count == 1) result.value = static_cast<uint8_t>(reply.buffer[0]);
  return result;
}

int MemoryBankWrite(PrinterPort& port, int bank, uint8_t value, bool withLineEnd) {
  // Set goes before apply; on Ethernet each travels over its own connection.
  port.Write(MemoryBankSetCommand(bank, value, withLineEnd));
  return port.Send(MemoryBankApplyCommand(bank)) ? 1 : 0;
}

}  // namespace tagwright
