// Fuzz target: the PCX decoder of the downloader's preview. Any bytes must
// end in a verdict, within the decoder's limits, without a fault:
//  - bytes that are no header this decoder reads are refused as not PCX;
//  - a decoded image has one opaque pixel per width x height, within the
//    limits it was given;
//  - only a decoded image carries pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "download/core/pcx_decoder.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tagwright;
  PcxLimits limits;
  limits.maxPixels = 1 << 20;  // keeps each run short
  const PcxImage image = DecodePcx(data, size, limits);
  const std::string what = "status " + std::to_string(static_cast<int>(image.status)) + ", " +
                           std::to_string(image.header.width) + " x " + std::to_string(image.header.height);
  PcxHeader header;
  if (!ParsePcxHeader(data, size, header)) FUZZ_CHECK(image.status == PcxStatus::NotPcx, what);
  if (image.status != PcxStatus::Ok) {
    FUZZ_CHECK(image.pixels.empty(), what);
    return 0;
  }
  const int64_t pixels = int64_t{image.header.width} * image.header.height;
  FUZZ_CHECK(image.header.width > 0 && image.header.height > 0, what);
  FUZZ_CHECK(image.header.width <= limits.maxSide && image.header.height <= limits.maxSide, what);
  FUZZ_CHECK(pixels <= limits.maxPixels, what);
  FUZZ_CHECK(static_cast<int64_t>(image.pixels.size()) == pixels, what);
  for (uint32_t p : image.pixels) FUZZ_CHECK((p >> 24) == 0xFF, what);
  return 0;
}
