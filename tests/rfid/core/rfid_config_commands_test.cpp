/*
 * Checks the RFID settings as plain values, with no port involved. RfidConfigValues holds list
 * selections as positions, where -1 means nothing selected, next to texts for the transponder
 * position and the counters. RfidConfigSetText turns these values into the text to send;
 * ApplyRfidInfoReply goes the other way and uses the query number to decide which value a reply
 * changes. Most cases are tables of input and expected result, so a new rule is usually one more
 * row.
 */
#include "rfid/core/rfid_config_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagwright {
namespace {

TEST(RfidConfigLists, StandInTheirOrderWithoutAnEightInThePowerList) {
  // The numbers 0 to 31 without 8 make 31 entries. Up to position 7 the entry equals its position;
  // from position 8 on it is the position plus one.
  const std::vector<std::string> power = RfidPowerEntries();
  ASSERT_EQ(power.size(), 31u);
  EXPECT_EQ(power[0], "0");
  EXPECT_EQ(power[7], "7");
  EXPECT_EQ(power[8], "9");
  EXPECT_EQ(power[30], "31");
  EXPECT_EQ(RfidTagTypeEntries(), (std::vector<std::string>{"GEN2", "ISO-B"}));
  EXPECT_EQ(RfidRetryEntries().size(), 11u);
  EXPECT_EQ(RfidRetryEntries().back(), "10");
  EXPECT_EQ(RfidLabelEntries(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

// The name becomes part of the GoogleTest test name, so it may hold only letters, digits and
// underscores.
struct SetCase {
  const char* name;
  RfidConfigValues values;
  const char* text;
};

RfidConfigValues Defaults() {
  RfidConfigValues v;
  ApplyRfidDefaults(v);
  return v;
}
// Works on its own copy, so a change made for one case cannot reach another. The plain function
// pointer means the lambdas passed in cannot capture anything.
RfidConfigValues With(RfidConfigValues v, void (*change)(RfidConfigValues&)) {
  change(v);
  return v;
}

class RfidSetText : public ::testing::TestWithParam<SetCase> {};

TEST_P(RfidSetText, IsBothCommandsInOneText) { EXPECT_EQ(RfidConfigSetText(GetParam().values), GetParam().text); }

// RFS carries tag type, retries, labels and power, in that order. Tag type positions 0 and 1 are
// sent as 5 and 2, and with -1 the field and its comma drop out. Power is sent as position plus
// one, so 8 gives 9 and an unselected -1 gives 0; retries and labels go out as the position
// itself, even -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RfidSetText,
    ::testing::Values(
        SetCase{"Defaults", Defaults(), ">RFS,5,3,2,1\r>RFTP,600\r"},
        SetCase{"IsoB", With(Defaults(), [](RfidConfigValues& v) { v.tagType = 1; }), ">RFS,2,3,2,1\r>RFTP,600\r"},
        SetCase{"NoTagType", With(Defaults(), [](RfidConfigValues& v) { v.tagType = -1; }), ">RFS,3,2,1\r>RFTP,600\r"},
        SetCase{"NothingSelected", RfidConfigValues{}, ">RFS,-1,-1,0\r>RFTP,\r"},
        SetCase{"PowerEntryNineIsPrinterNine", With(Defaults(), [](RfidConfigValues& v) { v.powerPosition = 8; }),
                ">RFS,5,3,2,9\r>RFTP,600\r"},
        SetCase{"PowerThirtyOne", With(Defaults(), [](RfidConfigValues& v) { v.powerPosition = 30; }),
                ">RFS,5,3,2,31\r>RFTP,600\r"},
        SetCase{"EmptyPosition", With(Defaults(), [](RfidConfigValues& v) { v.transponderPosition.clear(); }),
                ">RFS,5,3,2,1\r>RFTP,\r"},
        SetCase{"PositionAsTyped", With(Defaults(), [](RfidConfigValues& v) { v.transponderPosition = " 12a "; }),
                ">RFS,5,3,2,1\r>RFTP, 12a \r"},
        // A position reply that carried a line end and a command of its own
        // into the edit box: the Set stays two commands.
        SetCase{"PositionWithoutControlBytes",
                With(Defaults(), [](RfidConfigValues& v) { v.transponderPosition = "600\r\n>RFVR\t\x7f"; }),
                ">RFS,5,3,2,1\r>RFTP,600>RFVR\r"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(RfidInfoQuery, IsSevenBytesEndingInCr) {
  // The seven bytes are five for ">RFI,", one digit and the CR, so the size holds only while the
  // query numbers stay below 10.
  for (int n = 1; n <= RFID_INFO_QUERY_COUNT; ++n) {
    const std::string q = RfidInfoQuery(n);
    EXPECT_EQ(q, ">RFI," + std::to_string(n) + "\r");
    EXPECT_EQ(q.size(), 7u);
  }
}

struct PowerCase {
  const char* reply;
  int position;  // -1 and beyond the list: no entry selected
};
class RfidPowerReply : public ::testing::TestWithParam<PowerCase> {};

TEST_P(RfidPowerReply, GivesTheEntryPosition) {
  RfidConfigValues v;
  ApplyRfidInfoReply(2, GetParam().reply, v);
  EXPECT_EQ(v.powerPosition, GetParam().position);
}

// The position is the leading number minus one, the reverse of what the Set text does. Text
// without a number counts as 0 and so gives -1, "  +5x" gives 4, and 32 gives 31, which is past
// the last position of 30 and is not clamped.
INSTANTIATE_TEST_SUITE_P(Replies, RfidPowerReply,
                         ::testing::Values(PowerCase{"1\r\n", 0}, PowerCase{"8\r\n", 7}, PowerCase{"9\r\n", 8},
                                           PowerCase{"31\r\n", 30}, PowerCase{"0\r\n", -1}, PowerCase{"32\r\n", 31},
                                           PowerCase{"", -1}, PowerCase{"high", -1}, PowerCase{"  +5x", 4}));

// A starting choice is needed because an unrecognised reply must leave it alone: "EPC" keeps 1. A
// lone "I" is enough for ISO-B, but "GEN" is too short for GEN2, and a leading space prevents the
// match.
struct TagCase {
  const char* reply;
  int before;
  int after;
};
class RfidTagTypeReply : public ::testing::TestWithParam<TagCase> {};

TEST_P(RfidTagTypeReply, SelectsGen2IsoBOrLeavesTheChoice) {
  RfidConfigValues v;
  v.tagType = GetParam().before;
  ApplyRfidInfoReply(1, GetParam().reply, v);
  EXPECT_EQ(v.tagType, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Replies, RfidTagTypeReply,
                         ::testing::Values(TagCase{"GEN2\r\n", -1, 0}, TagCase{"ISO-B\r\n", -1, 1}, TagCase{"I", 0, 1},
                                           TagCase{"GEN", -1, -1}, TagCase{"EPC", 1, 1}, TagCase{"", 0, 0},
                                           TagCase{" GEN2", -1, -1}));

// Trailing blanks and line ends are cut from the transponder position only. Retries and labels
// take the leading number as the position, without the minus one used for power, so "x" selects
// position 0.
TEST(RfidInfoReplies, FillPositionCountsAndCounters) {
  RfidConfigValues v;
  ApplyRfidInfoReply(3, "600 \t\r\n", v);
  ApplyRfidInfoReply(4, "3\r\n", v);
  ApplyRfidInfoReply(5, "x", v);
  ApplyRfidInfoReply(6, "12\r\n", v);
  ApplyRfidInfoReply(7, "", v);
  EXPECT_EQ(v.transponderPosition, "600");
  EXPECT_EQ(v.retryPosition, 3);
  EXPECT_EQ(v.labelPosition, 0);
  EXPECT_EQ(v.validCount, "12\r\n");  // as received
  EXPECT_EQ(v.voidCount, "");
}

TEST(RfidLeadingNumber, ReadsAsStringToIntegerDoes) {
  EXPECT_EQ(LeadingNumber(" \t-12abc"), -12);
  EXPECT_EQ(LeadingNumber("abc"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  // The length is given because a string built from the bare literal would end at the zero byte
  // and never contain the 9.
  EXPECT_EQ(LeadingNumber(std::string("7\0"
                                      "9",
                                      3)),
            7);
  // Too large for an int, so the result stops at the largest 32-bit value instead of wrapping.
  EXPECT_EQ(LeadingNumber("99999999999999999999"), 2147483647);
}

TEST(RfidDefaults, SetTheFiveValuesAndLeaveTheCounters) {
  RfidConfigValues v;
  v.validCount = "5";
  ApplyRfidDefaults(v);
  EXPECT_EQ(v.tagType, 0);
  EXPECT_EQ(v.powerPosition, 0);
  EXPECT_EQ(v.transponderPosition, "600");
  EXPECT_EQ(v.retryPosition, 3);
  EXPECT_EQ(v.labelPosition, 2);
  EXPECT_EQ(v.validCount, "5");
}

}  // namespace
}  // namespace tagwright
