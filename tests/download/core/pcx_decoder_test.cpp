// The PCX decoder against images that other programs wrote (ImageMagick
// for 8 and 24 bits, netpbm for 1 bit and both 4-bit forms), compared
// pixel by pixel with the picture they were made from; and against
// headers and data made to hurt it.
#include "download/core/pcx_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tagwright {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Fixture(const std::string& name) { return std::string(PCX_FIXTURE_DIR) + "/" + name; }

// A binary PPM (P6, maxval 255) as 0xFFRRGGBB pixels.
bool ReadPpm(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels) {
  const Bytes bytes = ReadFile(path);
  std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
  int maxval = 0, consumed = 0;
  if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3 || maxval != 255)
    return false;
  size_t at = static_cast<size_t>(consumed) + 1;
  if (bytes.size() < at + static_cast<size_t>(width * height * 3)) return false;
  pixels.clear();
  for (int i = 0; i < width * height; ++i, at += 3)
    pixels.push_back(0xFF000000u | (uint32_t{bytes[at]} << 16) | (uint32_t{bytes[at + 1]} << 8) | bytes[at + 2]);
  return true;
}

struct FixtureCase {
  const char* name;
  int bitsPerPixel;
  int planes;
  int depth;
};

class PcxFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(PcxFixture, DecodesToThePictureItWasMadeFrom) {
  const FixtureCase& c = GetParam();
  const Bytes file = ReadFile(Fixture(std::string(c.name) + ".pcx"));
  ASSERT_FALSE(file.empty());
  int width = 0, height = 0;
  std::vector<uint32_t> expected;
  ASSERT_TRUE(ReadPpm(Fixture(std::string(c.name) + ".ppm"), width, height, expected));

  const PcxImage image = DecodePcx(file.data(), file.size());
  ASSERT_EQ(image.status, PcxStatus::Ok);
  EXPECT_EQ(image.header.bitsPerPixel, c.bitsPerPixel);
  EXPECT_EQ(image.header.planes, c.planes);
  EXPECT_EQ(image.header.Depth(), c.depth);
  EXPECT_EQ(image.header.width, width);
  EXPECT_EQ(image.header.height, height);
  ASSERT_EQ(image.pixels.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(image.pixels[i], expected[i])
        << "pixel " << i % static_cast<size_t>(width) << "," << i / static_cast<size_t>(width);
}

INSTANTIATE_TEST_SUITE_P(Depths, PcxFixture,
                         ::testing::Values(FixtureCase{"mono_1bit", 1, 1, 1}, FixtureCase{"planar_4bit", 1, 4, 4},
                                           FixtureCase{"packed_4bit", 4, 1, 4}, FixtureCase{"palette_8bit", 8, 1, 8},
                                           FixtureCase{"truecolor_24bit", 8, 3, 24}),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Hostile input ------------------------------------------------------------

Bytes Header(int bits, int planes, int width, int height, int bytesPerLine) {
  Bytes h(128, 0);
  h[0] = 0x0A;
  h[1] = 5;
  h[2] = 1;
  h[3] = static_cast<uint8_t>(bits);
  h[8] = static_cast<uint8_t>((width - 1) & 0xFF);
  h[9] = static_cast<uint8_t>((width - 1) >> 8);
  h[10] = static_cast<uint8_t>((height - 1) & 0xFF);
  h[11] = static_cast<uint8_t>((height - 1) >> 8);
  h[65] = static_cast<uint8_t>(planes);
  h[66] = static_cast<uint8_t>(bytesPerLine & 0xFF);
  h[67] = static_cast<uint8_t>(bytesPerLine >> 8);
  return h;
}

PcxStatus StatusOf(const Bytes& file, const PcxLimits& limits = {}) {
  return DecodePcx(file.data(), file.size(), limits).status;
}

TEST(PcxDecoder, RefusesWhatIsNotAPcxHeader) {
  EXPECT_EQ(StatusOf({}), PcxStatus::NotPcx);
  EXPECT_EQ(StatusOf(Bytes(127, 0x0A)), PcxStatus::NotPcx);
  Bytes text(300, 'A');
  EXPECT_EQ(StatusOf(text), PcxStatus::NotPcx);
  struct Bad {
    int offset;
    uint8_t value;
  };
  for (const Bad& bad :
       {Bad{0, 0x0B}, Bad{1, 1}, Bad{1, 6}, Bad{2, 2}, Bad{3, 3}, Bad{3, 16}, Bad{65, 0}, Bad{65, 5}}) {
    Bytes h = Header(8, 1, 4, 4, 4);
    h[static_cast<size_t>(bad.offset)] = bad.value;
    h.resize(h.size() + 64, 0);
    EXPECT_EQ(StatusOf(h), PcxStatus::NotPcx) << bad.offset << "=" << int{bad.value};
  }
  // Lines too short for the row; a maximum below the minimum.
  Bytes shortLine = Header(8, 1, 10, 1, 9);
  EXPECT_EQ(StatusOf(shortLine), PcxStatus::NotPcx);
  Bytes reversed = Header(8, 1, 4, 4, 4);
  reversed[4] = 9;  // xMin beyond xMax
  EXPECT_EQ(StatusOf(reversed), PcxStatus::NotPcx);
  // Two bits in three planes is no form of the format.
  EXPECT_EQ(StatusOf(Header(2, 3, 4, 4, 4)), PcxStatus::NotPcx);
}

TEST(PcxDecoder, HugeDimensionsAreRefusedBeforeAnythingIsAllocated) {
  // 65535 x 65535 pixels, announced by a 128-byte file.
  EXPECT_EQ(StatusOf(Header(8, 3, 65535, 65535, 65535)), PcxStatus::TooLarge);
  EXPECT_EQ(StatusOf(Header(8, 1, 40000, 1, 40000)), PcxStatus::TooLarge);
  PcxLimits small;
  small.maxPixels = 100;
  EXPECT_EQ(StatusOf(Header(8, 1, 11, 10, 12), small), PcxStatus::TooLarge);
  // Lines padded far beyond the row: decoding them would cost far more than
  // the pixels.
  EXPECT_EQ(StatusOf(Header(1, 4, 1, 32768, 65535)), PcxStatus::TooLarge);
  const PcxImage image = DecodePcx(Header(8, 3, 65535, 65535, 65535).data(), 128);
  EXPECT_EQ(image.header.width, 65535);
  EXPECT_TRUE(image.pixels.empty());
}

TEST(PcxDecoder, TruncatedDataIsReported) {
  Bytes file = Header(8, 3, 4, 4, 4);
  EXPECT_EQ(StatusOf(file), PcxStatus::Truncated);
  file.push_back(0xC5);  // a run whose value byte is missing
  EXPECT_EQ(StatusOf(file), PcxStatus::Truncated);
  file.back() = 0xFF;  // a run of 63 bytes covers the 48 the image needs
  file.push_back(0x11);
  EXPECT_EQ(StatusOf(file), PcxStatus::Ok);
  Bytes almost = Header(8, 3, 4, 4, 4);
  almost.insert(almost.end(), 47, 0x01);
  EXPECT_EQ(StatusOf(almost), PcxStatus::Truncated);
  almost.push_back(0x01);
  EXPECT_EQ(StatusOf(almost), PcxStatus::Ok);
}

TEST(PcxDecoder, EveryCutOfARealFileEndsInAVerdict) {
  const Bytes file = ReadFile(Fixture("palette_8bit.pcx"));
  ASSERT_GT(file.size(), 128u);
  for (size_t cut = 0; cut < file.size(); ++cut) {
    const PcxImage image = DecodePcx(file.data(), cut);
    if (image.status == PcxStatus::Ok) {
      EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.header.width * image.header.height));
    }
  }
}

