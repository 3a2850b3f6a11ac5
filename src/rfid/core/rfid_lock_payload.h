#pragma once
// The 20 lock flags of a tag's Lock command payload and their text form.
#include <array>
#include <cstdint>
#include <string>

namespace tagwright {

// The lock grid: two rows ("Mask", "Action"), five columns (kill password,
// access password, EPC, TID and user memory), two boxes per column: the
// lock bit on the left, the permalock bit on the right. Read row by row,
// columns left to right, left box first, the flags are the payload's bits
// 19 down to 0.
struct RfidLockPayload {
  static constexpr int ROWS = 2;
  static constexpr int COLUMNS = 5;
  static constexpr int BOXES = 2;
  static constexpr int FLAG_COUNT = ROWS * COLUMNS * BOXES;

  enum Row { MASK = 0, ACTION = 1 };
  enum Column { KILL_PASSWORD = 0, ACCESS_PASSWORD = 1, EPC_MEMORY = 2, TID_MEMORY = 3, USER_MEMORY = 4 };
  enum Box { LOCK = 0, PERMALOCK = 1 };

  std::array<bool, FLAG_COUNT> flags{};

  static constexpr int FlagIndex(int row, int column, int box) { return (row * COLUMNS + column) * BOXES + box; }
  bool& At(int row, int column, int box) { return flags[static_cast<size_t>(FlagIndex(row, column, box))]; }

  // The 20-bit value, flag 0 as bit 19.
  uint32_t Bits() const;
  // The value shifted left by 4 into three bytes, most significant first,
  // each as two upper-case hexadecimal digits, joined by ",": "08,02,00".
  std::string Text() const;
};

}  // namespace tagwright
