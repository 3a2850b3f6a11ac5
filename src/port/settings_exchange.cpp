#include "port/settings_exchange.h"

#include <algorithm>
#include <limits>

namespace tagwright {

std::string ExchangeReply::Bytes() const {
  if (count <= 0) return {};
  const long n = std::min<long>(count, Capacity());
  return buffer.substr(0, static_cast<size_t>(n));
}

std::string ExchangeReply::AsReceived() const {
  const size_t end = buffer.find('\0');
  return buffer.substr(0, end == std::string::npos ? buffer.size() : end);
}

ExchangeReply SettingsExchange::Query(PrinterPort& port, const std::string& command, int pauseMs,
                                      int capacity) {
  ExchangeReply reply;
  capacity = std::max(capacity, 0);
  reply.buffer.assign(static_cast<size_t>(capacity) + 1, '\0');
  port.Write(command);
  if (pauseMs > 0) port.GetClock().SleepMs(pauseMs);
  reply.count = capacity > 0 ? port.Read(reply.buffer.data(), capacity) : 0;
  // A port that claimed more than it may deliver is held to the capacity.
  if (reply.count > capacity) reply.count = capacity;
  reply.buffer[static_cast<size_t>(capacity)] = '\0';
  return reply;
}

std::string SettingsExchange::ReplyText(const std::string& buffer) {
  size_t end = buffer.find('\0');
  if (end == std::string::npos) end = buffer.size();
  while (end > 0 && (buffer[end - 1] == '\r' || buffer[end - 1] == '\n')) --end;
  return buffer.substr(0, end);
}

std::string SettingsExchange::ReplyText(const ExchangeReply& reply) { return ReplyText(reply.buffer); }

int SettingsExchange::Send(PrinterPort& port, const std::string& command) {
  return port.Write(command) != 0 ? 1 : 0;
}

char ReplyChannel(PortKind kind) {
  switch (kind) {
    case Serial:
      return '1';
    case Usb:
      return '3';
    case Parallel:
    case Ethernet:
      return '2';
  }
  return '2';
}

namespace {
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
  command += static_cast<char>(static_cast<uint8_t>(bank));
  command += '\r';
  return command;
}

BankByte MemoryBankRead(PrinterPort& port, int bank, int pauseMs) {
  ExchangeReply reply = SettingsExchange::Query(port, MemoryBankReadCommand(bank, port.GetKind()), pauseMs, 1);
  BankByte result;
  result.count = reply.count;
  if (reply.count == 1) result.value = static_cast<uint8_t>(reply.buffer[0]);
  return result;
}

int MemoryBankWrite(PrinterPort& port, int bank, uint8_t value, bool withLineEnd) {
  port.Write(MemoryBankSetCommand(bank, value, withLineEnd));
  return SettingsExchange::Send(port, MemoryBankApplyCommand(bank));
}

void SleepLongMs(Clock& clock, int64_t ms) {
  while (ms > 0) {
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
  result.passed = result.count == expectedLength && (!check || check(result.buffer, result.count));
  if (!result.passed) {
    if (notify) notify(failureText);
    result.reread = true;
    if (expectedLength > 0)
      result.secondCount = ReadInto(port, result.buffer, expectedLength, result.secondBytes);
  }
  return result;
}

}  // namespace tagwright
