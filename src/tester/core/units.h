#pragma once
// Lengths in the tester: inches, millimetres and printer dots. Every
// conversion assumes the printer's resolution of DOTS_PER_MM.
#include <string>

#include "language/printer_resolution.h"

namespace tagwright {

inline constexpr double MM_PER_INCH = 25.4;
inline constexpr double INCH_PER_MM = 0.03937008;
inline constexpr double MM_PER_DOT = 1.0 / DOTS_PER_MM;  // 0.125

// Numbered as the unit radio buttons are.
enum class LengthUnit { Inch = 0, Mm = 1, Dots = 2 };

// "inch", "mm" or "dots".
std::string UnitName(LengthUnit unit);
// The unit of a radio index; out-of-range indexes count as inch.
LengthUnit UnitFromIndex(int index);

// value converted between units: the product is formed in double
// precision and the result stored in single precision.
float ConvertLength(float value, LengthUnit from, LengthUnit to);

// A number as commands carry it: truncated toward zero (99.99 gives 99).
// Values beyond the int range are clamped and NaN gives 0, so no input
// can make the conversion undefined.
int TruncateToInt(double value);

// value in unit, as whole printer dots (truncated toward zero).
int ToDots(float value, LengthUnit unit);

}  // namespace tagwright