TEST(PcxDecoder, EightBitWithoutItsPaletteShowsGreys) {
  Bytes file = Header(8, 1, 2, 1, 2);
  file.push_back(0x00);
  file.push_back(0x80);
  const PcxImage image = DecodePcx(file.data(), file.size());
  ASSERT_EQ(image.status, PcxStatus::Ok);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF808080u}));
}

// The palette of an 8-bit image: at 769 bytes from the end, or, when bytes
// follow it, right behind the scan lines; grey only when neither holds one.
TEST(PcxDecoder, EightBitPaletteIsFoundWhenBytesFollowIt) {
  Bytes palette = {0x0C};
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {static_cast<uint8_t>(i), 0x11, 0x22});
  const Bytes trailers[] = {{}, {0x1A}, Bytes(100, 0x00), Bytes(2000, 0xFF)};
  for (const Bytes& trailer : trailers) {
    SCOPED_TRACE(trailer.size());
    for (const bool coded : {false, true}) {
      Bytes file = Header(8, 1, 2, 1, 2);
      file[2] = coded ? 1 : 0;
      if (coded) {
        file.insert(file.end(), {0xC1, 0x05, 0xC1, 0xC7});  // runs of one: 5 and 0xC7
      } else {
        file.insert(file.end(), {0x05, 0x07});
      }
      file.insert(file.end(), palette.begin(), palette.end());
      file.insert(file.end(), trailer.begin(), trailer.end());
      const PcxImage image = DecodePcx(file.data(), file.size());
      ASSERT_EQ(image.status, PcxStatus::Ok);
      EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFF051122u, coded ? 0xFFC71122u : 0xFF071122u}));
    }
  }
}

// Every file in the seed corpus of the fuzz target decodes to a verdict; the
// fuzz target itself (tests/fuzz/pcx_decoder_fuzz.cpp) runs only where libFuzzer is.
TEST(PcxDecoder, SeedCorpusReplays) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PCX_CORPUS_DIR)) {
    const Bytes file = ReadFile(entry.path().string());
    const PcxImage image = DecodePcx(file.data(), file.size());
    if (image.status == PcxStatus::Ok) {
      EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.header.width) * image.header.height);
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tagwright
