/*
 * Turns a PCX image into rows of 0xFFRRGGBB pixels. DecodePcx reads and checks the header, refuses
 * sizes beyond the limits before it allocates the pixels, then pulls one scan line at a time,
 * planes one after another, out of ScanLineStream and maps each pixel to a colour. The palette of
 * an 8-bit image may turn up only behind the scan lines, so those pixels hold indices first and
 * get their colours in a last pass. DecodePcx takes its input through PcxSource at explicit
 * offsets; MemorySource adapts bytes in memory to that.
 */
#include "download/core/pcx_decoder.h"

#include <algorithm>
#include <array>

namespace tagwright {
namespace {

constexpr int HEADER_SIZE = 128;
constexpr int PALETTE_256_SIZE = 769;  // the marker 0x0C and 256 RGB triples
constexpr uint8_t PALETTE_256_MARKER = 0x0C;

// Low byte first: 0x40 0x01 gives 0x0140, which is 320.
int Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b; }

// Lets through the forms DecodePcx has a branch for. One-bit planes stop at four because the index
// they build, 0 to 15, has to stay within the header's 16 colours.
bool KnownForm(int bits, int planes) {
  if (planes == 1) return bits == 1 || bits == 2 || bits == 4 || bits == 8;
  if (bits == 1) return planes >= 2 && planes <= 4;
  if (bits == 8) return planes == 3 || planes == 4;
  return false;
}

// The scan line bytes, run-length decoded, read from the source in pieces.
class ScanLineStream {
 public:
  ScanLineStream(PcxSource& source, int64_t begin, int64_t end, bool coded)
      : source_(source), position_(begin), end_(end), coded_(coded) {}

  // Fills line completely; false when the data ends first.
  bool Fill(uint8_t* line, size_t size) {
    size_t done = 0;
    while (done < size) {
      if (runLeft_ == 0) {
        int b = Next();
        if (b < 0) return false;
        // With the top two bits set, the low six are a count: 0xC5 0x20 gives five bytes of 0x20.
        // In coded data a value of 0xC0 or more can therefore only come inside a run, such as 0xC1
        // 0xF0. Plain data takes each byte as a run of 1.
        if (coded_ && (b & 0xC0) == 0xC0) {
          const int count = b & 0x3F;
          const int value = Next();
          if (value < 0) return false;
          runLeft_ = count;
          runValue_ = static_cast<uint8_t>(value);
          continue;  // a run of 0 is allowed and gives nothing
        }
        runLeft_ = 1;
        runValue_ = static_cast<uint8_t>(b);
      }
      // A run may go on into the next line.
      const size_t n = std::min<size_t>(static_cast<size_t>(runLeft_), size - done);
      std::fill(line + done, line + done + n, runValue_);
      done += n;
      runLeft_ -= static_cast<int>(n);
    }
    return true;
  }
  // Where the next byte of the data would be read from.
  int64_t Position() const { return position_ - static_cast<int64_t>(held_ - at_); }

 private:
  // Gives -1 for the end of the data and for a failed read alike, so DecodePcx reports both as
  // Truncated.
  int Next() {
    if (at_ == held_) {
      if (position_ >= end_) return -1;
      const int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer_.size()), end_ - position_);
      const int64_t got = source_.ReadAt(position_, buffer_.data(), want);
      if (got <= 0) return -1;
      position_ += got;
      held_ = static_cast<size_t>(got);
      at_ = 0;
    }
    return buffer_[at_++];
  }

  PcxSource& source_;
  // Where the next refill starts, which is ahead of the next byte handed out by held_ - at_. After
  // a refill of 65536 bytes from offset 128 with 1000 of them used, it is 65664 and Position()
  // gives 1128.
  int64_t position_;
  int64_t end_;
  bool coded_;
  std::array<uint8_t, 65536> buffer_{};
  size_t held_ = 0, at_ = 0;
  int runLeft_ = 0;
  uint8_t runValue_ = 0;
};

