// Reading a command text into labels: the label settings that carry over,
// the items each command places, and every line that cannot be placed
// listed with its number.
#include "preview/core/label_program.h"

#include <gtest/gtest.h>

#include <string>

#include "tester/core/barcode_commands.h"
#include "tester/core/label_commands.h"

namespace tagwright {
namespace {

// Feeds command texts to ReadLabelProgram and checks the labels, items and problems it gives back.
// Some texts come from the tester's own command builders, which holds builders and reader to the
// same format; the others are written out, often with a lone CR as line end. An item's data is a
// variant, so std::get checks its kind as well, throwing if it is another. Line numbers count from
// 1 and are compared throughout, because they tie items, prints and problems to their place in the
// text.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST(LabelProgram, BuilderDefaultsMakeOneLabelOfTheirItems) {
  const std::string text = Lines({"SW640", "SL800,24,G", "SM16,24", BuildBitmapTextCommand({}),
                                  BuildVectorTextCommand({}), BuildBarcode1DCommand({}), BuildBarcode2DCommand({}),
                                  BuildBlockDrawCommand({}), "IR100,100,'logo'", BuildCopiesCommand(2, 3)});
  const LabelProgram p = ReadLabelProgram(text);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(p.problems.empty()) << p.problems.front().line << ": " << p.problems.front().text;
  ASSERT_EQ(p.labels.size(), 1u);
  const LabelPage& page = p.labels[0];
  EXPECT_EQ(page.width, 640);
  EXPECT_EQ(page.length, 800);
  EXPECT_EQ(page.marginX, 16);
  EXPECT_EQ(page.marginY, 24);
  EXPECT_TRUE(page.printed);
  EXPECT_EQ(page.copies, 2);
  EXPECT_EQ(page.sets, 3);
  EXPECT_EQ(page.printLine, 10);
  ASSERT_EQ(page.items.size(), 6u);
  const auto& t = std::get<BitmapTextItem>(page.items[0].data);
  EXPECT_EQ(t.x, 20);
  EXPECT_EQ(t.font, 3);
  EXPECT_EQ(t.text, "VARNELO Label Printer");
  const auto& v = std::get<VectorTextItem>(page.items[1].data);
  EXPECT_EQ(v.justification, 'L');
  EXPECT_EQ(v.height, 35);
  const auto& b1 = std::get<Barcode1DItem>(page.items[2].data);
  EXPECT_EQ(b1.height, 100);
  EXPECT_EQ(b1.quietZone, -1);
  EXPECT_EQ(b1.data, "123456789");
  const auto& b2 = std::get<Barcode2DItem>(page.items[3].data);
  EXPECT_EQ(b2.symbology, 'M');
  const auto& bd = std::get<BlockItem>(page.items[4].data);
  EXPECT_EQ(bd.endX, 800);
  EXPECT_EQ(std::get<ImageRecallItem>(page.items[5].data).name, "logo");
  EXPECT_EQ(page.items[5].line, 9);
}

TEST(LabelProgram, SizeCarriesOverItemsDoNotAndTheUnprintedRestIsKept) {
  // The width is set once, before the first print, and still holds for the second label, while the
  // length is never set and takes the default. The last block has no print command after it and
  // becomes the third label.
  const LabelProgram p = ReadLabelProgram("SW400\rT1,1,0,1,1,0,0,N,N,'a'\rP1\rBD0,0,10,10,O\rP1\rBD0,0,5,5,O\r");
  ASSERT_EQ(p.labels.size(), 3u);
  EXPECT_EQ(p.labels[1].width, 400);
  EXPECT_EQ(p.labels[1].items.size(), 1u);
  EXPECT_EQ(p.labels[1].length, PREVIEW_DEFAULT_LENGTH);
  EXPECT_FALSE(p.labels[2].printed);
  EXPECT_EQ(p.labels[2].items.size(), 1u);
  // What no print command printed carries no counts of the one before.
  EXPECT_EQ(p.labels[2].copies, 0);
  EXPECT_EQ(p.labels[2].printLine, 0);
  // A text with no label command makes no label at all.
  EXPECT_TRUE(ReadLabelProgram("SS3\r\nSD20\r\nSOT\r\n^MBR1,2\r\n").labels.empty());
}

TEST(LabelProgram, QuotedTextsKeepTheirLineEndsAndEscapes) {
  Barcode2DValues qr;
  qr.symbology = QR_CODE;
  qr.data = DataFromEditText("first\nsecond");
  const LabelProgram p =
      ReadLabelProgram(Lines({BuildBarcode2DCommand(qr), "T1,1,0,1,1,0,0,N,N,'it\\'s \\\\ ok'", "XX"}));
  ASSERT_EQ(p.labels.size(), 1u);
  ASSERT_EQ(p.labels[0].items.size(), 2u);
  EXPECT_EQ(std::get<Barcode2DItem>(p.labels[0].items[0].data).data, "first\r\nsecond");
  EXPECT_EQ(std::get<BitmapTextItem>(p.labels[0].items[1].data).text, "it's \\ ok");
  // The data's own line end counts: the bad command stands on line 4.
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0].line, 4);
}

