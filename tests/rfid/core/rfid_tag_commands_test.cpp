/*
 * Checks the text of the RFID commands and the arithmetic around them as plain function calls,
 * with no printer or window involved. Commands for direct sending end in a carriage return, while
 * the lines for a label text do not, and the two forms are compared character by character. The
 * range tests fix how a start and a count become boxes, and the reply tests then spread a raw
 * reply over those boxes. Boxes are counted from 1 but stored from index 0, so box k is found at k
 * - 1 throughout.
 */
#include "rfid/core/rfid_tag_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagwright {
namespace {

// The three numbers stand in the argument order of RfidWriteCommand, memory first. ReadCase begins
// with the tag kind instead, and since all are plain ints a swapped row would still compile.
struct WriteCase {
  int memory, tagKind, format;
  const char* command;
};
class RfidWriteCommandForms : public ::testing::TestWithParam<WriteCase> {};

// Start 4, count 12 and a two-byte text are fixed for all rows, so a difference between two
// expected commands comes from the row's own three values.
TEST_P(RfidWriteCommandForms, CarryTagKindMemoryAndFormat) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(RfidWriteCommand(c.memory, c.tagKind, c.format, 4, 12, "0102"), c.command);
}

// The rows cover two memories, three tag kinds and two formats, twelve in all. A label tag gives
// W, while a metal tag and no tag kind both give w. User memory puts U where the format would
// stand, so its hex and ASCII rows expect the same text.
INSTANTIATE_TEST_SUITE_P(
    MemoryTagKindFormat, RfidWriteCommandForms,
    ::testing::Values(WriteCase{RFID_EPC_MEMORY, RFID_LABEL_TAG, RFID_HEX, ">RFW,H,4,12,'0102'\r"},
                      WriteCase{RFID_EPC_MEMORY, RFID_LABEL_TAG, RFID_ASCII, ">RFW,A,4,12,'0102'\r"},
                      WriteCase{RFID_EPC_MEMORY, RFID_METAL_TAG, RFID_HEX, ">RFw,H,4,12,'0102'\r"},
                      WriteCase{RFID_EPC_MEMORY, RFID_METAL_TAG, RFID_ASCII, ">RFw,A,4,12,'0102'\r"},
                      WriteCase{RFID_EPC_MEMORY, RFID_NO_TAG_KIND, RFID_HEX, ">RFw,H,4,12,'0102'\r"},
                      WriteCase{RFID_EPC_MEMORY, RFID_NO_TAG_KIND, RFID_ASCII, ">RFw,A,4,12,'0102'\r"},
                      WriteCase{RFID_USER_MEMORY, RFID_LABEL_TAG, RFID_HEX, ">RFW,U,4,12,'0102'\r"},
                      WriteCase{RFID_USER_MEMORY, RFID_LABEL_TAG, RFID_ASCII, ">RFW,U,4,12,'0102'\r"},
                      WriteCase{RFID_USER_MEMORY, RFID_METAL_TAG, RFID_HEX, ">RFw,U,4,12,'0102'\r"},
                      WriteCase{RFID_USER_MEMORY, RFID_METAL_TAG, RFID_ASCII, ">RFw,U,4,12,'0102'\r"},
                      WriteCase{RFID_USER_MEMORY, RFID_NO_TAG_KIND, RFID_HEX, ">RFw,U,4,12,'0102'\r"},
                      WriteCase{RFID_USER_MEMORY, RFID_NO_TAG_KIND, RFID_ASCII, ">RFw,U,4,12,'0102'\r"}));

TEST(RfidWriteCommand, TwelveBytesAndEmptyData) {
  EXPECT_EQ(RfidWriteCommand(RFID_EPC_MEMORY, RFID_LABEL_TAG, RFID_HEX, 4, 12, "0102030405060708090A0B0C"),
            ">RFW,H,4,12,'0102030405060708090A0B0C'\r");
  // Empty data still leaves its pair of quotes in the command, and the count stays 12.
  EXPECT_EQ(RfidWriteCommand(RFID_EPC_MEMORY, RFID_LABEL_TAG, RFID_HEX, 4, 12, ""), ">RFW,H,4,12,''\r");
  // The count is the list's, whatever the data holds.
  EXPECT_EQ(RfidWriteCommand(RFID_EPC_MEMORY, RFID_LABEL_TAG, RFID_HEX, 16, 53, "A"), ">RFW,H,16,53,'A'\r");
}

