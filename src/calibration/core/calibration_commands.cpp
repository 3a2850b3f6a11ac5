/*
 * Builds the printer's calibration commands as strings and decodes sensor replies, without
 * touching a port. The dots from MeasureDots go into both MeasureCommand and MeasureWaitMs, so
 * command and wait describe the same feed.
 */
#include "calibration/core/calibration_commands.h"

#include <cstdio>

namespace tagwright {

// Widening before the multiplication keeps large lengths from overflowing int; 100 mm gives 800
// dots.
int64_t MeasureDots(int labelLengthMm) { return static_cast<int64_t>(labelLengthMm) * DOTS_PER_LABEL_MM; }

int64_t MeasureWaitMs(int64_t dots, PortKind kind) {
  // For 800 dots the wait is 4800 ms here, 3200 on serial and 1600 on Ethernet.
  int64_t perDot = 6;  // parallel and USB
  if (kind == PortKind::Serial) perDot = 4;
  if (kind == PortKind::Ethernet) perDot = 2;
  // |dots| is at most 8 x 2^31, so the product stays far inside 64 bits.
  const int64_t wait = dots * perDot;
  return wait > 0 ? wait : 0;
}

std::string MeasureCommand(int64_t dots, int sensingType) {
  return "^MXd," + std::to_string(dots) + (sensingType == SENSING_BLACK_MARK ? ",B" : ",G") + "\r";
}

std::string SaveCalibrationCommand(int threshold, int gapCount) {
  return "^MXs," + std::to_string(threshold) + "," + std::to_string(gapCount) + "\r";
}

SensingCounts DecodeSensingCounts(const std::string& buffer) {
  SensingCounts counts{};
  // The cast to uint8_t stops a signed char from spreading its sign bits into the count. Bytes
  // 0x2C 0x01 decode to 300.
  auto byte = [&](size_t i) -> unsigned { return i < buffer.size() ? static_cast<uint8_t>(buffer[i]) : 0u; };
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<uint16_t>(byte(2 * i) | (byte(2 * i + 1) << 8));
  return counts;
}

std::string CountText(unsigned count) {
  char text[16];
  std::snprintf(text, sizeof text, "%4.4u", count);
  return text;
}

std::string LevelCaption(int level) {
  char text[16];
  std::snprintf(text, sizeof text, "%3.3d :", LevelValue(level));
  return text;
}

ManualPreset ManualCalibrationPreset(int setting, ManualMedia media) {
  // Rows: settings 1-2, 3-4, 5-6, 7-8; gap margin, black-mark margin.
  static constexpr const char* MARGINS[4][2] = {{"6", "4"}, {"8", "6"}, {"10", "8"}, {"30", "20"}};
  if (setting < 1 || setting > MANUAL_SETTINGS) setting = 1;
  // Odd and even settings share a row and differ in the count: 5 and 6 both use row 2, with counts
  // 5 and 8.
  const int row = (setting - 1) / 2;
  const bool blackMark = media == ManualMedia::BlackMark;
  return {MARGINS[row][blackMark ? 1 : 0], setting % 2 == 1 ? "5" : "8"};
}

std::string ManualCalibrationCommand(const std::string& detectCount, const std::string& detectMargin,
                                     const std::string& labelLength) {
  std::string length;
  // The cast keeps bytes from 0x80 up, which would be negative as signed char and drop out as
  // control bytes.
  for (char c : labelLength)
    if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) length += c;
  return "^MA" + detectCount + "," + detectMargin + "," + length + "\r";
}

}  // namespace tagwright
