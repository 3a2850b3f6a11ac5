// The image command texts, the names files give, the size and failure
// texts and the preview's size texts.
#include "download/core/image_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "download/core/preview_text.h"
#include "language/printer_resolution.h"

namespace tagwright {
namespace {

// The bytes are already built when the table is, so the test body only compares. The name becomes
// part of the test's name and must be unique, of letters, digits and underscores.
struct CommandCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

class ImageCommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ImageCommandTable, Bytes) { EXPECT_EQ(GetParam().bytes, GetParam().expected); }

// The positions are strings and go in as typed: " 1" keeps its space and "-x" is not refused. An
// empty file still gets a header, with size 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, ImageCommandTable,
    ::testing::Values(CommandCase{"StoreHeader", ImageStoreHeader(1234, "logo"), "IS1234,'logo'"},
                      CommandCase{"StoreHeaderEmptyFile", ImageStoreHeader(0, "x"), "IS0,'x'"},
                      CommandCase{"StoreTrailer", ImageStoreTrailer("logo"), "\r\rIR100,100,'logo'\rP1\r"},
                      CommandCase{"Recall", ImageRecallCommand("20", "30", "logo"), "IR20,30,'logo'\rP1\r"},
                      CommandCase{"RecallAsTyped", ImageRecallCommand(" 1", "-x", "a b"), "IR 1,-x,'a b'\rP1\r"},
                      CommandCase{"DeleteOne", ImageDeleteCommand("logo"), "ID'logo'II"},
                      CommandCase{"DeleteAll", IMAGE_DELETE_ALL_COMMAND, "ID*II"},
                      CommandCase{"Information", IMAGE_INFORMATION_COMMAND, "II"}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

struct NameCase {
  std::string fileName;
  std::string imageName;
};

class ImageNameTable : public ::testing::TestWithParam<NameCase> {};

// No name generator is given for this table, so its tests are numbered; the file name in the
// failure text tells which row failed.
TEST_P(ImageNameTable, DropsTheLastFourCharacters) {
  EXPECT_EQ(ImageNameFromFileName(GetParam().fileName), GetParam().imageName) << GetParam().fileName;
}

// The cut goes by length and looks for no dot: "logox" leaves "l", and names of four characters or
// fewer leave nothing. Quotes and carriage returns are dropped as well, since either would break
// up the command: "a\rP9\r.pcx" gives "aP9". Bytes above 0x7F stay.
INSTANTIATE_TEST_SUITE_P(Names, ImageNameTable,
                         ::testing::Values(NameCase{"logo.pcx", "logo"}, NameCase{"a.pc", ""}, NameCase{"abc", ""},
                                           NameCase{"", ""}, NameCase{"LOGO2.PCX", "LOGO2"},
                                           NameCase{"my.logo.pcx", "my.logo"}, NameCase{"logo.bmp", "logo"},
                                           NameCase{"logox", "l"},
                                           // Nothing in a file name can end the quoted name or the line.
                                           NameCase{"it's.pcx", "its"}, NameCase{"a'II'b.pcx", "aIIb"},
                                           NameCase{"a\rP9\r.pcx", "aP9"}, NameCase{"caf\xE9.pcx", "caf\xE9"}));

TEST(DownloadTexts, SizeAndFailure) {
  EXPECT_EQ(FileSizeText(1234), "1234 Bytes");
  EXPECT_EQ(FileSizeText(0), "0 Bytes");
  // Differs from the text for an empty file, "0 Bytes", so the two states can be told apart.
  // EXPECT_STREQ compares the characters; EXPECT_EQ on C strings would compare pointers.
  EXPECT_STREQ(NO_FILE_SIZE_TEXT, "0 Byte");
  EXPECT_STREQ(NO_FILE_NAME_TEXT, "None");
  EXPECT_EQ(FileTransferFailureText(8192, 10000), "Binary file download failed: 8192 of 10000 bytes were sent.");
  EXPECT_EQ(PcxDownloadFailureText(0, 5121), "PCX file download failed: 0 of 5121 bytes were sent.");
}

TEST(PreviewTexts, DotsAndMillimetresAtThePrinterResolution) {
  // The texts below rest on this value. One dot is 1/8 mm, so three decimals are always exact: 13
  // dots give 1.625. Trailing zeros are dropped, as 4 dots give 0.5 and 16 give 2.
  EXPECT_EQ(DOTS_PER_MM, 8);
  EXPECT_EQ(MillimetresText(0), "0");
  EXPECT_EQ(MillimetresText(1), "0.125");
  EXPECT_EQ(MillimetresText(4), "0.5");
  EXPECT_EQ(MillimetresText(13), "1.625");
  EXPECT_EQ(MillimetresText(16), "2");
  EXPECT_EQ(MillimetresText(832), "104");
  EXPECT_EQ(MillimetresText(65535), "8191.875");
  EXPECT_EQ(SizeInDotsText(13, 7), "13 x 7 dots");
  EXPECT_EQ(SizeInMillimetresText(13, 7), "1.625 x 0.875 mm");
  // One bit takes the singular, other depths the plural.
  EXPECT_EQ(DepthText(1), "1 bit per pixel");
  EXPECT_EQ(DepthText(24), "24 bits per pixel");
}

}  // namespace
}  // namespace tagwright
