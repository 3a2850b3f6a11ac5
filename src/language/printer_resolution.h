#pragma once
// The printer's resolution, which every conversion between lengths and
// printer dots assumes: 8 dots per millimetre (203.2 dots per inch).

namespace tagwright {

inline constexpr int DOTS_PER_MM = 8;

}  // namespace tagwright
