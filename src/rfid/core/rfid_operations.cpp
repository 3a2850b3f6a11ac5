/*
 * Runs each RFID job from start to finish: check the input where there is a rule for it, build the
 * command text, send it through the port and report through Notices. The text and the reply layout
 * come from the command helpers, so only the order of sends, pauses and messages is decided here.
 * No state is kept between calls; results go back by value and the caller shows them.
 */
#include "rfid/core/rfid_operations.h"

#include "port/printer_port.h"
#include "rfid/core/rfid_exchange.h"

namespace tagwright {

RfidConfigRead GetRfidConfig(PrinterPort& port, Notices& notices, RfidConfigValues current) {
  RfidConfigRead result;
  result.values = std::move(current);
  QueryReply last;
  // The loop has no early exit: a query that fails midway still lets the later ones fill in their
  // values, and last ends up holding the reply to query 7.
  for (int n = 1; n <= RFID_INFO_QUERY_COUNT; ++n) {
    last = RfidInfoExchange(port, RfidInfoQuery(n));
    ApplyRfidInfoReply(n, last.AsReceived(), result.values);
  }
  result.ok = last.Ok();
  notices.Outcome(result.ok, "Get RFID setting is successful", "Get RFID setting is faied");
  return result;
}

bool SetRfidConfig(PrinterPort& port, const RfidConfigValues& values, Notices& notices) {
  const bool ok = port.Send(RfidConfigSetText(values));
  notices.Outcome(ok, "Set RFID setting is successful", "Set RFID setting is faied");
  return ok;
}

bool ResetRfidCounts(PrinterPort& port, Notices& notices) {
  const bool ok = port.Send(RFID_RESET_COUNTS);
  // The counters' reset reports with the calibration's words.
  notices.Outcome(ok, "Auto calibration is successful", "Auto calibration is faied");
  return ok;
}

bool RfidAutoCalibration(PrinterPort& port, Notices& notices) {
  const bool ok = port.Send(RFID_AUTO_CALIBRATION);
  notices.Outcome(ok, "Auto calibration is successful", "Auto calibration is faied");
  return ok;
}

std::optional<RfidTagRead> ReadRfidTag(PrinterPort& port, const RfidReadRequest& r, Notices& notices) {
  if (!RfidWindowRangeValid(r.startBlock, r.byteCount)) {
    notices.Warning(RFID_INVALID_RANGE_TEXT);
    return std::nullopt;
  }
  port.Send(RfidReadCommand(r.tagKind, r.memory, r.dataFormat, r.startBlock, r.byteCount));  // the reply tells
  // The pause has to stand between the command and the first read, because RfidReadReply starts
  // reading at once.
  port.GetClock().SleepMs(RFID_READ_PAUSE_MS);
  // For 12 bytes in Hex the length is 24 characters; over USB that becomes two reads, at offsets 0
  // and 16.
  const QueryReply reply = RfidReadReply(port, RfidReplyLength(r.byteCount, r.dataFormat));
  if (!reply.Ok()) {
    notices.ExchangeFailure("Reading data is faied");
    return std::nullopt;
  }
  RfidTagRead result;
  result.reply = reply.buffer;
  result.boxes = RfidDistributeReply(reply.buffer, r.startBlock, r.byteCount, r.dataFormat);
  notices.Information("Reading data is successful");
  return result;
}

bool PrintRfidTagRead(PrinterPort& port, const RfidReadRequest& r) {
  return port.Send(RfidPrintReadCommand(r.dataFormat, r.startBlock, r.byteCount));
}

// A failed send does not stop the job: the later commands still go out, and the failure is
// remembered in allDelivered. Unlock, data and lock on a label tag make four sends, the label
// print included.
RfidWriteResult WriteRfidTag(PrinterPort& port, const RfidWriteRequest& r, Notices& notices,
                             const std::function<void(bool delivered)>& afterData) {
  RfidWriteResult result;
  bool allDelivered = true;
  auto send = [&](const std::string& text) {
    const bool ok = port.Send(text);
    ++result.sends;
    if (!ok) allDelivered = false;
    return ok;
  };
  // The && keeps send from running, and from being counted, when the step was not asked for.
  if (r.unlock && !send(RFID_UNLOCK_COMMAND)) notices.ExchangeFailure("Writing unlock-command is failed");
  if (r.data) {
    result.dataDelivered =
        send(RfidWriteCommand(r.memory, r.tagKind, r.dataFormat, r.startBlock, r.byteCount, r.dataText));
    if (afterData) afterData(result.dataDelivered);
    if (!result.dataDelivered) notices.ExchangeFailure("Writing data is failed");
  }
  if (r.lockCommand && !send(RfidLockCommand(r.lock))) notices.ExchangeFailure("Writing lock-command is failed");
  // One print closes the job however many commands came before it, and its failure also withholds
  // the success message.
  if ((r.unlock || r.data || r.lockCommand) && r.tagKind == RFID_LABEL_TAG) send(RFID_LABEL_PRINT);
  // Success only when every send of this Write reached the printer.
  result.allDelivered = result.sends > 0 && allDelivered;
  // The local allDelivered starts as true, so without the test on sends an empty request would
  // report success.
  if (result.allDelivered) notices.Information("Writing is success");
  return result;
}

bool SetRfidPasswords(PrinterPort& port, const std::string& access, const std::string& kill, Notices& notices) {
  if (!RfidPasswordValid(access)) {
    notices.Warning("Value of acess is invalid!");
    return false;
  }
  if (!RfidPasswordValid(kill)) {
    notices.Warning("Value of kill is invalid!");
    return false;
  }
  // RfidPasswordLine gives the line without an end, so the CR is added here. The return value is
  // false both for a refused password and for a failed send.
  const bool ok = port.Send(RfidPasswordLine(access, kill) + "\r");
  notices.Outcome(ok, "Set RFID setting is successful", "Set RFID setting is faied");
  return ok;
}

}  // namespace tagwright
