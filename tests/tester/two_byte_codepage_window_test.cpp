// The two-byte code page window: tables, block checks and the labels sent.
#include "tester/two_byte_codepage_window.h"

#include <QCheckBox>
#include <QRadioButton>

#include "barcode_window_fixture.h"

namespace tagwright {
namespace {

// Taking ints lets a byte such as 0xB0 stand in a braced list without a narrowing error; the cast
// keeps its low eight bits. Appending one char at a time also keeps zero bytes.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Each test gets a fresh window, so it starts from KS5601 with blocks A1 to F7 unless it chooses
// otherwise.
class CodepageWindowTest : public WindowTest {
 protected:
  TwoByteCodepageWindow window{port, nullptr};
  // Puts raw text in the two fields. The blocks are judged when Print Characters is pressed, so a
  // test may type bad values here.
  void Blocks(const QString& start, const QString& end) {
    Type(window, "Start Block", start);
    Type(window, "End Block", end);
  }
};

TEST_F(CodepageWindowTest, OpensOnKs5601WithBitmapFontD) {
  EXPECT_EQ(window.windowTitle(), "2 Byte Codepage");
  EXPECT_EQ(Items(window, "Code Table"), (QStringList{"KS5601", "GB2312", "BIG5", "JIS"}));
  EXPECT_EQ(TextOf(window, "Start Block"), "A1");
  EXPECT_EQ(TextOf(window, "End Block"), "F7");
  EXPECT_EQ(TextOf(window, "Block Area"), "A1 to F7");
  EXPECT_EQ(Items(window, "Bitmap Font Name"), (QStringList{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(TextOf(window, "Bitmap Font Name"), "d");
  EXPECT_EQ(TextOf(window, "Vector Font Width"), "35");
  EXPECT_TRUE(Find<QRadioButton>(window, "Bitmap Font")->isChecked());
  EXPECT_FALSE(Enabled(window, "Vector Font Width"));
  EXPECT_FALSE(Enabled(window, "Vector Font Height"));
  EXPECT_FALSE(Find<QCheckBox>(window, "Print all block character code")->isChecked());
}

// A table brings its own area, blocks and bitmap fonts, while the vector size belongs to the user:
// the typed 50 outlives the change to JIS. JIS has two areas, and End Block takes the end of the
// first, EE. Going back to KS5601 selects d again, not the first font in its list.
TEST_F(CodepageWindowTest, ATableChangeSetsItsAreaBlocksAndFonts) {
  Type(window, "Vector Font Width", "50");
  Choose(window, "Code Table", "JIS");
  EXPECT_EQ(TextOf(window, "Block Area"), "81 to EE, FA to FC");
  EXPECT_EQ(TextOf(window, "Start Block"), "81");
  EXPECT_EQ(TextOf(window, "End Block"), "EE");
  EXPECT_EQ(Items(window, "Bitmap Font Name"), (QStringList{"j"}));
  EXPECT_EQ(TextOf(window, "Vector Font Width"), "50");
  Choose(window, "Code Table", "BIG5");
  EXPECT_EQ(TextOf(window, "End Block"), "E8");
  EXPECT_EQ(Items(window, "Bitmap Font Name"), (QStringList{"n"}));
  Choose(window, "Code Table", "KS5601");
  EXPECT_EQ(TextOf(window, "Bitmap Font Name"), "d");
}

// Both ends count, so B0 to B1 is two labels, and the lower case b0 is taken as B0. Within a label
// the lead byte stays and the second byte runs from A1 to FE.
TEST_F(CodepageWindowTest, PrintsOneLabelPerLeadByte) {
  Blocks("b0", "B1");
  Press(window, "Print Characters");
  const auto writes = device->Writes();
  ASSERT_EQ(writes.size(), 2u);
  const std::string prefix = "T20,20,d,1,1,0,0,N,N,'";
  EXPECT_EQ(writes[0].substr(0, prefix.size() + 4), prefix + Bytes({0xB0, 0xA1, 0xB0, 0xA2}));
  // Seven bytes from the end: the last character B0 FE, the closing quote, a carriage return, then
  // P1 and its carriage return.
  EXPECT_EQ(writes[0].substr(writes[0].size() - 7), Bytes({0xB0, 0xFE, 0x27, 0x0D, 0x50, 0x31, 0x0D}));
  EXPECT_EQ(writes[1].substr(prefix.size(), 2), Bytes({0xB1, 0xA1}));
  EXPECT_TRUE(services.messages.messages.empty());
}

struct BadBlock {
  const char* start;
  const char* end;
  const char* message;
};

class CodepageBadBlockTest : public CodepageWindowTest, public ::testing::WithParamInterface<BadBlock> {};

// One message for two typed fields shows that the check stops at the first bad block. The rejected
// text stays in the field for the user to correct.
TEST_P(CodepageBadBlockTest, RefusesWithTheMessageAndPrintsNothing) {
  Blocks(GetParam().start, GetParam().end);
  Press(window, "Print Characters");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, GetParam().message);
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
  EXPECT_EQ(device->CountOf(test::DeviceEvent::Write), 0);
  EXPECT_EQ(TextOf(window, "Start Block"), GetParam().start);
}

// A block must be exactly two hex digits: B is too short, B10 too long, and G is no hex digit. The
// last case needs a good start block, or the message would be about the start instead.
INSTANTIATE_TEST_SUITE_P(Blocks, CodepageBadBlockTest,
                         ::testing::Values(BadBlock{"B", "B1", "StartBlock value is wrong!!"},
                                           BadBlock{"B10", "B1", "StartBlock value is wrong!!"},
                                           BadBlock{"BG", "B1", "StartBlock value is wrong!!"},
                                           BadBlock{"B0", "X", "EndBlock value is wrong!!"}));

// B1 and A1 are both valid, so no message is due; the run from B1 up to A1 simply has no steps.
TEST_F(CodepageWindowTest, AnEmptyRangePrintsNothingAndSaysNothing) {
  Blocks("B1", "A1");
  Press(window, "Print Characters");
  EXPECT_EQ(device->CountOf(test::DeviceEvent::Write), 0);
  EXPECT_TRUE(services.messages.messages.empty());
}

// Printing all runs straight from 81 to FC, across the gap between the two JIS areas: 0xFC - 0x81
// + 1 = 124 labels. That is why End Block can show EE while the labels go on past it.
TEST_F(CodepageWindowTest, PrintAllOnJisSends124LabelsAndLocksTheBlocks) {
  Choose(window, "Code Table", "JIS");
  // Unusable blocks go in first, so that the values seen below can only come from ticking the box.
  Blocks("zz", "");
  Press(window, "Print all block character code");
  EXPECT_EQ(TextOf(window, "Start Block"), "81");
  EXPECT_EQ(TextOf(window, "End Block"), "EE");
  EXPECT_FALSE(Enabled(window, "Start Block"));
  EXPECT_FALSE(Enabled(window, "End Block"));
  Press(window, "Print Characters");
  const auto writes = device->Writes();
  ASSERT_EQ(writes.size(), 124u);
  const std::string prefix = "T20,20,j,1,1,0,0,N,N,'";
  for (size_t i = 0; i < writes.size(); ++i) {
    // A row holds 192 two-byte characters, second bytes 3F to FE, followed by five bytes: quote,
    // carriage return, P1, carriage return.
    ASSERT_EQ(writes[i].size(), prefix.size() + 2 * 192 + 5) << i;
    EXPECT_EQ(writes[i].substr(prefix.size(), 2), Bytes({static_cast<int>(0x81 + i), 0x3F})) << i;
  }
  // The second press clears the box: the fields open again but keep the values that ticking it put
  // there.
  Press(window, "Print all block character code");
  EXPECT_TRUE(Enabled(window, "Start Block"));
  EXPECT_EQ(TextOf(window, "Start Block"), "81");
}

// Width 100 and height 8 must reach the V command unchanged. Equal blocks A1 and A1 give one
// label, and BIG5 second bytes run from 40 to FE, which makes 191 characters.
TEST_F(CodepageWindowTest, VectorFontRowsCarryTheSizeAsTyped) {
  Press(window, "Vector Font");
  EXPECT_FALSE(Enabled(window, "Bitmap Font Name"));
  EXPECT_TRUE(Enabled(window, "Vector Font Width"));
  Choose(window, "Code Table", "BIG5");
  Type(window, "Vector Font Width", "100");
  Type(window, "Vector Font Height", "8");
  Blocks("A1", "A1");
  Press(window, "Print Characters");
  const auto writes = device->Writes();
  ASSERT_EQ(writes.size(), 1u);
  const std::string prefix = "V20,20,B,100,8,1,N,N,N,0,L,0,'";
  EXPECT_EQ(writes[0].substr(0, prefix.size() + 2), prefix + Bytes({0xA1, 0x40}));
  EXPECT_EQ(writes[0].size(), prefix.size() + 2 * 191 + 5);
  Press(window, "Bitmap Font");
  EXPECT_TRUE(Enabled(window, "Bitmap Font Name"));
  EXPECT_FALSE(Enabled(window, "Vector Font Height"));
}

// An arrow key checks the other radio button without a mouse press, so the enabling of the fields
// has to follow the choice itself, however it was made.
TEST_F(CodepageWindowTest, TheArrowKeysChooseTheFontTypeToo) {
  window.show();
  QApplication::setActiveWindow(&window);
  auto* bitmap = Find<QRadioButton>(window, "Bitmap Font");
  bitmap->setFocus();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(bitmap, &right);
  ASSERT_TRUE(Find<QRadioButton>(window, "Vector Font")->isChecked());
  EXPECT_TRUE(Enabled(window, "Vector Font Width"));
  EXPECT_FALSE(Enabled(window, "Bitmap Font Name"));
}

// The writes counted are one first try plus its retries, all for the first label. A run that went
// on to the next lead byte would add writes, and perhaps a second alert.
TEST_F(CodepageWindowTest, AFailedWriteStopsThePrintingAfterOneAlert) {
  for (int i = 0; i < 40; ++i) device->writeResults.push_back(-1);
  Press(window, "Print all block character code");
  Press(window, "Print Characters");
  EXPECT_EQ(device->CountOf(test::DeviceEvent::Write), 1 + PrinterPort::WRITE_RETRIES);
  EXPECT_EQ(printer.alerts.entries.size(), 1u);
}

}  // namespace
}  // namespace tagwright
