/*
 * Builds the preview's size and depth texts with integer arithmetic, so no rounding enters the
 * millimetres.
 */
#include "download/core/preview_text.h"

#include "language/printer_resolution.h"

namespace tagwright {

std::string MillimetresText(int dots) {
  static_assert(1000 % DOTS_PER_MM == 0, "a dot is a whole number of micrometres");
  const long long micrometres = static_cast<long long>(dots) * (1000 / DOTS_PER_MM);
  std::string text = std::to_string(micrometres / 1000);
  long long fraction = micrometres % 1000;
  if (fraction != 0) {
    // Adding 1000 before cutting the first digit keeps three places: 13 dots are 1625 micrometres,
    // so 625 becomes "1625" and then "625". Four dots leave "500", trimmed to "5" for "0.5". The
    // trimming ends because fraction is not 0.
    std::string digits = std::to_string(1000 + fraction).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

std::string SizeInDotsText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " dots";
}

std::string SizeInMillimetresText(int width, int height) {
  return MillimetresText(width) + " x " + MillimetresText(height) + " mm";
}

std::string DepthText(int bitsPerPixel) {
  return std::to_string(bitsPerPixel) + (bitsPerPixel == 1 ? " bit per pixel" : " bits per pixel");
}

}  // namespace tagwright
