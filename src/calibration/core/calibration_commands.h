#pragma once
// Commands and reply decoders of the calibration window, no Qt.
#include <cstdint>
#include <string>

#include "calibration/core/sensing_analysis.h"
#include "port/port_kind.h"

namespace tagwright {

// ---- Sensing page ---------------------------------------------------------
constexpr int DOTS_PER_LABEL_MM = 8;
constexpr int SENSING_REPLY_BYTES = 64;  // 32 counts, 16 bits each, low byte first
inline constexpr const char* SENSING_READ_FAIL = "Sensing Data Read Fail!";
inline constexpr const char* SELECT_LEVEL_TEXT = "Select the Sensening Level";
inline constexpr const char* SENSING_CANCEL_COMMAND = "^MXc\r";
constexpr int GAP_COUNT_BASE = 4;  // gap count = list index + 4

// The dots fed for a label length in millimetres (any int, no overflow).
int64_t MeasureDots(int labelLengthMm);
// The wait for the feed: dots x 4 ms on serial, x 2 on Ethernet, x 6 on
// parallel and USB; none when negative.
int64_t MeasureWaitMs(int64_t dots, PortKind kind);
// "^MXd," dots ",G" or ",B" CR.
std::string MeasureCommand(int64_t dots, int sensingType);
// "^MXs," threshold "," gap count CR.
std::string SaveCalibrationCommand(int threshold, int gapCount);
// The 32 counts of a reply buffer (what it holds; missing bytes read as 0).
SensingCounts DecodeSensingCounts(const std::string& buffer);
// A count in at least four digits with leading zeros ("%4.4d").
std::string CountText(unsigned count);
// A level button's caption: the level value in three digits and " :".
std::string LevelCaption(int level);

// ---- Manual calibration page -----------------------------------------------
inline constexpr const char* DETECT_COUNT_ITEMS[] = {"4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
inline constexpr const char* DETECT_MARGIN_ITEMS[] = {"4",  "6",  "8",  "10", "12", "14", "16", "18", "20", "22",
                                                      "24", "26", "28", "30", "32", "34", "36", "38", "40"};
inline constexpr const char* MANUAL_MEDIA_ITEMS[] = {"Gap", "Black Mark"};
// Numbered as MANUAL_MEDIA_ITEMS.
enum class ManualMedia { Gap = 0, BlackMark = 1 };
inline constexpr const char* MANUAL_LABEL_LENGTH_INITIAL = "1500";
inline constexpr const char* MANUAL_DETECT_COUNT_INITIAL = "8";
inline constexpr const char* MANUAL_DETECT_MARGIN_INITIAL = "16";
inline constexpr const char* MANUAL_CANCEL_COMMAND = "^MAC\r";
constexpr int MANUAL_SETTINGS = 8;

struct ManualPreset {
  const char* detectMargin;
  const char* detectCount;
};
// The items "Setting n" (1 to 8) selects for the media type; setting 1 for
// anything out of range, a gap for a media value out of range.
ManualPreset ManualCalibrationPreset(int setting, ManualMedia media);
// "^MA" count "," margin "," label length CR. The label length goes as
// typed, except that control bytes (a line end would end the command
// early) are left out.
std::string ManualCalibrationCommand(const std::string& detectCount, const std::string& detectMargin,
                                     const std::string& labelLength);

}  // namespace tagwright