// The same flag is set in the mask and in the action. Read as 24 bits from the left, 08 in the
// first byte is the fifth bit and 02 in the second byte is the fifteenth, so the two halves lie
// ten places apart.
TEST(RfidLockAndPasswordCommands, WindowAndBuilderForms) {
  RfidLockPayload p;
  p.At(RfidLockPayload::MASK, RfidLockPayload::EPC_MEMORY, RfidLockPayload::LOCK) = true;
  p.At(RfidLockPayload::ACTION, RfidLockPayload::EPC_MEMORY, RfidLockPayload::LOCK) = true;
  EXPECT_EQ(RfidLockCommand(p), ">RFLP,L,'08,02,00'\r");
  // The first argument picks the letter: false gives L and true gives U. The line equals the
  // window's command without its carriage return.
  EXPECT_EQ(RfidLockBuilderLine(false, p), ">RFLP,L,'08,02,00'");
  EXPECT_EQ(RfidLockBuilderLine(true, RfidLockPayload{}), ">RFLP,U,'00,00,00'");
  // The automatic lines take an index, 0 for lock and 1 for unlock, and carry no payload.
  EXPECT_EQ(RfidAutoLockLine(0), ">RFLK");
  EXPECT_EQ(RfidAutoLockLine(1), ">RFUL");
  EXPECT_EQ(RFID_KILL_LINE, ">RFKL");
  // Dotted or not, the same characters give the same command; they are sent as typed.
  EXPECT_EQ(RfidPasswordLine("12.34.ab.CD", "00000000"), ">RFZ,'00000000,00000000,1234abCD,00000000'");
  EXPECT_EQ(RfidPasswordLine("1234abCD", "00.00.00.00"), ">RFZ,'00000000,00000000,1234abCD,00000000'");
}

TEST(RfidPasswords, CountEightCharactersBesidesTheDots) {
  EXPECT_TRUE(RfidPasswordValid("00.00.00.00"));
  EXPECT_TRUE(RfidPasswordValid("zzzzzzzz"));  // not checked for hex digits
  EXPECT_TRUE(RfidPasswordValid("12345678."));
  EXPECT_FALSE(RfidPasswordValid("123456789"));
  // Eight characters in total are not enough: without the two dots six remain. In the same way the
  // nine characters with a closing dot above pass, because eight remain.
  EXPECT_FALSE(RfidPasswordValid("12.34.56"));
  EXPECT_FALSE(RfidPasswordValid(""));
}

// The first text is the field's content after a keystroke or paste, the second what the rule turns
// it into.
struct DotCase {
  const char* typed;
  const char* shown;
};
class RfidPasswordDots : public ::testing::TestWithParam<DotCase> {};
TEST_P(RfidPasswordDots, AppendAfterTwoFiveAndEight) {
  EXPECT_EQ(RfidPasswordAfterEdit(GetParam().typed), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Typing, RfidPasswordDots,
                         ::testing::Values(DotCase{"1", "1"}, DotCase{"12", "12."}, DotCase{"12.3", "12.3"},
                                           DotCase{"12.34", "12.34."}, DotCase{"12.34.56", "12.34.56."},
                                           DotCase{"12.34.56.78", "12.34.56.78"}, DotCase{"12345678", "12345678."},
                                           DotCase{"", ""}));

// Here the tag kind comes first and the memory second, as RfidReadCommand takes them.
struct ReadCase {
  int tagKind, memory, format;
  const char* command;
};
class RfidReadCommandForms : public ::testing::TestWithParam<ReadCase> {};
// The tag kind sets the case of the last command letter, R or r. For user memory the format is
// dropped, and the memory letter follows the same case: U for a label tag, u for a metal tag.
TEST_P(RfidReadCommandForms, CarryTagKindAndMemoryOrFormat) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(RfidReadCommand(c.tagKind, c.memory, c.format, 4, 12), c.command);
}
INSTANTIATE_TEST_SUITE_P(Forms, RfidReadCommandForms,
                         ::testing::Values(ReadCase{RFID_LABEL_TAG, RFID_EPC_MEMORY, RFID_HEX, ">RFR,H,4,12,S\r"},
                                           ReadCase{RFID_LABEL_TAG, RFID_EPC_MEMORY, RFID_ASCII, ">RFR,A,4,12,S\r"},
                                           ReadCase{RFID_METAL_TAG, RFID_EPC_MEMORY, RFID_HEX, ">RFr,H,4,12,S\r"},
                                           ReadCase{RFID_METAL_TAG, RFID_EPC_MEMORY, RFID_ASCII, ">RFr,A,4,12,S\r"},
                                           ReadCase{RFID_LABEL_TAG, RFID_USER_MEMORY, RFID_HEX, ">RFR,U,4,12,S\r"},
                                           ReadCase{RFID_LABEL_TAG, RFID_USER_MEMORY, RFID_ASCII, ">RFR,U,4,12,S\r"},
                                           ReadCase{RFID_METAL_TAG, RFID_USER_MEMORY, RFID_HEX, ">RFr,u,4,12,S\r"},
                                           ReadCase{RFID_METAL_TAG, RFID_USER_MEMORY, RFID_ASCII, ">RFr,u,4,12,S\r"}));

