/*
 * Carries RFID commands and replies over a PrinterPort, with the pauses between steps taken from
 * the port's clock.
 */
#include "rfid/core/rfid_exchange.h"

#include "rfid/core/rfid_config_commands.h"
#include "rfid/core/rfid_tag_commands.h"

namespace tagwright {

int RfidSend(PrinterPort& port, const std::string& text) {
  const long result = port.Write(text);
  if (port.GetKind() == PortKind::Ethernet) return result == static_cast<long>(text.size()) && result > 0 ? 1 : 0;
  return result != 0 ? 1 : 0;
}

RfidReply RfidInfoExchange(PrinterPort& port, const std::string& query) {
  RfidReply reply;
  // One byte more than is read, so a zero remains to end the text.
  reply.buffer.assign(RFID_INFO_CAPACITY + 1, '\0');
  port.Write(query);
  port.GetClock().SleepMs(RFID_INFO_PAUSE_MS);
  reply.count = port.Read(reply.buffer.data(), RFID_INFO_CAPACITY);
  return reply;
}

RfidReply RfidReadReply(PrinterPort& port, int replyLength) {
  RfidReply reply;
  reply.buffer.assign(RFID_REPLY_BUFFER + 1, '\0');
  // Each step reads at its own offset, so the pieces join up in one buffer while count is
  // overwritten.
  for (const RfidReadStep& step : RfidReadPlan(port.GetKind(), replyLength)) {
    reply.count = port.Read(reply.buffer.data() + step.offset, step.maximum);
    if (step.pauseAfterMs > 0) port.GetClock().SleepMs(step.pauseAfterMs);
  }
  return reply;
}

}  // namespace tagwright
