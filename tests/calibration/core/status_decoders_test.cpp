// The four status decoders and which replies a page decodes at all.
#include "calibration/core/status_decoders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagwright {
namespace {

using namespace std::string_literals;

// Checks how reply bytes become checked status boxes, and which replies count at all. DecodeStatus
// returns one flag per box in the order of the captions from StatusQueryOf, and a helper turns the
// set flags into caption lists that the cases can name. WholeStatusReply decides what may be
// decoded: from a strict read and its reread it yields one complete reply or nothing. Two more
// helpers build such read results by hand, so no port takes part.
std::vector<std::string> CheckedCaptions(StatusQuery q, const std::string& reply) {
  const std::vector<bool> boxes = DecodeStatus(q, reply);
  const StatusQueryInfo& info = StatusQueryOf(q);
  EXPECT_EQ(boxes.size(), info.boxes.size());
  std::vector<std::string> out;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]) out.push_back(info.boxes[i]);
  return out;
}

struct DecodeCase {
  StatusQuery query;
  std::string reply;
  std::vector<std::string> checked;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ChecksTheBoxesOfTheReply) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(CheckedCaptions(c.query, c.reply), c.checked);
}

using V = std::vector<std::string>;

// Status OK needs both bytes zero. Bits without a box, as in 03 1F, check nothing but still keep
// Status OK off. 88 is bits 80 and 08, so it checks two boxes. The s suffix keeps zero bytes that
// would otherwise end the literal.
INSTANTIATE_TEST_SUITE_P(
    Cp, Decode,
    ::testing::Values(
        DecodeCase{STATUS_CP, "\x40\x00"s, V{"Cover Open"}}, DecodeCase{STATUS_CP, "\x00\x40"s, V{"On Printing label"}},
        DecodeCase{STATUS_CP, "\x00\x00"s, V{"Status OK"}}, DecodeCase{STATUS_CP, "\x03\x1F"s, V{}},
        DecodeCase{STATUS_CP, "\xFF\xFF"s,
                   V{"Paper Empty", "Cover Open", "Cutter jammed", "Thermal Head overheat", "Gap Detection Error",
                     "Ribbon End Error", "On Building label", "On Printing label", "Issued label is pasued"}},
        DecodeCase{STATUS_CP, "\x88\x20"s, V{"Paper Empty", "Gap Detection Error", "Issued label is pasued"}}));

// Bit 02 has no box here, yet it prevents Status OK; 14 is bits 10 and 04 and checks two boxes.
INSTANTIATE_TEST_SUITE_P(
    Cu, Decode,
    ::testing::Values(DecodeCase{STATUS_CU, "\x02"s, V{}}, DecodeCase{STATUS_CU, "\x00"s, V{"Status OK"}},
                      DecodeCase{STATUS_CU, "\x80"s, V{"Paper Empty"}},
                      DecodeCase{STATUS_CU, "\x14"s, V{"Thermal Head overheat", "Ribbon End Error"}}));

// The bit layout differs from the cu query: 02 means Paper Empty here, where the cu reply uses 80.
// The four high bits have boxes with one shared caption, so F0 lists it four times.
INSTANTIATE_TEST_SUITE_P(
    Cps, Decode,
    ::testing::Values(DecodeCase{STATUS_CPS, "\x02"s, V{"Paper Empty"}},
                      DecodeCase{STATUS_CPS, "\x00"s, V{"Status OK"}},
                      DecodeCase{STATUS_CPS, "\x0D"s, V{"Cover Open", "Paper Jam", "TPH overheat"}},
                      DecodeCase{STATUS_CPS, "\xF0"s, V{"Not defined", "Not defined", "Not defined", "Not defined"}}));

// The first two characters are a code and not bits, so none of these replies checks more than one
// box. Codes without a box, such as 13 or 0A, check nothing, while 00 has a box of its own.
INSTANTIATE_TEST_SUITE_P(
    Ee, Decode,
    ::testing::Values(
        DecodeCase{STATUS_EE, "08\r\n", V{"Duplicate Name"}}, DecodeCase{STATUS_EE, "09\r\n", V{"Name Not Found"}},
        DecodeCase{STATUS_EE, "00\r\n", V{"No Error"}}, DecodeCase{STATUS_EE, "04\r\n", V{"Insufficant Mem"}},
        DecodeCase{STATUS_EE, "10\r\n", V{"Not in Data Entry"}}, DecodeCase{STATUS_EE, "12\r\n", V{"Pause Mode"}},
        DecodeCase{STATUS_EE, "13\r\n", V{}}, DecodeCase{STATUS_EE, "50\r\n", V{"Printer Busy"}},
        DecodeCase{STATUS_EE, "51\r\n", V{}}, DecodeCase{STATUS_EE, "73\r\n", V{"Illegal Interrupt"}},
        DecodeCase{STATUS_EE, "20\r\n", V{"Undefined"}}, DecodeCase{STATUS_EE, "91\r\n", V{"Cutter Jammed"}},
        DecodeCase{STATUS_EE, "A2\r\n", V{"AutoSense"}}, DecodeCase{STATUS_EE, "34\r\n", V{"Excessive Feeding"}},
        DecodeCase{STATUS_EE, "35\r\n", V{}}, DecodeCase{STATUS_EE, "0A\r\n", V{}}));

