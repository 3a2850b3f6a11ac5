/*
 * Converts lengths by a single factor looked up for each pair of units and kept in double
 * precision. The float and the whole-dot results use the same factors. Whole dots are truncated
 * straight from the double product, because rounding to float first could move a value across a
 * whole dot.
 */
#include "tester/core/units.h"

#include <cmath>
#include <limits>

namespace tagwright {

std::string UnitName(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Mm: return "mm";
    case LengthUnit::Dots: return "dots";
    case LengthUnit::Inch: break;
  }
  return "inch";
}

LengthUnit UnitFromIndex(int index) {
  if (index == 1) return LengthUnit::Mm;
  if (index == 2) return LengthUnit::Dots;
  return LengthUnit::Inch;
}

namespace {

double Factor(LengthUnit from, LengthUnit to) {
  if (from == to) return 1.0;
  switch (to) {
    // Dots reach inches through millimetres: 0.125 * 0.03937008 = 0.00492126.
    case LengthUnit::Inch: return from == LengthUnit::Mm ? INCH_PER_MM : MM_PER_DOT * INCH_PER_MM;
    case LengthUnit::Mm: return from == LengthUnit::Inch ? MM_PER_INCH : MM_PER_DOT;
    case LengthUnit::Dots: return from == LengthUnit::Inch ? MM_PER_INCH * DOTS_PER_MM : DOTS_PER_MM;
  }
  return 1.0;
}

}  // namespace

float ConvertLength(float value, LengthUnit from, LengthUnit to) {
  if (from == to) return value;
  return static_cast<float>(static_cast<double>(value) * Factor(from, to));
}

int TruncateToInt(double value) {
  // NaN must be caught first: it fails both range comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

int ToDots(float value, LengthUnit unit) {
  // 4 inches give 4 * 25.4 * 8 = 812.8, so 812 dots.
  return TruncateToInt(static_cast<double>(value) * Factor(unit, LengthUnit::Dots));
}

}  // namespace tagwright
