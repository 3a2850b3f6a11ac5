/*
 * Carries out one command and reply over a PrinterPort and cuts the reply into raw bytes or text.
 * Query always returns a buffer one byte longer than the capacity, which the cutting functions
 * rely on.
 */
#include "port/settings_exchange.h"

#include <algorithm>
#include <limits>

namespace tagwright {

std::string ExchangeReply::Bytes() const {
  if (count <= 0) return {};
  // Held to the capacity, so the closing zero byte is not handed out as data.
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
  // A negative count passes through unchanged, so the caller can tell a connection error from
  // silence.
  reply.count = capacity > 0 ? port.Read(reply.buffer.data(), capacity) : 0;
  // A port that claimed more than it may deliver is held to the capacity.
  if (reply.count > capacity) reply.count = capacity;
  reply.buffer[static_cast<size_t>(capacity)] = '\0';
  return reply;
}

std::string SettingsExchange::ReplyText(const std::string& buffer) {
  // Cut at the zero byte first, then strip line ends: "OK", CR, LF, zero gives "OK".
  size_t end = buffer.find('\0');
  if (end == std::string::npos) end = buffer.size();
  while (end > 0 && (buffer[end - 1] == '\r' || buffer[end - 1] == '\n')) --end;
  return buffer.substr(0, end);
}

std::string SettingsExchange::ReplyText(const ExchangeReply& reply) { return ReplyText(reply.buffer); }

int SettingsExchange::Send(PrinterPort& port, const std::string& command) {
  return port.Write(command) != 0 ? 1 : 0;
}

}  // namespace tagwright