// The function takes no tag kind, so there is nothing that could turn R into r. The closing P is
// what sets it apart from the reading commands, which end in S.
TEST(RfidPrintReadCommand, IsAlwaysTheUpperCaseFormWithAFormat) {
  EXPECT_EQ(RfidPrintReadCommand(RFID_HEX, 4, 12), ">RFR,H,4,12,P\r");
  EXPECT_EQ(RfidPrintReadCommand(RFID_ASCII, 0, 2), ">RFR,A,0,2,P\r");
}

// The limit is on the sum: 16 + 53 and 5 + 64 both make 69 and pass, while 16 + 54 and 6 + 64 make
// 70 and fail.
TEST(RfidWindowRange, StartPlusCountUpToSixtyNine) {
  EXPECT_TRUE(RfidWindowRangeValid(16, 53));
  EXPECT_FALSE(RfidWindowRangeValid(16, 54));
  EXPECT_TRUE(RfidWindowRangeValid(0, 64));
  EXPECT_TRUE(RfidWindowRangeValid(5, 64));
  EXPECT_FALSE(RfidWindowRangeValid(6, 64));
  // The first box is start + 1 and the last start + count, cut to the number of boxes. So 16 and
  // 53 would end at 69 but stop at 64, while 4 and 12 give 5 to 16 uncut.
  EXPECT_EQ(RfidBoxesOfRange(16, 53, RFID_WINDOW_BOXES), (RfidBoxRange{17, 64}));
  EXPECT_EQ(RfidBoxesOfRange(4, 12, RFID_WINDOW_BOXES), (RfidBoxRange{5, 16}));
  EXPECT_EQ(RfidStartBlockEntries().size(), 17u);
  EXPECT_EQ(RfidByteCountEntries().front(), "2");
  EXPECT_EQ(RfidByteCountEntries().back(), "64");
}

// The first argument is the position in the start list, not the block number. Position 1 stands
// for block 5, and 1 + 12 = 13 exceeds the twelve boxes, while 1 + 11 just fits.
TEST(RfidBuilderRange, StartPositionPlusCountUpToTwelve) {
  EXPECT_FALSE(RfidBuilderRangeValid(1, 12));  // block 5, 12 bytes
  EXPECT_TRUE(RfidBuilderRangeValid(1, 11));
  EXPECT_EQ(RfidBoxesOfRange(1, 11, RFID_BUILDER_BOXES), (RfidBoxRange{2, 12}));
  EXPECT_TRUE(RfidBuilderRangeValid(0, 12));
  EXPECT_FALSE(RfidBuilderRangeValid(6, 7));
  // A refused range that comes back through a reopening is clipped to the boxes.
  EXPECT_EQ(RfidBoxesOfRange(6, 12, RFID_BUILDER_BOXES), (RfidBoxRange{7, 12}));
  EXPECT_EQ(RfidBuilderStartEntries(), (std::vector<std::string>{"4", "5", "6", "7", "8", "9", "10"}));
  // The read list has no 8, so from position 4 on its entries differ from those of the write list.
  // A position must not be carried from one list to the other.
  EXPECT_EQ(RfidBuilderReadStartEntries(), (std::vector<std::string>{"4", "5", "6", "7", "9", "10"}));
}