// Keeps only the pointer, so the bytes must outlive the source.
class MemorySource : public PcxSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t Size() override { return static_cast<int64_t>(size_); }
  int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    // An offset equal to size_ passes and yields 0 bytes, the end. A larger one must be stopped
    // here, as size_ - offset below is unsigned and would wrap.
    if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) > size_) return -1;
    const size_t n = std::min<size_t>(static_cast<size_t>(count), size_ - static_cast<size_t>(offset));
    std::copy(data_ + offset, data_ + offset + n, buffer);
    return static_cast<int64_t>(n);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// ReadAt may give fewer bytes than asked for, so it is called until count are in. A read of 0
// bytes counts as a failure here.
bool ReadExactly(PcxSource& source, int64_t offset, uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const int64_t n = source.ReadAt(offset + done, buffer + done, count - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

bool ParsePcxHeader(const uint8_t* bytes, size_t size, PcxHeader& header) {
  if (size < HEADER_SIZE || bytes[0] != 0x0A) return false;
  // Filled apart from the caller's header, which stays untouched when a check below fails.
  PcxHeader h;
  h.version = bytes[1];
  h.encoding = bytes[2];
  h.bitsPerPixel = bytes[3];
  const int xMin = Word(bytes + 4), yMin = Word(bytes + 6), xMax = Word(bytes + 8), yMax = Word(bytes + 10);
  h.planes = bytes[65];
  h.bytesPerLine = Word(bytes + 66);
  if (h.version != 0 && h.version != 2 && h.version != 3 && h.version != 4 && h.version != 5) return false;
  if (h.encoding != 0 && h.encoding != 1) return false;
  if (!KnownForm(h.bitsPerPixel, h.planes)) return false;
  if (xMax < xMin || yMax < yMin) return false;
  // Both corners belong to the image: 0 to 319 is 320 wide.
  h.width = xMax - xMin + 1;
  h.height = yMax - yMin + 1;
  // Each plane's line must hold the whole row.
  if (int64_t{h.bytesPerLine} * 8 < int64_t{h.width} * h.bitsPerPixel) return false;
  header = h;
  return true;
}

PcxImage DecodePcx(PcxSource& source, const PcxLimits& limits) {
  PcxImage image;
  const int64_t size = source.Size();
  uint8_t headerBytes[HEADER_SIZE];
  if (size < HEADER_SIZE || !ReadExactly(source, 0, headerBytes, HEADER_SIZE)) return image;
  PcxHeader h;
  if (!ParsePcxHeader(headerBytes, HEADER_SIZE, h)) return image;
  image.header = h;
  // Each side can be as much as 65536, so the product needs 64 bits.
  const int64_t pixelCount = int64_t{h.width} * h.height;
  if (h.width > limits.maxSide || h.height > limits.maxSide || pixelCount > limits.maxPixels) {
    image.status = PcxStatus::TooLarge;
    return image;
  }
  // Padding in the lines is allowed, but not so much that decoding them
  // would take far longer than the pixels need.
  const int64_t decodedBytes = int64_t{h.bytesPerLine} * h.planes * h.height;
  // An image 1 pixel wide and 1000 high with 65535 bytes per line passes the checks on sides and
  // pixels, yet has 65535000 bytes to decode; the default limits allow 33816576 here.
  if (decodedBytes > 4 * limits.maxPixels + 4 * 65536) {
    image.status = PcxStatus::TooLarge;
    return image;
  }

  // The colours: the header's 16, or the 256 behind the scan lines.
  std::array<uint32_t, 256> palette{};
  for (int i = 0; i < 16; ++i)
    palette[static_cast<size_t>(i)] = Rgb(headerBytes[16 + 3 * i], headerBytes[17 + 3 * i], headerBytes[18 + 3 * i]);
  int64_t dataEnd = size;
  // The 256 colours of an 8-bit image: 769 bytes from the end, as readers
  // look for them; else right behind the scan lines, when bytes follow the
  // palette; else shades of grey.
  const bool indexed256 = h.planes == 1 && h.bitsPerPixel == 8;
  bool found256 = false;
  // Writes the palette only after the marker has matched, so a failed try leaves it as it was. The
  // range test comes before the read: in a file shorter than 897 bytes the place 769 from the end
  // lies inside the header or before the file.
  auto readPalette = [&](int64_t at) {
    uint8_t tail[PALETTE_256_SIZE];
    if (at < HEADER_SIZE || at > size - PALETTE_256_SIZE || !ReadExactly(source, at, tail, PALETTE_256_SIZE) ||
        tail[0] != PALETTE_256_MARKER)
      return false;
    for (int i = 0; i < 256; ++i)
      palette[static_cast<size_t>(i)] = Rgb(tail[1 + 3 * i], tail[2 + 3 * i], tail[3 + 3 * i]);
    return true;
  };
  if (indexed256) {
    found256 = readPalette(size - PALETTE_256_SIZE);
    // Ends the scan lines before the palette, so that an image with too little data is Truncated
    // instead of showing palette bytes as pixels.
    if (found256) dataEnd = size - PALETTE_256_SIZE;
  } else if (h.planes == 1 && h.bitsPerPixel == 1 && palette[0] == palette[1]) {
    // With two equal colours the picture would be one flat area, so black and white take their
    // place.
    palette[0] = Rgb(0, 0, 0);
    palette[1] = Rgb(255, 255, 255);
  }

  const size_t lineBytes = static_cast<size_t>(h.bytesPerLine) * static_cast<size_t>(h.planes);
  std::vector<uint8_t> line(lineBytes);
  std::vector<uint32_t> pixels(static_cast<size_t>(pixelCount));
  ScanLineStream stream(source, HEADER_SIZE, dataEnd, h.encoding == 1);
  const size_t bpl = static_cast<size_t>(h.bytesPerLine);
  for (int y = 0; y < h.height; ++y) {
    if (!stream.Fill(line.data(), line.size())) {
      image.status = PcxStatus::Truncated;
      return image;
    }
    uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(h.width);
    for (int x = 0; x < h.width; ++x) {
      const size_t ux = static_cast<size_t>(x);
      if (h.bitsPerPixel == 8 && h.planes >= 3) {
        // The planes lie bpl bytes apart in line. A fourth plane is decoded with the line but does
        // not enter the colour.
        row[x] = Rgb(line[ux], line[bpl + ux], line[2 * bpl + ux]);
      } else if (indexed256) {
        row[x] = line[ux];  // the colour follows once the palette is known
      } else if (h.planes == 1) {
        // The leftmost pixel sits in the highest bits of a byte. With 2 bits and x = 5, bit is 10,
        // so byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const size_t bit = ux * static_cast<size_t>(h.bitsPerPixel);
        const int shift = 8 - h.bitsPerPixel - static_cast<int>(bit % 8);
        const int index = (line[bit / 8] >> shift) & ((1 << h.bitsPerPixel) - 1);
        row[x] = palette[static_cast<size_t>(index)];
      } else {
        // Each plane gives one bit of the index, plane 0 the lowest: bits set in planes 0 and 2
        // give colour 5.
        int index = 0;
        for (int p = 0; p < h.planes; ++p)
          index |= ((line[static_cast<size_t>(p) * bpl + ux / 8] >> (7 - ux % 8)) & 1) << p;
        row[x] = palette[static_cast<size_t>(index)];
      }
    }
  }
  if (indexed256) {
    // Must come after the last Fill, since only then does Position() stand just behind the scan
    // lines.
    if (!found256 && !readPalette(stream.Position()))
      for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = Rgb(i, i, i);
    for (uint32_t& pixel : pixels) pixel = palette[pixel & 0xFF];
  }
  // Handed over only now, so a truncated image returns no pixels.
  image.pixels = std::move(pixels);
  image.status = PcxStatus::Ok;
  return image;
}

PcxImage DecodePcx(const uint8_t* data, size_t size, const PcxLimits& limits) {
  MemorySource source(data, size);
  return DecodePcx(source, limits);
}

}  // namespace tagwright
