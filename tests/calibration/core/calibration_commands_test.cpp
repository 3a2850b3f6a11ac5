// Commands, the measurement wait, count decoding and the manual presets.
#include "calibration/core/calibration_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tagwright {
namespace {

using namespace std::string_literals;

// Checks the plain functions behind calibration: dots and waiting time from a label length, the
// bytes of the sensing and manual commands, the counts decoded from a sensing reply, and the
// manual presets. The table-driven parts pair a case struct with a parameterized fixture that
// holds no state of its own, so a new row needs no new test body. No port is opened; results are
// compared as exact numbers and strings.
struct WaitCase {
  int labelLength;
  PortKind kind;
  int64_t dots;
  int64_t waitMs;
};

class MeasureWait : public ::testing::TestWithParam<WaitCase> {};

// The dots come out as eight times the label length, the wait as dots times a factor per
// connection. A length of 150 gives 1200 dots, then 4800 ms on serial (4 per dot), 2400 on
// Ethernet (2) and 7200 on parallel and USB (6). A negative length keeps its sign in the dots but
// waits 0 ms.
TEST_P(MeasureWait, DotsAndWaitByConnection) {
  const WaitCase& c = GetParam();
  EXPECT_EQ(MeasureDots(c.labelLength), c.dots);
  EXPECT_EQ(MeasureWaitMs(MeasureDots(c.labelLength), c.kind), c.waitMs);
}

// The int extremes show that the arithmetic must run in 64 bits, since eight times either one no
// longer fits a 32-bit int.
constexpr int MAX = std::numeric_limits<int>::max();
constexpr int MIN = std::numeric_limits<int>::min();

INSTANTIATE_TEST_SUITE_P(Kinds, MeasureWait,
                         ::testing::Values(WaitCase{150, PortKind::Serial, 1200, 4800},
                                           WaitCase{150, PortKind::Ethernet, 1200, 2400},
                                           WaitCase{150, PortKind::Parallel, 1200, 7200},
                                           WaitCase{150, PortKind::Usb, 1200, 7200},
                                           WaitCase{0, PortKind::Serial, 0, 0}, WaitCase{-5, PortKind::Usb, -40, 0},
                                           WaitCase{MAX, PortKind::Usb, int64_t{MAX} * 8, int64_t{MAX} * 48},
                                           WaitCase{MIN, PortKind::Serial, int64_t{MIN} * 8, 0}));

TEST(SensingCommands, Bytes) {
  EXPECT_EQ(MeasureCommand(1200, SENSING_GAP), "^MXd,1200,G\r");
  EXPECT_EQ(MeasureCommand(0, SENSING_GAP), "^MXd,0,G\r");
  EXPECT_EQ(MeasureCommand(800, SENSING_BLACK_MARK), "^MXd,800,B\r");
  EXPECT_EQ(MeasureCommand(int64_t{MAX} * 8, SENSING_GAP), "^MXd,17179869176,G\r");
  EXPECT_EQ(SaveCalibrationCommand(136, 7), "^MXs,136,7\r");
  EXPECT_EQ(SaveCalibrationCommand(-12, 10), "^MXs,-12,10\r");
  EXPECT_EQ(std::string(SENSING_CANCEL_COMMAND), "^MXc\r");
}

TEST(SensingCounts, LowByteFirstAndMissingBytesZero) {
  std::string reply(64, '\0');
  reply[0] = '\x34';
  reply[1] = '\x12';
  reply[62] = '\xFF';
  reply[63] = '\xFF';
  // The appended 65th byte lies past the 32 two-byte counts and must not disturb them.
  const SensingCounts counts = DecodeSensingCounts(reply + '\0');
  EXPECT_EQ(counts[0], 0x1234);
  EXPECT_EQ(counts[31], 0xFFFF);
  EXPECT_EQ(counts[1], 0);
  // Three bytes stop in the middle of the second count, so its high byte is taken as zero and it
  // reads 7. The s suffix keeps the embedded zero byte, which would end a plain literal.
  const SensingCounts shortOne = DecodeSensingCounts("\x05\x00\x07"s);
  EXPECT_EQ(shortOne[0], 5);
  EXPECT_EQ(shortOne[1], 7);
  EXPECT_EQ(shortOne[2], 0);
}

TEST(SensingTexts, CountsInFourDigitsOrMoreAndLevelCaptions) {
  EXPECT_EQ(CountText(0), "0000");
  EXPECT_EQ(CountText(900), "0900");
  EXPECT_EQ(CountText(9999), "9999");
  EXPECT_EQ(CountText(12345), "12345");
  // The caption number is (level + 1) * 8 in three digits, so level 11 gives 096.
  EXPECT_EQ(LevelCaption(0), "008 :");
  EXPECT_EQ(LevelCaption(11), "096 :");
  EXPECT_EQ(LevelCaption(31), "256 :");
}

struct PresetCase {
  int setting;
  const char* gapMargin;
  const char* blackMarkMargin;
  const char* detections;
};

class Presets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(Presets, MarginByMediaAndDetections) {
  const PresetCase& c = GetParam();
  const ManualPreset gap = ManualCalibrationPreset(c.setting, ManualMedia::Gap);
  const ManualPreset blackMark = ManualCalibrationPreset(c.setting, ManualMedia::BlackMark);
  EXPECT_STREQ(gap.detectMargin, c.gapMargin);
  EXPECT_STREQ(blackMark.detectMargin, c.blackMarkMargin);
  EXPECT_STREQ(gap.detectCount, c.detections);
  EXPECT_STREQ(blackMark.detectCount, c.detections);
}

// Settings go in pairs that share a margin; the odd one uses 5 detections, the even one 8.
INSTANTIATE_TEST_SUITE_P(Settings, Presets,
                         ::testing::Values(PresetCase{1, "6", "4", "5"}, PresetCase{2, "6", "4", "8"},
                                           PresetCase{3, "8", "6", "5"}, PresetCase{4, "8", "6", "8"},
                                           PresetCase{5, "10", "8", "5"}, PresetCase{6, "10", "8", "8"},
                                           PresetCase{7, "30", "20", "5"}, PresetCase{8, "30", "20", "8"}));

TEST(ManualCommand, LabelLengthAsTypedWithoutControlBytes) {
  EXPECT_EQ(ManualCalibrationCommand("8", "16", "1500"), "^MA8,16,1500\r");
  EXPECT_EQ(ManualCalibrationCommand("5", "20", ""), "^MA5,20,\r");
  EXPECT_EQ(ManualCalibrationCommand("8", "16", "12ab"), "^MA8,16,12ab\r");
  // A line end inside the text would end the command and start another.
  EXPECT_EQ(ManualCalibrationCommand("8", "16", "15\r^MXc\n00"), "^MA8,16,15^MXc00\r");
  EXPECT_EQ(std::string(MANUAL_CANCEL_COMMAND), "^MAC\r");
}

}  // namespace
}  // namespace tagwright