TEST(RfidBuilderLines, WriteAndRead) {
  EXPECT_EQ(RfidWriteBuilderLine(RFID_HEX, 4, 12, ""), ">RFW,H,4,12,''");
  EXPECT_EQ(RfidWriteBuilderLine(RFID_ASCII, 5, 3, "abc"), ">RFW,A,5,3,'abc'");
  // The last argument is the output choice: 1 prints with P, 0 sends with S. The start is given as
  // a block number here, not as a list position.
  EXPECT_EQ(RfidReadBuilderLine(RFID_ASCII, 8, 3, 1), ">RFR,A,8,3,P");
  EXPECT_EQ(RfidReadBuilderLine(RFID_HEX, 4, 12, 0), ">RFR,H,4,12,S");
}

// A step holds the offset, the length to ask for and the pause afterwards. USB always asks for 16,
// even when fewer characters are left, and pauses 200 after a piece the reply fills. So 24 gives a
// pause after the first piece and none after the second, while 32 pauses after both.
TEST(RfidReadPlan, UsbReadsSixteenBytePiecesWithPauses) {
  using S = RfidReadStep;
  EXPECT_EQ(RfidReadPlan(PortKind::Usb, 24), (std::vector<S>{{0, 16, 200}, {16, 16, 0}}));
  EXPECT_EQ(RfidReadPlan(PortKind::Usb, 32), (std::vector<S>{{0, 16, 200}, {16, 16, 200}}));
  EXPECT_EQ(RfidReadPlan(PortKind::Usb, 12), (std::vector<S>{{0, 16, 0}}));
  EXPECT_EQ(RfidReadPlan(PortKind::Usb, 128).size(), 8u);
  // Six full pieces cover 96 of the 106 characters; the last step asks for 16 although 10 remain,
  // and has no pause.
  EXPECT_EQ(RfidReadPlan(PortKind::Usb, 106).back(), (S{96, 16, 0}));
  // The other ports take the whole reply in a single read of its exact length.
  EXPECT_EQ(RfidReadPlan(PortKind::Ethernet, 106), (std::vector<S>{{0, 106, 0}}));
  EXPECT_EQ(RfidReadPlan(PortKind::Serial, 24), (std::vector<S>{{0, 24, 0}}));
  EXPECT_EQ(RfidReadPlan(PortKind::Parallel, 12), (std::vector<S>{{0, 12, 0}}));
  // Hex needs two characters for each byte, ASCII one.
  EXPECT_EQ(RfidReplyLength(12, RFID_HEX), 24);
  EXPECT_EQ(RfidReplyLength(12, RFID_ASCII), 12);
}

// Lays a reply at the start of a zero-filled buffer. The zeros behind it stand for characters that
// did not arrive, which is how the tests below tell a short reply from a full one.
std::string Buffer(const std::string& reply) {
  std::string b(RFID_REPLY_BUFFER + 1, '\0');
  b.replace(0, reply.size(), reply);
  return b;
}

TEST(RfidDistributeReply, HexFillsTheRangeTwoByTwoAndDashesTheRest) {
  const auto boxes = RfidDistributeReply(Buffer("0102030405060708090A0B0C"), 4, 12, RFID_HEX);
  for (int k = 1; k <= 64; ++k) {
    if (k >= 5 && k <= 16) {
      // Two hex digits and the closing zero; box 5 expects 01 and box 16 expects 0C.
      char expected[3];
      std::snprintf(expected, sizeof expected, "%02X", k - 4);
      EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], expected) << k;
    } else {
      EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "-") << k;
    }
  }
}

// One character goes to each box, so the twelve characters fill indexes 4 to 15. The blank between
// the words is data like the rest and must not become a dash or an empty box.
TEST(RfidDistributeReply, AsciiFillsOneByOne) {
  const auto boxes = RfidDistributeReply(Buffer("Hello World!"), 4, 12, RFID_ASCII);
  EXPECT_EQ(boxes[4], "H");
  EXPECT_EQ(boxes[15], "!");
  EXPECT_EQ(boxes[9], " ");
  EXPECT_EQ(boxes[10], "W");
  EXPECT_EQ(boxes[16], "-");
  EXPECT_EQ(boxes[3], "-");
}

