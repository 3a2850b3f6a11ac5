// libFuzzer target of the PCX decoder: any bytes must end in a verdict,
// within the decoder's limits, without a fault.
#include <cstddef>
#include <cstdint>

#include "download/core/pcx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tagwright::PcxLimits limits;
  limits.maxPixels = 1 << 20;  // keeps each run short
  const tagwright::PcxImage image = tagwright::DecodePcx(data, size, limits);
  if (image.status == tagwright::PcxStatus::Ok &&
      image.pixels.size() != static_cast<size_t>(image.header.width) * static_cast<size_t>(image.header.height))
    __builtin_trap();
  return 0;
}