// One text and the first problem expected from it. The name becomes part of the test's name, so it
// must be unique and hold only letters and digits.
struct BadLine {
  const char* name;
  std::string text;
  int line;
  const char* words;  // part of the problem's text
};

class LabelProgramBadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(LabelProgramBadLines, AreListedWithTheirLineAndLeftOut) {
  const LabelProgram p = ReadLabelProgram(GetParam().text);
  ASSERT_FALSE(p.problems.empty());
  EXPECT_EQ(p.problems[0].line, GetParam().line);
  EXPECT_NE(p.problems[0].text.find(GetParam().words), std::string::npos) << p.problems[0].text;
  // A bad line may still leave a label behind, but no item in it. The loop also passes when there
  // are no labels.
  for (const LabelPage& page : p.labels) EXPECT_TRUE(page.items.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, LabelProgramBadLines,
                         ::testing::Values(BadLine{"Unknown", "SW400\r\nQQ1,2\r\n", 2, "no label command"},
                                           BadLine{"FontNotInTheTable", "T1,1,9,1,1,0,0,N,N,'a'\r", 1, "font"},
                                           BadLine{"RotationOutOfRange", "T1,1,3,1,1,0,4,N,N,'a'\r", 1, "rotation"},
                                           BadLine{"LetterForNumber", "\r\n\r\nBDx,0,1,1,O\r\n", 3, "start X"},
                                           BadLine{"MissingField", "B1100,100,0,2\r", 1, "wide"},
                                           BadLine{"NoClosingQuote", "T1,1,3,1,1,0,0,N,N,'never closed\r\n", 1,
                                                   "closing quote"},
                                           BadLine{"HugeLabel", "SW999999\rBD0,0,1,1,Z\r", 1, "width"},
                                           BadLine{"BlockType", "BD0,0,1,1,Z\r", 1, "type"}),
                         [](const auto& info) { return info.param.name; });

TEST(LabelProgram, AnUnclosedQuoteEndsItsLineAndTheRestIsReadAsLines) {
  const LabelProgram p = ReadLabelProgram("T1,1,3,1,1,0,0,N,N,'open\r\nBD0,0,1,1,O\r\nP1\r\n");
  ASSERT_EQ(p.labels.size(), 1u);
  ASSERT_EQ(p.labels[0].items.size(), 1u);
  EXPECT_EQ(p.labels[0].items[0].line, 2);
}

TEST(LabelProgram, ManyPrintsStopAtTheLabelLimit) {
  std::string text;
  for (int i = 0; i < PREVIEW_MAX_LABELS + 5; ++i) text += "BD0,0,1,1,O\rP1\r";
  const LabelProgram p = ReadLabelProgram(text);
  EXPECT_EQ(p.labels.size(), static_cast<size_t>(PREVIEW_MAX_LABELS));
  // Said once, at the first print beyond the limit.
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0].line, 2 * PREVIEW_MAX_LABELS + 2);
}

TEST(LabelProgram, ApostrophesStayInTheirTextAndTakeNoLinesWithThem) {
  // The builders write the text as typed: an apostrophe inside it is text,
  // and only a 2D barcode's data runs over line ends.
  const LabelProgram p = ReadLabelProgram(
      "T1,1,3,1,1,0,0,N,N,'Bob's shop'\r\nV1,1,U,35,35,1,N,N,N,0,L,0,'it's'\r\n"
      "B2100,100,Q,2,M,4,0,'Ann's\r\nlist'\r\nT1,1,3,1,1,0,0,N,N,'unclosed\r\nBD0,0,1,1,O\r\n");
  ASSERT_EQ(p.labels.size(), 1u);
  const auto& items = p.labels[0].items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(std::get<BitmapTextItem>(items[0].data).text, "Bob's shop");
  EXPECT_EQ(std::get<VectorTextItem>(items[1].data).text, "it's");
  // The apostrophe in Ann's has more text after it and does not close the data; the one after list
  // does.
  EXPECT_EQ(std::get<Barcode2DItem>(items[2].data).data, "Ann's\r\nlist");
  EXPECT_EQ(items[3].line, 6);
  ASSERT_EQ(p.problems.size(), 1u);
  EXPECT_EQ(p.problems[0].line, 5);
  EXPECT_NE(p.problems[0].text.find("closing quote"), std::string::npos);
}

TEST(LabelProgram, LabelsOfTheSameLinesAreKnownAlikeWhereverTheyStand) {
  const LabelProgram p = ReadLabelProgram("SW400\rBD0,0,1,1,O\rP1\r\r\rBD0,0,1,1,O\rP1\rBD0,0,1,2,O\rP1\r");
  ASSERT_EQ(p.labels.size(), 3u);
  // The two blank lines move the second label down and SW400 stands only before the first, yet
  // both compare equal: neither position nor the width command counts. The third differs only in
  // its block's last coordinate, 2 for 1, and that is enough.
  EXPECT_EQ(p.labels[0].itemLines, p.labels[1].itemLines);
  EXPECT_NE(p.labels[1].itemLines, p.labels[2].itemLines);
}

}  // namespace
}  // namespace tagwright