// The range runs from box 17 to box 69, but the grid ends at 64. The first 48 pairs are shown and
// the last five have no box to go to.
TEST(RfidDistributeReply, BeyondBoxSixtyFourIsSkipped) {
  std::string reply;
  for (int i = 0; i < 53; ++i) reply += "AB";
  const auto boxes = RfidDistributeReply(Buffer(reply), 16, 53, RFID_HEX);
  EXPECT_EQ(boxes[15], "-");
  for (int k = 17; k <= 64; ++k) EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "AB") << k;
}

// Three states are kept apart: a value, an empty text for a box in the range whose characters are
// missing, and a dash for a box outside it. Here 32 characters make 16 pairs, so boxes 17 to 32
// are filled and the rest of the range is empty.
TEST(RfidDistributeReply, ShortRepliesLeaveEmptyBoxes) {
  // One 32-byte read of a 106-character reply (Ethernet): boxes 17 to 32 filled.
  std::string reply;
  for (int i = 0; i < 16; ++i) reply += "0F";
  const auto boxes = RfidDistributeReply(Buffer(reply), 16, 53, RFID_HEX);
  for (int k = 17; k <= 32; ++k) EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "0F") << k;
  for (int k = 33; k <= 64; ++k) EXPECT_EQ(boxes[static_cast<size_t>(k - 1)], "") << k;
  EXPECT_EQ(boxes[15], "-");
  // A box whose second character did not come shows the first.
  EXPECT_EQ(RfidDistributeReply(Buffer("ABC"), 0, 2, RFID_HEX)[1], "C");
  // A USB piece that came short leaves a gap in its slot.
  std::string gap = Buffer("0102030405");
  // The second piece starts at character 16, which is pair 8. The ten characters of the first fill
  // pairs 0 to 4, pairs 5 to 7 stay empty, and 11 appears at index 8 instead of moving up.
  gap.replace(16, 4, "1112");
  const auto gapped = RfidDistributeReply(gap, 0, 12, RFID_HEX);
  EXPECT_EQ(gapped[4], "05");
  EXPECT_EQ(gapped[5], "");
  EXPECT_EQ(gapped[8], "11");
}

// The flag tells whether the following box is enabled; the move names a target and, when that is a
// box, its number.
struct FocusCase {
  RfidGridKind kind;
  int box;
  bool nextEnabled;
  RfidFocusMove move;
};
class RfidFocus : public ::testing::TestWithParam<FocusCase> {};
TEST_P(RfidFocus, MovesOnFromAFullBox) {
  const FocusCase& c = GetParam();
  EXPECT_EQ(RfidFocusAfterFull(c.kind, c.box, c.nextEnabled), c.move) << c.box;
}
using M = RfidFocusMove;
// With an enabled next box the focus moves there. With a disabled one it goes to the write button
// in the window and stays put in the builder, except after box 3, which still leads to box 4. The
// last box of the window, 64, leads to the Set Data button.
INSTANTIATE_TEST_SUITE_P(Boxes, RfidFocus,
                         ::testing::Values(FocusCase{RfidGridKind::WriteWindow, 1, true, {M::BOX, 2}},
                                           FocusCase{RfidGridKind::WriteWindow, 2, false, {M::WRITE_BUTTON, 0}},
                                           FocusCase{RfidGridKind::WriteWindow, 3, false, {M::BOX, 4}},
                                           FocusCase{RfidGridKind::WriteWindow, 3, true, {M::BOX, 4}},
                                           FocusCase{RfidGridKind::WriteWindow, 16, false, {M::WRITE_BUTTON, 0}},
                                           FocusCase{RfidGridKind::WriteWindow, 63, true, {M::BOX, 64}},
                                           FocusCase{RfidGridKind::WriteWindow, 64, false, {M::SET_DATA_BUTTON, 0}},
                                           FocusCase{RfidGridKind::WriteBuilder, 1, true, {M::BOX, 2}},
                                           FocusCase{RfidGridKind::WriteBuilder, 2, false, {M::STAY, 0}},
                                           FocusCase{RfidGridKind::WriteBuilder, 3, false, {M::BOX, 4}},
                                           FocusCase{RfidGridKind::WriteBuilder, 11, true, {M::BOX, 12}},
                                           FocusCase{RfidGridKind::WriteBuilder, 12, false, {M::STAY, 0}}));

}  // namespace
}  // namespace tagwright
