// Table tests of the page commands and reply decoders.
#include "settings/core/settings_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace tagwright {
namespace {

using namespace std::string_literals;

// Checks, without a printer, the pure functions that turn printer bytes into list choices and
// numbers and turn those back into command bytes. Most tests run a table of cases through one
// function, and a case pairs an input with the exact result. The decoders and encoders of a bank
// are tested apart, and the serial bank is also taken through a full decode and encode. Expected
// commands are written out byte for byte, because line ends and numbering differ from one command
// to the next.
struct SerialCase {
  uint8_t bank;
  SerialBank fields;
};

class SerialBankDecode : public ::testing::TestWithParam<SerialCase> {};

// The fields are compared one at a time, so a failure names the setting whose bits were misread.
TEST_P(SerialBankDecode, EveryFieldFromItsBits) {
  const SerialCase& c = GetParam();
  const SerialBank f = DecodeSerialBank(c.bank);
  EXPECT_EQ(f.handShake, c.fields.handShake);
  EXPECT_EQ(f.stopBit, c.fields.stopBit);
  EXPECT_EQ(f.dataLength, c.fields.dataLength);
  EXPECT_EQ(f.parityCheck, c.fields.parityCheck);
  EXPECT_EQ(f.paritySelection, c.fields.paritySelection);
  EXPECT_EQ(f.baudrate, c.fields.baudrate);
}

// Bits 0 to 4 hold the first five fields in order, and bits 5 and 6 the baud choice. 0x22 has bits
// 1 and 5, giving stop bit 1 and baud 1; 0x68 has bits 3, 5 and 6, giving parity check 1 and baud
// 2.
INSTANTIATE_TEST_SUITE_P(Bank2, SerialBankDecode,
                         ::testing::Values(
                             // 0x35: Software, 1 Stop Bit, 7, No Parity, Odd, 38400.
                             SerialCase{0x35, {1, 0, 1, 0, 1, 1}}, SerialCase{0x00, {0, 0, 0, 0, 0, 0}},
                             SerialCase{0x1F, {1, 1, 1, 1, 1, 0}},
                             // Bit 6 alone is not a baud rate; bit 7 is ignored.
                             SerialCase{0x40, {0, 0, 0, 0, 0, 0}}, SerialCase{0xE0, {0, 0, 0, 0, 0, 2}},
                             SerialCase{0x80, {0, 0, 0, 0, 0, 0}}, SerialCase{0x22, {0, 1, 0, 0, 0, 1}},
                             SerialCase{0x68, {0, 0, 0, 1, 0, 2}}));

TEST(SerialBankEncode, OneBitPerSettingAndBaudCoding) {
  EXPECT_EQ(EncodeSerialBank({1, 0, 1, 0, 1, 1}), 0x35);
  EXPECT_EQ(EncodeSerialBank({0, 0, 0, 0, 0, 2}), 0x60);
  EXPECT_EQ(EncodeSerialBank({0, 0, 0, 0, 0, 0}), 0x00);
  EXPECT_EQ(EncodeSerialBank({1, 1, 1, 1, 1, 2}), 0x7F);  // bit 7 never set
  EXPECT_EQ(EncodeBaudrate(0), 0x00);
  EXPECT_EQ(EncodeBaudrate(1), 0x20);
  // Choice 2 sets both baud bits, 0x20 and 0x40, and not 0x40 alone, which the decoder would read
  // as choice 0.
  EXPECT_EQ(EncodeBaudrate(2), 0x60);
  // Every byte with bit 7 clear survives a decode and encode.
  for (int b = 0; b < 0x80; ++b) {
    const uint8_t expected = (b & 0x20) ? b : (b & 0x1F);  // bit 6 without bit 5 reads as "By Dip Switch"
    EXPECT_EQ(EncodeSerialBank(DecodeSerialBank(static_cast<uint8_t>(b))), expected) << b;
  }
}

// A choice of -1 means that the byte matches no list entry.
struct ByteChoice {
  uint8_t byte;
  int choice;
};

class StrobeDecode : public ::testing::TestWithParam<ByteChoice> {};
// The whole byte is compared, not just the strobe bits. Since 0x60 is the strobe bit 0x40 together
// with the gap detect bit 0x20, it yields no choice here and none in the gap detect decoder
// either.
TEST_P(StrobeDecode, OnlyTheThreeBytesChoose) { EXPECT_EQ(DecodeStrobe(GetParam().byte), GetParam().choice); }
INSTANTIATE_TEST_SUITE_P(Bank4, StrobeDecode,
                         ::testing::Values(ByteChoice{0x00, 0}, ByteChoice{0x40, 1}, ByteChoice{0x80, 2},
                                           ByteChoice{0x60, -1}, ByteChoice{0xC0, -1}, ByteChoice{0x20, -1},
                                           ByteChoice{0x41, -1}));

class GapDetectDecode : public ::testing::TestWithParam<ByteChoice> {};
// As with the strobe, a foreign bit spoils the match: 0x21 and 0x60 both contain 0x20 and still
// give -1.
TEST_P(GapDetectDecode, OnlyTheTwoBytesChoose) { EXPECT_EQ(DecodeGapDetect(GetParam().byte), GetParam().choice); }
INSTANTIATE_TEST_SUITE_P(Bank4, GapDetectDecode,
                         ::testing::Values(ByteChoice{0x00, 0}, ByteChoice{0x20, 1}, ByteChoice{0x60, -1},
                                           ByteChoice{0x40, -1}, ByteChoice{0x21, -1}));

class SpeedDecode : public ::testing::TestWithParam<ByteChoice> {};
// The low five bits belong to another setting and are ignored: 0x47 gives 2 and 0xDF gives 6. The
// top value 7, as in 0xE0, is past the seven speeds and falls back to 0 rather than -1.
TEST_P(SpeedDecode, TopThreeBits) { EXPECT_EQ(DecodeSpeed(GetParam().byte), GetParam().choice); }
INSTANTIATE_TEST_SUITE_P(Bank3, SpeedDecode,
                         ::testing::Values(ByteChoice{0x00, 0}, ByteChoice{0x20, 1}, ByteChoice{0x47, 2},
                                           ByteChoice{0x60, 3}, ByteChoice{0x80, 4}, ByteChoice{0xA0, 5},
                                           ByteChoice{0xDF, 6}, ByteChoice{0xE0, 0}, ByteChoice{0xE5, 0},
                                           ByteChoice{0x1F, 0}));

// An encoder fills in just its own bits, so two results can be joined with OR into one shared
// byte: strobe 1 and gap detect 1 make 0x40 | 0x20 = 0x60. No choice, -1, encodes as 0.
TEST(BankEncode, ChoicesToBytesWithForeignBitsZero) {
  EXPECT_EQ(EncodeStrobe(0), 0x00);
  EXPECT_EQ(EncodeStrobe(1), 0x40);
  EXPECT_EQ(EncodeStrobe(2), 0x80);
  EXPECT_EQ(EncodeStrobe(-1), 0x00);
  EXPECT_EQ(EncodeGapDetect(0), 0x00);
  EXPECT_EQ(EncodeGapDetect(1), 0x20);
  EXPECT_EQ(EncodeGapDetect(-1), 0x00);
  const uint8_t speeds[] = {0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0};
  // The speed index sits in the top three bits, so the byte is the index times 0x20: 6 gives 0xC0.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(EncodeSpeed(i), speeds[i]) << i;
  EXPECT_EQ(EncodeSpeed(-1), 0x00);
}

// For a reply that is not valid, the sign and value here are placeholders that the test does not
// compare.
struct PositionCase {
  std::string reply;
  bool valid, negative;
  int value;
};
class PositionDecode : public ::testing::TestWithParam<PositionCase> {};
// The first character is the sign place and the next three must be digits; what follows is
// ignored. Anything but a minus in the first place counts as positive in these cases, so "0005"
// reads as 5 and " 099" as 99.
TEST_P(PositionDecode, SignThenThreeDigits) {
  const PositionReply r = DecodePositionReply(GetParam().reply);
  EXPECT_EQ(r.valid, GetParam().valid);
  if (r.valid) {
    EXPECT_EQ(r.negative, GetParam().negative);
    EXPECT_EQ(r.value, GetParam().value);
  }
}
// The last case carries an explicit NUL, kept by the s suffix, to make the reply four characters
// long. It passes on length and must fail on the digits.
INSTANTIATE_TEST_SUITE_P(OffsetAndTearOff, PositionDecode,
                         ::testing::Values(PositionCase{"-012\r\n", true, true, 12},
                                           PositionCase{"+100\r\n", true, false, 100},
                                           PositionCase{"0005", true, false, 5}, PositionCase{" 099", true, false, 99},
                                           // Too short, or not digits: refused, never a made-up number.
                                           PositionCase{"-01", false, false, 0}, PositionCase{"5\r\n", false, false, 0},
                                           PositionCase{"", false, false, 0}, PositionCase{"+1a2\r\n", false, false, 0},
                                           PositionCase{"-\r\n\0"s, false, false, 0}));

struct NumberCommandCase {
  int id;
  int value;
  std::string get, set;
};
class NumberRowCommands : public ::testing::TestWithParam<NumberCommandCase> {};
// The size check stands beside the text check to fix the length at eight bytes: five characters
// and a digit, then CR and LF.
TEST_P(NumberRowCommands, GetAndSetBytes) {
  const NumberCommandCase& c = GetParam();
  EXPECT_EQ(std::string(GetNumberRow(c.id).getCommand), c.get);
  EXPECT_EQ(std::string(GetNumberRow(c.id).getCommand).size(), 8u);
  EXPECT_EQ(NumberRowSetCommand(c.id, c.value), c.set);
}
// The number in a Get says nothing about the number in its Set: paper length is read with 5,1 and
// written with 2, gap length is read with 5,2 and written with 5. The Sets end in CR alone, and a
// negative value keeps its sign.
INSTANTIATE_TEST_SUITE_P(PrintPage, NumberRowCommands,
                         ::testing::Values(NumberCommandCase{PAPER_WIDTH, 832, "^PI5,0\r\n", "^MBU0,832\r"},
                                           NumberCommandCase{PAPER_LENGTH, 0, "^PI5,1\r\n", "^MBU2,0\r"},
                                           NumberCommandCase{GAP_LENGTH, -5, "^PI5,2\r\n", "^MBU5,-5\r"},
                                           NumberCommandCase{HORIZONTAL_MARGIN, 16, "^PI5,3\r\n", "^MBU3,16\r"},
                                           NumberCommandCase{VERTICAL_MARGIN, 2432, "^PI5,4\r\n", "^MBU4,2432\r"},
                                           NumberCommandCase{PRINT_DENSITY, 20, "^PI4,1\r\n", "^MBU1,20\r"}));

struct TypedCase {
  std::string typed, sent;
};
class PositionTypedText : public ::testing::TestWithParam<TypedCase> {};
// The result stays text so that leading zeros survive: "012" remains "012", where a trip through
// an integer would give "12".
TEST_P(PositionTypedText, KeepsTheDigitsAsTypedWithoutBlanksOrSign) {
  EXPECT_EQ(TypedPositionDigits(GetParam().typed), GetParam().sent);
}
// The no-break space and the 5 are separate literals because a hex escape takes in every hex digit
// after it; written together, \xA05 would be read as one escape.
INSTANTIATE_TEST_SUITE_P(OffsetAndTearOff, PositionTypedText,
                         ::testing::Values(TypedCase{"12", "12"}, TypedCase{"012", "012"}, TypedCase{" +07 ", "07"},
                                           TypedCase{"\t100\r\n", "100"},
                                           // "-0" passes the 0 to 100 range: the box gives the sign.
                                           TypedCase{"-0", "0"}, TypedCase{" -00", "00"}, TypedCase{"", ""},
                                           TypedCase{"   ", ""},
                                           // Blanks the number check trims that are no ASCII
                                           // blanks: a no-break space, and '?' for a space
                                           // outside Latin-1; only digits go out.
                                           TypedCase{"\xA0"
                                                     "5",
                                                     "5"},
                                           TypedCase{"5\x85", "5"}, TypedCase{"?+12?", "12"}));

TEST(PrintPageCommands, FixedCommands) {
  // The sign comes from the flag and the digits from the typed text, so the text passed in must
  // not have a sign of its own.
  EXPECT_EQ(OffsetSetCommand(true, "12"), "SA-12\r\n");
  EXPECT_EQ(OffsetSetCommand(false, "012"), "SA+012\r\n");  // the typed text, leading zero kept
  EXPECT_EQ(TearOffSetCommand(false, "7"), "TA+7\r\n");
  EXPECT_EQ(TearOffSetCommand(true, "100"), "TA-100\r\n");
  // This command has no line end, unlike the others in this test.
  EXPECT_EQ(LabelLengthCheckCommand(0), "^MBL0");
  EXPECT_EQ(LabelLengthCheckCommand(1), "^MBL1");
  // The 0x0F byte takes the place that holds the row number in an ordinary ^MBU command.
  EXPECT_EQ(InitializeUserSettingsCommand(), "^MBU\x0F,99\r"s);
  EXPECT_EQ(InitializeUserSettingsCommand().size(), 9u);
  EXPECT_EQ(OFFSET_QUERY, "^SA\r\n");
  EXPECT_EQ(TEAR_OFF_QUERY, "^PI4,2\r\n");
}

TEST(HardwareInfoCommands, IdentityBytes) {
  EXPECT_EQ(IdentityGetCommand(0), "^MBX0\r");
  EXPECT_EQ(IdentityGetCommand(2), "^MBX2\r");
  EXPECT_EQ(IdentitySetCommand(0, "A1.2"), "^MBY0,A1.2\r\n");
  // An empty text is still a full command, which is how a field is set to empty.
  EXPECT_EQ(IdentitySetCommand(2, ""), "^MBY2,\r\n");
  // In characters this is ^MBY, the byte 0x0F, a comma, the field number 1, CR and LF. The field
  // number comes after the comma here and before it in the Set.
  EXPECT_EQ(IdentityInitializeCommand(1), "\x5E\x4D\x42\x59\x0F\x2C\x31\x0D\x0A"s);
  EXPECT_EQ(IdentityInitializeCommand(1).size(), 9u);
  const int capacities[] = {7, 18, 12};
  const int limits[] = {4, 16, 7};
  // The accepted length is below the capacity for all three fields: 4 of 7, 16 of 18 and 7 of 12.
  for (int n = 0; n < IDENTITY_FIELD_COUNT; ++n) {
    EXPECT_EQ(GetIdentityField(n).capacity, capacities[n]);
    EXPECT_EQ(GetIdentityField(n).maxLength, limits[n]);
  }
}

}  // namespace
}  // namespace tagwright
