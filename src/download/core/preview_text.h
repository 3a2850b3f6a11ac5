#pragma once
// The texts of the PCX downloader's preview: an image's size in printer
// dots and in millimetres at the printer's resolution, and its depth.
#include <string>

namespace tagwright {

// Dots as millimetres, exact (a dot is 0.125 mm): 13 gives "1.625", 16 "2".
std::string MillimetresText(int dots);
// "13 x 7 dots"
std::string SizeInDotsText(int width, int height);
// "1.625 x 0.875 mm"
std::string SizeInMillimetresText(int width, int height);
// "24 bits per pixel"; "1 bit per pixel"
std::string DepthText(int bitsPerPixel);

inline constexpr const char* NOT_PCX_TEXT = "Not a PCX image";
inline constexpr const char* TOO_LARGE_TEXT = "Too large to preview";
inline constexpr const char* TRUNCATED_TEXT = "The image data ends early";

}  // namespace tagwright
