/*
 * Checks how the lock choices become the three hex bytes of the payload text. At picks a flag by
 * row, column and box, FlagIndex fixes where it stands among the 20 flags, Bits packs them into
 * one number and Text prints that number. The tests cover whole examples, each flag alone and the
 * index order, so a failure shows whether the position or the packing changed.
 */
#include "rfid/core/rfid_lock_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagwright {
namespace {

using P = RfidLockPayload;

// The arguments of At in their order: row 0 is the mask and 1 the action, columns run from 0 to 4,
// and box 0 is lock and 1 permalock.
struct Box {
  int row, column, box;
};

struct PayloadCase {
  const char* name;
  std::vector<Box> checked;
  const char* text;
};

class LockPayloadText : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(LockPayloadText, IsTheFlagsShiftedIntoThreeHexBytes) {
  P payload;
  for (const Box& b : GetParam().checked) payload.At(b.row, b.column, b.box) = true;
  EXPECT_EQ(payload.Text(), GetParam().text);
}

// For the kill boxes, flags 0, 1, 10 and 11 are bits 19, 18, 9 and 8, which make C0300 and, one
// hex digit further left, C0,30,00. With all 20 flags set the last digit is still 0, because the
// shift leaves the low four bits unused.
INSTANTIATE_TEST_SUITE_P(
    Examples, LockPayloadText,
    ::testing::Values(PayloadCase{"None", {}, "00,00,00"},
                      PayloadCase{"BothKillBoxesOfBothRows",
                                  {{P::MASK, P::KILL_PASSWORD, P::LOCK},
                                   {P::MASK, P::KILL_PASSWORD, P::PERMALOCK},
                                   {P::ACTION, P::KILL_PASSWORD, P::LOCK},
                                   {P::ACTION, P::KILL_PASSWORD, P::PERMALOCK}},
                                  "C0,30,00"},
                      PayloadCase{"LeftEpcBoxOfBothRows",
                                  {{P::MASK, P::EPC_MEMORY, P::LOCK}, {P::ACTION, P::EPC_MEMORY, P::LOCK}},
                                  "08,02,00"},
                      PayloadCase{"BothUserBoxesOfBothRows",
                                  {{P::MASK, P::USER_MEMORY, P::LOCK},
                                   {P::MASK, P::USER_MEMORY, P::PERMALOCK},
                                   {P::ACTION, P::USER_MEMORY, P::LOCK},
                                   {P::ACTION, P::USER_MEMORY, P::PERMALOCK}},
                                  "00,C0,30"},
                      PayloadCase{"All",
                                  {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {0, 2, 0}, {0, 2, 1}, {0, 3, 0},
                                   {0, 3, 1}, {0, 4, 0}, {0, 4, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1},
                                   {1, 2, 0}, {1, 2, 1}, {1, 3, 0}, {1, 3, 1}, {1, 4, 0}, {1, 4, 1}},
                                  "FF,FF,F0"}),
    [](const ::testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

// Each flag alone: flag i is bit 19 - i of the value, which the text carries
// shifted left by 4.
class LockPayloadBit : public ::testing::TestWithParam<int> {};

TEST_P(LockPayloadBit, SingleFlagIsItsBit) {
  const int i = GetParam();
  P payload;
  // Set directly rather than through At, so this test depends on the packing alone and not on
  // FlagIndex.
  payload.flags[static_cast<size_t>(i)] = true;
  EXPECT_EQ(payload.Bits(), 1u << (19 - i));
  // Flag 0 gives 80,00,00 and flag 19 gives 00,00,10.
  const unsigned value = (1u << (19 - i)) << 4;
  char expected[16];
  std::snprintf(expected, sizeof expected, "%02X,%02X,%02X", (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  EXPECT_EQ(payload.Text(), expected);
}

// Range leaves out its end value, so the flags run from 0 to 19.
INSTANTIATE_TEST_SUITE_P(EachFlag, LockPayloadBit, ::testing::Range(0, P::FLAG_COUNT));

// The index is row * 10 + column * 2 + box; the last flag is 10 + 8 + 1 = 19. Reordering the
// constants would change the text that is sent.
TEST(LockPayload, FlagOrderIsRowColumnThenLeftBox) {
  EXPECT_EQ(P::FlagIndex(P::MASK, P::KILL_PASSWORD, P::LOCK), 0);
  EXPECT_EQ(P::FlagIndex(P::MASK, P::KILL_PASSWORD, P::PERMALOCK), 1);
  EXPECT_EQ(P::FlagIndex(P::MASK, P::USER_MEMORY, P::PERMALOCK), 9);
  EXPECT_EQ(P::FlagIndex(P::ACTION, P::KILL_PASSWORD, P::LOCK), 10);
  EXPECT_EQ(P::FlagIndex(P::ACTION, P::USER_MEMORY, P::PERMALOCK), 19);
  // The third byte's first digit: action TID lock, TID permalock, user lock, user permalock.
  P tid;
  // Flag 16 is bit 3, so the value 8 becomes 80 after the shift.
  tid.At(P::ACTION, P::TID_MEMORY, P::LOCK) = true;
  EXPECT_EQ(tid.Text(), "00,00,80");
}

}  // namespace
}  // namespace tagwright
