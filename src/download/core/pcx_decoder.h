#pragma once
// A small PCX decoder for the downloader's preview: the 128-byte header and
// the run-length coded scan lines of 1, 2 and 4 bits in one plane, 1 bit in
// two to four planes (the 16-colour header palette), 8 bits with the
// 256-colour palette at the end of the file, and 8 bits in three or four
// planes (true colour). It reads its input in bounded pieces; the image is
// limited in size, and anything that is not such an image is refused
// without reading past what the header allows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tagwright {

struct PcxHeader {
  int version = 0;
  int encoding = 0;      // 1 run-length coded, 0 plain
  int bitsPerPixel = 0;  // per plane
  int planes = 0;
  int bytesPerLine = 0;  // per plane
  int width = 0;
  int height = 0;
  int Depth() const { return bitsPerPixel * planes; }  // bits per pixel in all
};

enum class PcxStatus {
  Ok,
  NotPcx,     // not a PCX header, or a form this decoder does not know
  TooLarge,   // a valid header for an image beyond the preview's limits
  Truncated,  // the scan lines end before the image does
};

struct PcxImage {
  PcxStatus status = PcxStatus::NotPcx;
  PcxHeader header;              // set from TooLarge on
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB, row by row; only when Ok
};

// Random access to the file's bytes.
class PcxSource {
 public:
  virtual ~PcxSource() = default;
  virtual int64_t Size() = 0;
  // Up to count bytes from offset; fewer at the end, -1 on failure.
  virtual int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) = 0;
};

struct PcxLimits {
  int64_t maxPixels = int64_t{8} * 1024 * 1024;  // 32 MB of pixels at most
  int maxSide = 32768;
};

// The header fields when the 128 bytes are a header this decoder reads.
bool ParsePcxHeader(const uint8_t* bytes, size_t size, PcxHeader& header);

PcxImage DecodePcx(PcxSource& source, const PcxLimits& limits = {});
PcxImage DecodePcx(const uint8_t* data, size_t size, const PcxLimits& limits = {});

}  // namespace tagwright
