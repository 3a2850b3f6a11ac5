// The labels of two-byte code page printing.
#include "tester/core/two_byte_codepage_commands.h"

#include <gtest/gtest.h>

namespace tagwright {
namespace {

// Starts a test from the values the table itself proposes: its block range, its area text and the
// bitmap font at index selectedFont. The tests then overwrite just the fields they are about.
// printAll and fontType keep the struct's defaults, so a test that needs another choice has to set
// them.
TwoByteCodepageValues ForTable(int table) {
  TwoByteCodepageValues v;
  const TwoByteCodeTable& t = TwoByteCodeTableAt(table);
  v.codeTable = table;
  v.startBlock = t.startBlock;
  v.endBlock = t.endBlock;
  v.blockArea = t.blockArea;
  v.bitmapFont = t.bitmapFonts[t.selectedFont];
  return v;
}

// Takes ints because 0xB0 in a braced list of char would be a narrowing error where char is
// signed.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Lower-case b0 and upper-case B1 have to parse alike. The range includes both ends, so B0 to B1
// makes two labels, one for each lead byte.
TEST(CodepageLabels, Ks5601BitmapTwoBlocksInMixedCase) {
  TwoByteCodepageValues v = ForTable(0);
  v.startBlock = "b0";
  v.endBlock = "B1";
  const CodepageLabels labels = BuildCodepageLabels(v);
  ASSERT_EQ(labels.error, CodepageError::None);
  ASSERT_EQ(labels.buffers.size(), 2u);
  const std::string prefix = "T20,20,d,1,1,0,0,N,N,'";
  const std::string& first = labels.buffers[0];
  EXPECT_EQ(first.substr(0, prefix.size() + 4), prefix + Bytes({0xB0, 0xA1, 0xB0, 0xA2}));
  EXPECT_EQ(first.substr(first.size() - 7), Bytes({0xB0, 0xFE, 0x27, 0x0D, 0x50, 0x31, 0x0D}));
  // The trail bytes A1 to FE make 94 pairs, which is 188 bytes; the other 5 are the closing quote,
  // CR, P, 1 and CR.
  EXPECT_EQ(first.size(), prefix.size() + 188 + 5);
  EXPECT_EQ(labels.buffers[1][prefix.size()], static_cast<char>(0xB1));
}

// The number of pairs follows from the trail range: 0x40 to 0xFE gives 0xFE - 0x40 + 1 = 191.
// Checking it as the row's length first keeps the loop's indexes inside the row.
struct RowCase {
  int table;
  size_t pairs;
  int trailFirst, trailLast;
};

class CodepageRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(CodepageRowTest, EveryRowHoldsEveryTrailByteInOrder) {
  const RowCase& c = GetParam();
  TwoByteCodepageValues v = ForTable(c.table);
  // Equal ends leave exactly one label, so the row to look at is buffers[0] whichever table is
  // used.
  v.endBlock = v.startBlock;
  const CodepageLabels labels = BuildCodepageLabels(v);
  ASSERT_EQ(labels.buffers.size(), 1u);
  const std::string prefix = CodepageRowPrefix(v);
  const std::string& row = labels.buffers[0];
  ASSERT_EQ(row.size(), prefix.size() + 2 * c.pairs + 5);
  // Read from the row itself: the loop checks that the lead byte stays the same through the row,
  // not which byte it is.
  const char lead = row[prefix.size()];
  for (size_t i = 0; i < c.pairs; ++i) {
    EXPECT_EQ(row[prefix.size() + 2 * i], lead);
    EXPECT_EQ(static_cast<unsigned char>(row[prefix.size() + 2 * i + 1]), c.trailFirst + i);
  }
  // The sixth byte from the end is the last trail byte, just before the five-byte ending.
  EXPECT_EQ(static_cast<unsigned char>(row[row.size() - 6]), c.trailLast);
  EXPECT_EQ(row.substr(row.size() - 5), "'\rP1\r");
}

INSTANTIATE_TEST_SUITE_P(Tables, CodepageRowTest,
                         testing::Values(RowCase{0, 94, 0xA1, 0xFE}, RowCase{1, 94, 0xA1, 0xFE},
                                         RowCase{2, 191, 0x40, 0xFE}, RowCase{3, 192, 0x3F, 0xFE}));

struct AllCase {
  int table;
  int first, last;
  const char* prefix;
};

class CodepageAllTest : public testing::TestWithParam<AllCase> {};

TEST_P(CodepageAllTest, PrintAllTakesTheTablesRangeWhateverTheEditsHold) {
  const AllCase& c = GetParam();
  TwoByteCodepageValues v = ForTable(c.table);
  v.printAll = true;
  v.startBlock = "zz";  // ignored when printing all
  v.endBlock = "";
  const CodepageLabels labels = BuildCodepageLabels(v);
  // Without printAll a start block that is not hexadecimal gives CodepageError::StartBlock, so
  // None shows that the edit did not count.
  ASSERT_EQ(labels.error, CodepageError::None);
  // Both ends count: A1 to F7 is 87 labels, A1 to E8 is 72.
  ASSERT_EQ(labels.buffers.size(), static_cast<size_t>(c.last - c.first + 1));
  const std::string prefix = c.prefix;
  for (size_t i = 0; i < labels.buffers.size(); ++i) {
    ASSERT_EQ(labels.buffers[i].substr(0, prefix.size()), prefix);
    EXPECT_EQ(static_cast<unsigned char>(labels.buffers[i][prefix.size()]), c.first + i);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, CodepageAllTest,
                         testing::Values(AllCase{0, 0xA1, 0xF7, "T20,20,d,1,1,0,0,N,N,'"},
                                         AllCase{1, 0xA1, 0xF7, "T20,20,m,1,1,0,0,N,N,'"},
                                         AllCase{2, 0xA1, 0xE8, "T20,20,n,1,1,0,0,N,N,'"},
                                         // 124 labels, 81 to FC, the gap EF to F9 included.
                                         AllCase{3, 0x81, 0xFC, "T20,20,j,1,1,0,0,N,N,'"}));

TEST(CodepageLabels, JisAllMakes124LabelsOfTrailBytes3FToFE) {
  TwoByteCodepageValues v = ForTable(3);
  v.printAll = true;
  const CodepageLabels labels = BuildCodepageLabels(v);
  ASSERT_EQ(labels.buffers.size(), 124u);
  const std::string prefix = "T20,20,j,1,1,0,0,N,N,'";
  EXPECT_EQ(labels.buffers.front().substr(prefix.size(), 2), Bytes({0x81, 0x3F}));
  EXPECT_EQ(labels.buffers.back().substr(labels.buffers.back().size() - 7), Bytes({0xFC, 0xFE}) + "'\rP1\r");
}

TEST(CodepageLabels, VectorFontCopiesWidthAndHeightAsTyped) {
  TwoByteCodepageValues v = ForTable(2);
  v.fontType = 1;
  v.vectorWidth = "100";
  v.vectorHeight = "8";
  const CodepageLabels labels = BuildCodepageLabels(v);
  // printAll is not set here, so the 72 labels come from the table's own start and end blocks.
  ASSERT_EQ(labels.buffers.size(), 0xE8u - 0xA1u + 1);
  // The prefix is 30 characters long, so 34 takes in the first two pairs as well.
  EXPECT_EQ(labels.buffers[0].substr(0, 34), "V20,20,B,100,8,1,N,N,N,0,L,0,'" + Bytes({0xA1, 0x40, 0xA1, 0x41}));
  v.codeTable = 0;
  // Not a number, and with a leading space: the text has to reach the command neither trimmed nor
  // parsed.
  v.vectorWidth = " 3x";
  EXPECT_EQ(CodepageRowPrefix(v), "V20,20,K, 3x,8,1,N,N,N,0,L,0,'");
  // The font letter follows the table, K, G, B and J for 0 to 3, while the other fields stay the
  // same.
  v.codeTable = 1;
  EXPECT_EQ(CodepageRowPrefix(v).substr(0, 9), "V20,20,G,");
  v.codeTable = 3;
  EXPECT_EQ(CodepageRowPrefix(v).substr(0, 9), "V20,20,J,");
}

struct BlockCase {
  const char* start;
  const char* end;
  CodepageError error;
  size_t labels;
};

class CodepageBlockTest : public testing::TestWithParam<BlockCase> {};

// The start is judged first, so XX with YY reports the start block. An error leaves no labels at
// all, not a partial list.
TEST_P(CodepageBlockTest, ValidatesStartThenEnd) {
  TwoByteCodepageValues v = ForTable(0);
  v.startBlock = GetParam().start;
  v.endBlock = GetParam().end;
  const CodepageLabels labels = BuildCodepageLabels(v);
  EXPECT_EQ(labels.error, GetParam().error);
  EXPECT_EQ(labels.buffers.size(), GetParam().labels);
}

// A block is exactly two hexadecimal digits in either case; a sign, a space or a third character
// is an error. A start above the end is no error but makes no labels. 00 to FF needs 256 labels,
// so a counter that wraps after FF would not do.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CodepageBlockTest,
    testing::Values(
        BlockCase{"B", "B1", CodepageError::StartBlock, 0}, BlockCase{"B10", "B1", CodepageError::StartBlock, 0},
        BlockCase{"G1", "B1", CodepageError::StartBlock, 0}, BlockCase{"", "B1", CodepageError::StartBlock, 0},
        BlockCase{" A", "B1", CodepageError::StartBlock, 0}, BlockCase{"-1", "B1", CodepageError::StartBlock, 0},
        BlockCase{"XX", "YY", CodepageError::StartBlock, 0}, BlockCase{"A1", "B", CodepageError::EndBlock, 0},
        BlockCase{"A1", "bg", CodepageError::EndBlock, 0}, BlockCase{"A1", "A1 ", CodepageError::EndBlock, 0},
        BlockCase{"B1", "A1", CodepageError::None, 0}, BlockCase{"00", "FF", CodepageError::None, 256},
        BlockCase{"fe", "FF", CodepageError::None, 2}));

TEST(CodepageTables, AreasAndFontLists) {
  const auto& t = TwoByteCodeTables();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_STREQ(t[0].name, "KS5601");
  EXPECT_EQ(t[0].bitmapFonts, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(t[0].bitmapFonts[t[0].selectedFont], "d");
  EXPECT_STREQ(t[2].blockArea, "A1 to E8");
  EXPECT_STREQ(t[3].blockArea, "81 to EE, FA to FC");
  // The proposed range stops before the gap in the area, whereas printing all goes on to FC.
  EXPECT_STREQ(t[3].endBlock, "EE");
  EXPECT_EQ(ParseBlockValue("ff"), 0xFF);
  EXPECT_EQ(ParseBlockValue("0a"), 0x0A);
}

}  // namespace
}  // namespace tagwright
