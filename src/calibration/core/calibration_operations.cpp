/*
 * Carries out the calibration and status jobs on a port and returns plain results, with no state
 * kept between calls. Measuring and status checks go through StrictQuery and then a decoder, while
 * saving, cancelling and manual calibration only send a command and pass back the port's result.
 * RunStatusChecks repeats RunStatusCheck over the tab order.
 */
#include "calibration/core/calibration_operations.h"

#include "port/printer_port.h"
#include "port/strict_query.h"

namespace tagwright {

namespace {
// The callback captures notices by reference, so it must not outlive that object.
FailureNotice PlainNotice(Notices& notices) {
  return [&notices](const std::string& text) { notices.Plain(text); };
}
}  // namespace

bool CalibrationAllowed(PortKind kind) { return kind != PortKind::Ethernet; }

SensingMeasurement MeasureSensing(PrinterPort& port, int labelLengthMm, int sensingType, Notices& notices) {
  const int64_t dots = MeasureDots(labelLengthMm);
  const StrictReply reply = StrictQuery(port, MeasureCommand(dots, sensingType), MeasureWaitMs(dots, port.GetKind()),
                                        SENSING_REPLY_BYTES, SENSING_READ_FAIL, PlainNotice(notices));
  SensingMeasurement result;
  // Missing bytes decode as zero counts and are still analysed, so wholeReply is what tells a
  // caller that the first read was short.
  result.counts = DecodeSensingCounts(reply.buffer);
  result.wholeReply = reply.passed;
  result.analysis = SensingAnalysis(result.counts, sensingType);
  result.proposedThreshold = LevelValue(result.analysis.defaultLevel);
  // NeedsExtra also holds for a distance of 0 or less, where ExtraThresholds offers nothing; check
  // extra.offered before using the values.
  if (result.analysis.NeedsExtra()) result.extra = ExtraThresholds(result.analysis.lo, result.analysis.hi, sensingType);
  return result;
}

bool SaveCalibration(PrinterPort& port, int threshold, int gapCount) {
  return port.Send(SaveCalibrationCommand(threshold, gapCount));
}

bool CancelCalibration(PrinterPort& port) { return port.Send(SENSING_CANCEL_COMMAND); }

bool ExecuteManualCalibration(PrinterPort& port, const std::string& detectCount, const std::string& detectMargin,
                              const std::string& labelLength) {
  return port.Send(ManualCalibrationCommand(detectCount, detectMargin, labelLength));
}

bool CancelManualCalibration(PrinterPort& port) { return port.Send(MANUAL_CANCEL_COMMAND); }

bool StatusCheckAllowed(StatusQuery query, PortKind kind) {
  return !StatusQueryOf(query).serialOnly || kind == PortKind::Serial;
}

std::vector<std::string> StatusCheck::Raised() const {
  std::vector<std::string> out;
  const StatusQueryInfo& info = StatusQueryOf(query);
  for (size_t i = 0; i < boxes.size() && i < info.boxes.size(); ++i)
    if (boxes[i]) out.emplace_back(info.boxes[i]);
  return out;
}

std::optional<StatusCheck> RunStatusCheck(PrinterPort& port, StatusQuery query, Notices& notices) {
  if (!StatusCheckAllowed(query, port.GetKind())) {
    notices.Plain(SERIAL_ONLY_TEXT);
    return std::nullopt;
  }
  const StatusQueryInfo& info = StatusQueryOf(query);
  StrictReplyCheck check;
  // Only the ^ee reply has a fixed ending to test; for the other queries the check stays empty.
  if (query == STATUS_EE) check = EeReplyWellFormed;
  const StrictReply reply =
      StrictQuery(port, info.command, info.pauseMs, info.replyBytes, STATUS_READ_FAIL, PlainNotice(notices), check);
  StatusCheck result;
  result.query = query;
  // Sized before decoding, so an unread result still has one clear box per caption.
  result.boxes.assign(info.boxes.size(), false);
  // A re-read or a joined split reply can be accepted here, so read may be true even after the
  // failure notice.
  if (const std::optional<std::string> whole = WholeStatusReply(query, reply)) {
    result.read = true;
    result.boxes = DecodeStatus(query, *whole);
  }
  return result;
}

std::vector<StatusCheck> RunStatusChecks(PrinterPort& port, Notices& notices) {
  std::vector<StatusCheck> checks;
  for (StatusQuery query : STATUS_PAGE_ORDER) {
    // Skipping here avoids the serial-only notice that RunStatusCheck would give. A check whose
    // read failed is still added to the list, with read false.
    if (!StatusCheckAllowed(query, port.GetKind())) continue;
    if (std::optional<StatusCheck> check = RunStatusCheck(port, query, notices)) checks.push_back(*check);
  }
  return checks;
}

}  // namespace tagwright
