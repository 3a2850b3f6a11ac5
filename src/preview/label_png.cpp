#include "preview/label_png.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace tagwright {

namespace {

void PutBigEndian(QByteArray& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

// One chunk: length, type, data, and the CRC of type and data.
void PutChunk(QByteArray& out, const char type[4], const unsigned char* data, size_t size) {
  PutBigEndian(out, static_cast<uint32_t>(size));
  const qsizetype typeAt = out.size();
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + typeAt), static_cast<uInt>(size + 4));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

void PutBigEndian(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

// Eight grey dots to eight bits, the first dot in the highest bit: a dot
// is white (1) when its high bit is set.
inline unsigned char PackEight(const uchar* dots) {
  uint64_t v;
  std::memcpy(&v, dots, 8);
  v = (v >> 7) & 0x0101010101010101ULL;  // each byte 0 or 1; the first dot is the lowest byte
  return static_cast<unsigned char>((v * 0x8040201008040201ULL) >> 56);
}

}  // namespace

QByteArray EncodeLabelPng(const QImage& source, int dotsPerMetre) {
  const QImage grey =
      source.format() == QImage::Format_Grayscale8 ? source : source.convertToFormat(QImage::Format_Grayscale8);
  const int width = grey.width(), height = grey.height();
  if (width <= 0 || height <= 0) return {};
  const size_t rowBytes = 1 + (static_cast<size_t>(width) + 7) / 8;  // the filter byte, then the bits
  std::vector<unsigned char> raw(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uchar* dots = grey.constScanLine(y);
    unsigned char* row = raw.data() + rowBytes * static_cast<size_t>(y);
    row[0] = 0;  // no filter
    int x = 0;
    for (; x + 8 <= width; x += 8) row[1 + x / 8] = PackEight(dots + x);
    if (x < width) {
      unsigned char last = 0;
      for (int k = 0; x + k < width; ++k) last |= static_cast<unsigned char>((dots[x + k] >> 7) << (7 - k));
      row[1 + x / 8] = last;
    }
  }

  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<unsigned char> packed(deflateBound(&z, static_cast<uLong>(raw.size())));
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int rc = deflate(&z, Z_FINISH);
  const size_t packedSize = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return {};

  QByteArray out;
  out.reserve(static_cast<qsizetype>(packedSize + 128));
  out.append("\x89PNG\r\n\x1a\n", 8);
  unsigned char header[13];
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header + 4, static_cast<uint32_t>(height));
  header[8] = 1;   // one bit a dot
  header[9] = 0;   // grey
  header[10] = 0;  // deflate
  header[11] = 0;  // the standard filters
  header[12] = 0;  // not interlaced
  PutChunk(out, "IHDR", header, sizeof header);
  unsigned char physical[9];
  PutBigEndian(physical, static_cast<uint32_t>(dotsPerMetre));
  PutBigEndian(physical + 4, static_cast<uint32_t>(dotsPerMetre));
  physical[8] = 1;  // the unit is the metre
  PutChunk(out, "pHYs", physical, sizeof physical);
  PutChunk(out, "IDAT", packed.data(), packedSize);
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace tagwright