TEST(EeReply, TwoDigitsThenCrLf) {
  EXPECT_TRUE(EeReplyWellFormed("08\r\n", 4));
  EXPECT_FALSE(EeReplyWellFormed("08\n\r", 4));
  // The string holds four bytes but the count says that three were read, so the reply is too
  // short.
  EXPECT_FALSE(EeReplyWellFormed("08\r\0"s, 3));
  EXPECT_FALSE(EeReplyWellFormed("0812", 4));
}

StrictReply Failed(std::string first, std::string second) {
  StrictReply r;
  // The sizes are taken before the moves, which leave the strings in an unspecified state.
  r.count = static_cast<long>(first.size());
  r.secondCount = static_cast<long>(second.size());
  r.firstBytes = std::move(first);
  r.secondBytes = std::move(second);
  r.reread = true;
  return r;
}

struct WholeCase {
  const char* name;
  StatusQuery query;
  StrictReply reply;
  bool decoded;
  std::string whole;
};

class Whole : public ::testing::TestWithParam<WholeCase> {};

TEST_P(Whole, OnlyAWholeReplyIsDecoded) {
  const WholeCase& c = GetParam();
  const std::optional<std::string> whole = WholeStatusReply(c.query, c.reply);
  // Ending the test here on a mismatch keeps the dereference below from reaching an empty
  // optional.
  ASSERT_EQ(whole.has_value(), c.decoded);
  if (c.decoded) {
    EXPECT_EQ(*whole, c.whole);
  }
}

StrictReply Passed(std::string bytes) {
  StrictReply r;
  r.passed = true;
  r.count = static_cast<long>(bytes.size());
  r.firstBytes = std::move(bytes);
  return r;
}

// A passed first read is used as it is. After a failure a complete second read wins alone: 40,
// then 00 80 gives 00 80. Otherwise the two pieces are joined when together they have the full
// length: 40, then 00 gives 40 00. An ee reply must also end in CR LF, so 08 and XY join to four
// bytes but are refused.
INSTANTIATE_TEST_SUITE_P(
    Replies, Whole,
    ::testing::Values(WholeCase{"FirstRead", STATUS_CP, Passed("\x40\x00"s), true, "\x40\x00"s},
                      WholeCase{"NothingAtAll", STATUS_CP, Failed("", ""), false, ""},
                      WholeCase{"OneByteOfTwo", STATUS_CP, Failed("\x40", ""), false, ""},
                      WholeCase{"SplitReplyJoined", STATUS_CP, Failed("\x40", "\x00"s), true, "\x40\x00"s},
                      WholeCase{"WholeSecondRead", STATUS_CP, Failed("", "\x00\x40"s), true, "\x00\x40"s},
                      WholeCase{"WholeSecondAfterAPiece", STATUS_CP, Failed("\x40", "\x00\x80"s), true, "\x00\x80"s},
                      WholeCase{"PieceOnlyInSecondRead", STATUS_CP, Failed("", "\x40"), false, ""},
                      WholeCase{"CuNothing", STATUS_CU, Failed("", ""), false, ""},
                      WholeCase{"CpsWholeSecondRead", STATUS_CPS, Failed("", "\x02"), true, "\x02"},
                      WholeCase{"EeMalformedThenNothing", STATUS_EE, Failed("08XY", ""), false, ""},
                      WholeCase{"EeMalformedThenWhole", STATUS_EE, Failed("08XY", "09\r\n"), true, "09\r\n"},
                      WholeCase{"EeMalformedThenMalformed", STATUS_EE, Failed("08XY", "0912"), false, ""},
                      WholeCase{"EeShort", STATUS_EE, Failed("08\r", ""), false, ""},
                      WholeCase{"EeSplitJoined", STATUS_EE, Failed("08", "\r\n"), true, "08\r\n"},
                      WholeCase{"EeSplitJoinedMalformed", STATUS_EE, Failed("08", "XY"), false, ""}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagwright
