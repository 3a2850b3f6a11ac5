/*
 * Wraps the two ways the RFID jobs take in replies: a fixed-size query, and a tag read carried out
 * step by step from a plan.
 */
#include "rfid/core/rfid_exchange.h"

#include "rfid/core/rfid_config_commands.h"
#include "rfid/core/rfid_tag_commands.h"

namespace tagwright {

QueryReply RfidInfoExchange(PrinterPort& port, const std::string& query) {
  return Query(port, query, RFID_INFO_PAUSE_MS, RFID_INFO_CAPACITY);
}

QueryReply RfidReadReply(PrinterPort& port, int replyLength) {
  QueryReply reply;
  // The extra byte stays zero, since no planned step reaches past offset 256.
  reply.buffer.assign(RFID_REPLY_BUFFER + 1, '\0');
  for (const RfidReadStep& step : RfidReadPlan(port.GetKind(), replyLength)) {
    reply.count = port.Read(reply.buffer.data() + step.offset, step.maximum);
    if (step.pauseAfterMs > 0) port.GetClock().SleepMs(step.pauseAfterMs);
  }
  return reply;
}

}  // namespace tagwright
