#pragma once
// The jobs of the calibration and status windows, one function each: the
// exchange with the printer and the windows' messages, without a window.
// The pages gather their fields, call these and show the result. Pauses
// and waits go through the port's clock.
#include <optional>
#include <string>
#include <vector>

#include "calibration/core/calibration_commands.h"
#include "calibration/core/sensing_analysis.h"
#include "calibration/core/status_decoders.h"
#include "port/notices.h"
#include "port/port_kind.h"

namespace tagwright {

class PrinterPort;

// ---- The calibration window -------------------------------------------------
// The calibration window is not offered on Ethernet.
inline constexpr const char* CALIBRATION_ETHERNET_TEXT = "Calibration is not supported on Ethernet connection.";
bool CalibrationAllowed(PortKind kind);

struct SensingMeasurement {
  SensingCounts counts{};     // decoded from whatever the reply buffer held
  bool wholeReply = false;    // the first read brought all 64 bytes
  SensingResult analysis;     // the peaks, candidates and proposed level
  int proposedThreshold = 0;  // LevelValue of the proposed level
  // Offered when the peaks lie close together (analysis.NeedsExtra()):
  // the finer thresholds of the extra window.
  ExtraChoices extra;
};
// The printer feeds one label of labelLengthMm while it samples its sensor;
// the wait depends on the connection kind. A short reply gives the plain
// notice "Sensing Data Read Fail!" and a second read, as the page does;
// the counts are decoded from the buffer either way.
SensingMeasurement MeasureSensing(PrinterPort& port, int labelLengthMm, int sensingType, Notices& notices);
// Stores the threshold with the gap count (4 to 10 on the page). The
// windows report nothing; the result says whether the write went out.
bool SaveCalibration(PrinterPort& port, int threshold, int gapCount);
// Ends a calibration, also when nothing was measured.
bool CancelCalibration(PrinterPort& port);

// The older firmware's calibration from its three parameters, as the
// lists show them and the label length as typed.
bool ExecuteManualCalibration(PrinterPort& port, const std::string& detectCount, const std::string& detectMargin,
                              const std::string& labelLength);
bool CancelManualCalibration(PrinterPort& port);

// ---- "Check Printer Status" ---------------------------------------------------
// Whether the connection kind allows the check (the serial-only one on
// serial alone).
bool StatusCheckAllowed(StatusQuery query, PortKind kind);

struct StatusCheck {
  StatusQuery query = STATUS_CP;
  bool read = false;        // a whole reply came (possibly on the second read)
  std::vector<bool> boxes;  // per box of the page, in page order; all clear when not read
  // The captions of the boxes the page shows checked.
  std::vector<std::string> Raised() const;
};
// Runs one page's check. On a connection that does not allow it, the
// plain notice "This Command is applied in Serial Interface only!" and
// nullopt, with nothing sent. A reply of the wrong size gives the plain
// notice "Status Data Read Fail!" and a second read.
std::optional<StatusCheck> RunStatusCheck(PrinterPort& port, StatusQuery query, Notices& notices);
// The checks of every page that the connection allows, in the window's tab
// order.
std::vector<StatusCheck> RunStatusChecks(PrinterPort& port, Notices& notices);
// The window's tab order of the checks.
inline constexpr StatusQuery STATUS_PAGE_ORDER[STATUS_QUERY_COUNT] = {STATUS_CP, STATUS_CU, STATUS_EE, STATUS_CPS};

}  // namespace tagwright
