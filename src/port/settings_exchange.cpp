/*
 * Turns a reply buffer into text, cutting at the first zero byte before stripping line ends, so
 * "OK", CR, LF, zero gives "OK".
 */
#include "port/settings_exchange.h"

namespace tagwright {

std::string SettingsExchange::ReplyText(const std::string& buffer) {
  size_t end = buffer.find('\0');
  if (end == std::string::npos) end = buffer.size();
  while (end > 0 && (buffer[end - 1] == '\r' || buffer[end - 1] == '\n')) --end;
  return buffer.substr(0, end);
}

std::string SettingsExchange::ReplyText(const QueryReply& reply) { return ReplyText(reply.buffer); }

}  // namespace tagwright
