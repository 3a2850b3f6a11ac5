// The renderer: every symbol the builders make decodes to its data, the
// drawn fields stand where their commands put them, a few whole labels
// match their reference images, and no text crashes it.
#include "preview/label_renderer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <random>
#include <string>

#include "tester/core/barcode_commands.h"
#include "tester/core/label_commands.h"

namespace tagwright {
namespace {

// The box around every dot darker than mid-grey.
QRect Inked(const QImage& image) {
  // A default QRect is null, and uniting it with the first dark dot gives just that dot. An image
  // with no dark dot therefore returns a null box, which several tests check with isNull.
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    // One byte is read per dot, so the image must be 8-bit greyscale, as the rendered labels are.
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x)
      if (row[x] < 128) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// For commands that must give exactly one label and no problem. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value; with no label a null image goes back
// and the caller carries on. The first problem is read just for the failure message, so an empty
// list is never touched.
QImage RenderOne(const std::string& commands) {
  LabelRendering r = RenderLabelCommands(commands);
  EXPECT_TRUE(r.problems.empty()) << r.problems.front().line << ": " << r.problems.front().text;
  EXPECT_EQ(r.labels.size(), 1u);
  return r.labels.empty() ? QImage() : r.labels[0].image;
}

// What ZXingReader reads in the image (its "Text:" line), or the reason.
std::string Decode(const QImage& image, const char* format) {
  // The directory and the picture in it are deleted when this function returns, by which time the
  // reader has finished or been given up.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("label.png"));
  if (!image.save(file)) return "(not saved)";
  QProcess reader;
  reader.start(QStringLiteral("ZXingReader"), {QStringLiteral("-format"), QString::fromLatin1(format), file});
  // This is also false when the program could not be started, so a missing reader shows up as a
  // text that differs from the expected one, not as a crash.
  if (!reader.waitForFinished(30000)) return "(ZXingReader did not finish)";
  const QString out = QString::fromUtf8(reader.readAllStandardOutput());
  // The first matching line wins. Five characters are cut for "Text:", then the blanks and all
  // double quotes go, so a line reading Text: "CODE39" gives CODE39. Data that holds double quotes
  // itself would lose them.
  for (const QString& line : out.split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("Text:"))) return line.mid(5).trimmed().remove(QLatin1Char('"')).toStdString();
  return "(nothing read) " + out.toStdString();
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The format is handed to the reader, which then looks for that symbology alone.
struct SymbolCase {
  const char* name;
  std::string command;
  const char* format;
  std::string expected;
};

class SymbolsDecode : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolsDecode, ToTheirData) {
  const QImage image = RenderOne("SW812\r\nSL1218,24,G\r\n" + GetParam().command + "\r\nP1\r\n");
  EXPECT_EQ(Decode(image, GetParam().format), GetParam().expected);
}

// Position, height and bar widths stay at the defaults of Barcode1DValues, so these cases also
// show that a symbol with the default sizes can be read.
std::string OneD(int symbology, const std::string& data) {
  Barcode1DValues v;
  v.barcode = symbology;
  v.data = data;
  return BuildBarcode1DCommand(v);
}

std::string TwoD(int symbology, const std::string& data) {
  Barcode2DValues v;
  v.symbology = symbology;
  v.data = data;
  v.x = v.y = 300;
  // The mode is an index into a list that depends on the symbology: 1 stands for Model 2 of a QR
  // Code, while 3 stands for Mode 4 of a MaxiCode. That is why it is set separately for each.
  if (symbology == QR_CODE) {
    v.mode = 1;  // Model 2
    v.barHeight = 6;
  }
  if (symbology == MAXICODE) v.mode = 3;  // Mode 4: the data as it is
  return BuildBarcode2DCommand(v);
}

// A MaxiCode as the builder makes it in the mode of this list index, with
// that mode's own sample.
std::string MaxiCodeDefault(int modeIndex) {
  // The symbology is not set here, so this relies on MaxiCode being the default of
  // Barcode2DValues.
  Barcode2DValues v;
  v.mode = modeIndex;
  v.data = MaxiCodeSample(modeIndex);
  v.x = v.y = 300;
  return BuildBarcode2DCommand(v);
}

// The structured carrier message reads back as postcode (with its
// extension), country, class and the rest, between group separators.
std::string Carrier(const std::string& rest) {
  // The literals are split after each separator because a hex escape takes in every hex digit that
  // follows: written together, \x1d840 would be read as one escape.
  return "068107317\x1d"
         "840\x1d"
         "999\x1d" +
         rest;
}

// The expected text differs from the data where the symbology changes it. Check digits are added,
// as in 9638507 to 96385074 for EAN-8 and 01234567890 to 012345678905 for UPC-A. The Codabar start
// and stop letters A and B are not reported, and the brackets around 01 are not part of the
// encoded data.
INSTANTIATE_TEST_SUITE_P(
    Table, SymbolsDecode,
    ::testing::Values(SymbolCase{"Code39", OneD(0, "CODE39"), "Code39", "CODE39"},
                      SymbolCase{"Code128", OneD(1, "Label-128"), "Code128", "Label-128"},
                      SymbolCase{"I2of5", OneD(2, "12345678"), "ITF", "12345678"},
                      SymbolCase{"Codabar", OneD(3, "A123456B"), "Codabar", "123456"},
                      SymbolCase{"Code93", OneD(4, "CODE93"), "Code93", "CODE93"},
                      SymbolCase{"UpcA", OneD(5, "01234567890"), "UPCA", "012345678905"},
                      SymbolCase{"UpcE", OneD(6, "0123456"), "UPCE", "01234565"},
                      SymbolCase{"Ean13", OneD(7, "590123412345"), "EAN13", "5901234123457"},
                      SymbolCase{"Ean8", OneD(8, "9638507"), "EAN8", "96385074"},
                      SymbolCase{"UccEan128", OneD(9, "[01]09501101530008"), "Code128", "0109501101530008"},
                      SymbolCase{"QrCode", TwoD(QR_CODE, QR_SAMPLE_DATA), "QRCode", QR_SAMPLE_DATA},
                      SymbolCase{"Pdf417", TwoD(PDF417, PDF417_SAMPLE_DATA), "PDF417", PDF417_SAMPLE_DATA},
                      SymbolCase{"MaxiCode", TwoD(MAXICODE, MaxiCodeSample(3)), "MaxiCode", MaxiCodeSample(3)},
                      SymbolCase{"MaxiCodeMode0Default", MaxiCodeDefault(0), "MaxiCode",
                                 Carrier("THIS IS A TEST OF MODE 0 STRUCTURED CARRIER MESSAGE ENCODING. THIS IS AN "
                                         "84 CHAR MSG")},
                      SymbolCase{"MaxiCodeMode2Default", MaxiCodeDefault(1), "MaxiCode",
                                 Carrier("THIS IS A TEST OF VARNELO LABEL PRINTER LX5018.MODE 2 ENCODING.THIS IS AN "
                                         "84 CHAR.")},
                      SymbolCase{"MaxiCodeMode4Default", MaxiCodeDefault(3), "MaxiCode", MaxiCodeSample(3)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tagwright

namespace tagwright {
namespace {

// What a symbol cannot carry is said in words: the library's own message
// and error number stay out of the preview.
TEST(SymbolProblems, SayInWordsWhatCannotBeDrawn) {
  // The lengths in the messages count the whole data: 8000 sevens and one x make 8001 characters.
  // For EAN-13 just the start of the message is fixed, not the reason after it.
  struct Case {
    const char* name;
    std::string command;
    const char* says;
  } cases[] = {
      {"long MaxiCode", TwoD(MAXICODE, std::string(200, 'A')),
       "MaxiCode cannot encode the data: the data (200 characters) is more than the symbol holds"},
      {"long QR Code", TwoD(QR_CODE, std::string(8000, '7') + "x"),
       "QR Code cannot encode the data: the data (8001 characters) is more than the symbol holds"},
      {"letters in EAN-13", OneD(7, "ABCDEFGHIJKL"), "cannot encode the data: "},
  };
  for (const Case& c : cases) {
    const LabelRendering r = RenderLabelCommands("SW812\r\nSL1218,24,G\r\n" + c.command + "\r\nP1\r\n");
    ASSERT_EQ(r.problems.size(), 1u) << c.name;
    EXPECT_NE(r.problems[0].text.find(c.says), std::string::npos) << c.name << ": " << r.problems[0].text;
    EXPECT_EQ(r.problems[0].text.find("Error "), std::string::npos) << r.problems[0].text;
    // Leaving out the first letter catches the word in either case in front of an error number
    // that begins with 5.
    EXPECT_EQ(r.problems[0].text.find("rror 5"), std::string::npos) << r.problems[0].text;
  }
}

// ---- Where things are drawn ----------------------------------------------

TEST(RenderedGeometry, BlocksFillFromTheirStartToTheirEndAndMarginsShiftThem) {
  // The end point is not part of the block: from 10 to 110 is 100 dots wide and from 20 to 70 is
  // 50 high. In the next check the margins move the start to 10 + 16 = 26 and 20 + 24 = 44. The
  // commands here end in a bare CR, so that has to count as a line end too.
  EXPECT_EQ(Inked(RenderOne("SW400\rSL300\rBD10,20,110,70,O\rP1\r")), QRect(10, 20, 100, 50));
  EXPECT_EQ(Inked(RenderOne("SW400\rSL300\rSM16,24\rBD10,20,110,70,O\rP1\r")), QRect(26, 44, 100, 50));
  // A box outline of thickness 4, its inside left white.
  const QImage box = RenderOne("SW400\rSL300\rBD10,20,110,70,B,4\rP1\r");
  EXPECT_EQ(Inked(box), QRect(10, 20, 100, 50));
  // The point (60, 45) is the middle of the box, while (12, 45) lies in its left side, which
  // covers x 10 to 13 at a thickness of 4.
  EXPECT_EQ(qGray(box.pixel(60, 45)), 255);
  EXPECT_EQ(qGray(box.pixel(12, 45)), 0);
  // Invert over a fill gives white where they overlap.
  const QImage inverted = RenderOne("SW400\rSL300\rBD10,10,110,110,O\rBD60,10,160,110,E\rP1\r");
  // The blocks cover x 10 to 109 and 60 to 159, so they overlap from 60 to 109. The three samples
  // are taken in the overlap at 80, in the second block alone at 130 and in the first alone at 30.
  EXPECT_EQ(qGray(inverted.pixel(80, 50)), 255);
  EXPECT_EQ(qGray(inverted.pixel(130, 50)), 0);
  EXPECT_EQ(qGray(inverted.pixel(30, 50)), 0);
  // Clear takes away what was drawn.
  EXPECT_TRUE(Inked(RenderOne("SW400\rSL300\rBD10,10,110,110,O\rBD0,0,200,200,D\rP1\r")).isNull());
}

TEST(RenderedGeometry, BitmapTextStaysInItsCellsInEveryRotation) {
  // Font 3 is 17 by 26 dots; with H x2, V x1 and 4 dots between, "ABC" is
  // 3 * 34 + 2 * 4 = 110 dots long and 26 high.
  struct Case {
    int rotation;
    // The text turns clockwise about its start point (200, 200) in quarter turns. Unturned it runs
    // right from there, at 1 down with its cells to the left, at 2 left with its cells above, and
    // at 3 up.
    QRect cells;
  } cases[] = {{0, QRect(200, 200, 110, 26)},
               {1, QRect(200 - 26, 200, 26, 110)},
               {2, QRect(200 - 110, 200 - 26, 110, 26)},
               {3, QRect(200, 200 - 110, 26, 110)}};
  for (const Case& c : cases) {
    const QImage image = RenderOne("SW500\rSL500\rT200,200,3,2,1,4," + std::to_string(c.rotation) + ",N,N,'ABC'\rP1\r");
    const QRect inked = Inked(image);
    EXPECT_TRUE(c.cells.adjusted(-1, -1, 1, 1).contains(inked)) << c.rotation;
    // The glyphs fill most of their cells.
    const bool across = c.rotation % 2 == 0;
    // The containment check allows one dot of slack on each side. This one asks for more than 90
    // of the 110 dots along the text, so a drawing that is too small or lost in part does not
    // pass.
    EXPECT_GT(across ? inked.width() : inked.height(), 90) << c.rotation;
  }
}

TEST(RenderedGeometry, ReversedTextIsABlackBoxOfItsCells) {
  // Two characters of font 0 fill 16 by 13 dots, so a cell is 8 by 13. The box is exact here,
  // unlike in the rotation test, because reversing inks the cells themselves and not just the
  // glyphs.
  const QImage image = RenderOne("SW400\rSL300\rT50,60,0,1,1,0,0,R,N,'XY'\rP1\r");
  EXPECT_EQ(Inked(image), QRect(50, 60, 16, 13));
}

TEST(RenderedGeometry, VectorTextIsJustifiedAroundItsPosition) {
  // The same word is drawn three times at x 400 with just the justification changed, so the
  // position of the ink shows which part of the text is tied to that point.
  auto inked = [](char justification) {
    return Inked(
        RenderOne(std::string("SW800\rSL300\rV400,100,U,40,40,0,N,N,N,0,") + justification + ",0,'Label'\rP1\r"));
  };
  const QRect left = inked('L'), centre = inked('C'), right = inked('R');
  EXPECT_NEAR(left.left(), 400, 4);
  EXPECT_NEAR(right.right(), 400, 6);  // the last glyph's side bearing
  EXPECT_NEAR(centre.center().x(), 400, 4);
  // The text hangs down from y 100: at a size of 40 its ink has to stay between 100 and 140.
  EXPECT_GE(left.top(), 100);
  EXPECT_LE(left.bottom(), 140);
}

TEST(RenderedGeometry, LinearBarcodesStartAtTheirPositionWithTheirHeight) {
  Barcode1DValues v;
  v.barcode = 1;
  v.hri = 0;
  v.height = 80;
  v.narrow = 3;
  // No position is set, so the corner (100, 100) comes from the defaults of Barcode1DValues. A
  // width that divides by 3, the narrow bar, shows that every bar and space is a whole number of
  // narrow bars.
  const QRect inked = Inked(RenderOne("SW812\rSL400\r" + BuildBarcode1DCommand(v) + "\rP1\r"));
  EXPECT_EQ(inked.topLeft(), QPoint(100, 100));
  EXPECT_EQ(inked.height(), 80);
  EXPECT_EQ(inked.width() % 3, 0);
}

TEST(RenderedGeometry, QrModulesAreTheBarSizeInDots) {
  Barcode2DValues v;
  v.symbology = QR_CODE;
  v.mode = 1;
  v.barHeight = 5;
  v.data = "A";
  // At 5 dots a module the 21 modules give 21 * 5 = 105 dots. The symbol starts exactly at its
  // position, with no blank margin pushing it in.
  const QRect inked = Inked(RenderOne("SW400\rSL400\r" + BuildBarcode2DCommand(v) + "\rP1\r"));
  // Version 1: 21 modules.
  EXPECT_EQ(inked, QRect(100, 100, 105, 105));
}

TEST(Rendering, OneImagePerPrintedLabelAndTheRestShownUnprinted) {
  // The length of 100 carries over to the second label, which changes the width alone and so comes
  // out at 300 by 100. Its block has no print command after it, so it is shown but not marked as
  // printed.
  const LabelRendering r = RenderLabelCommands("SW200\rSL100\rBD0,0,10,10,O\rP3,2\rSW300\rBD0,0,5,5,O\r");
  ASSERT_EQ(r.labels.size(), 2u);
  EXPECT_EQ(r.labels[0].image.size(), QSize(200, 100));
  EXPECT_EQ(r.labels[0].copies, 3);
  EXPECT_EQ(r.labels[0].sets, 2);
  EXPECT_TRUE(r.labels[0].printed);
  EXPECT_EQ(r.labels[1].image.size(), QSize(300, 100));
  EXPECT_FALSE(r.labels[1].printed);
}

TEST(Rendering, DataASymbologyCannotTakeIsListedNotDrawn) {
  const LabelRendering r = RenderLabelCommands("SW400\rSL300\rB1100,100,7,2,7,100,0,1,'ABC'\rP1\r");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].line, 3);
  EXPECT_NE(r.problems[0].text.find("EAN13"), std::string::npos) << r.problems[0].text;
  // The label is still returned, blank, so a field that fails does not take its label away with
  // it.
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_TRUE(Inked(r.labels[0].image).isNull());
}

TEST(Rendering, LabelsBeyondTheDotBudgetAreListed) {
  // Each label has 3000 * 8000 = 24 million dots. Two make 48 million and are drawn; a third would
  // bring the total to 72 million, which is over the budget.
  std::string text = "SW3000\rSL8000\r";
  for (int i = 0; i < 4; ++i) text += "BD0,0,1,1,O\rP1\r";
  const LabelRendering r = RenderLabelCommands(text);
  EXPECT_EQ(r.labels.size(), 2u);
  ASSERT_FALSE(r.problems.empty());
  EXPECT_NE(r.problems.back().text.find("million dots"), std::string::npos);
}

// ---- Reference images -------------------------------------------------------

// Compares with a reference image in tests/preview/golden; a missing one is
// written (to look at and commit) and fails the test.
void ExpectLooksLike(const QImage& image, const char* name) {
  const QString path = QStringLiteral(TAGWRIGHT_GOLDEN_DIR "/%1.png").arg(QLatin1String(name));
  QImage golden(path);
  // The image is also null when the file exists but cannot be read, and it is then written anew.
  // FAIL returns from this function, so nothing below runs without a reference.
  if (golden.isNull()) {
    image.save(path);
    FAIL() << "no reference image; wrote " << path.toStdString();
  }
  // A PNG may load in another format, while the loop reads one byte per dot, so the reference is
  // brought to the format of the rendered image.
  golden = golden.convertToFormat(QImage::Format_Grayscale8);
  // This has to stop the function: with different sizes the loop would read past the end of the
  // reference's rows.
  ASSERT_EQ(golden.size(), image.size());
  long differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((golden.constScanLine(y)[x] < 128) != (image.constScanLine(y)[x] < 128)) ++differing;
  // Glyph outlines may move a dot with another font build; the layout may not.
  EXPECT_LE(differing, image.width() * image.height() / 200) << name;
}

TEST(Rendering, MatchesReferenceImages) {
  ExpectLooksLike(RenderOne("SW480\rSL320\rSM8,8\rT20,20,3,1,1,0,0,N,N,'Tagwright 1.4.6'\r"
                            "V20,80,U,40,40,1,B,N,N,0,L,0,'Vector text'\rBD10,150,460,300,B,6\r"
                            "BD30,170,200,280,O\rP1\r"),
                  "text-and-box");
  ExpectLooksLike(RenderOne("SW320\rSL320\rT160,40,4,1,1,0,1,N,N,'ROTATED'\rT150,280,2,2,2,0,3,N,B,'UP'\rP1\r"),
                  "rotated-text");
  ExpectLooksLike(
      RenderOne("SW400\rSL200\rT20,30,4,1,1,2,0,R,N,'REVERSE'\rV20,110,U,50,50,0,N,R,I,0,L,0,'Field'\rP1\r"),
      "reversed-field");
}

// ---- Hostile texts ------------------------------------------------------------

TEST(Rendering, RandomAndTruncatedTextsRenderOrReportNeverCrash) {
  // The seed holds drawing commands of several kinds, an escaped quote and a named image, so that
  // cuts and random edits reach many parts of the parser.
  const std::string seed =
      "SW400\r\nSL300,24,G\r\nSM8,8\r\nT20,20,3,1,1,0,0,N,N,'it\\'s'\r\n"
      "V20,80,U,35,35,1,N,N,N,0,L,0,'v'\r\nB1100,100,1,2,7,50,0,1,'128'\r\n"
      "B2100,100,Q,2,M,4,0,'q'\r\nBD10,10,50,50,B,3\r\nIR5,5,'img'\r\nP1,1\r\n";
  // Every beginning of the seed is rendered, from the empty text to the whole. Nothing is
  // compared; the calls just have to return.
  for (size_t n = 0; n <= seed.size(); ++n) RenderLabelCommands(seed.substr(0, n));
  // The fixed seed gives the same sequence on every run, so a text that fails can be produced
  // again.
  std::mt19937 random(20261222);
  // Most of these characters mean something in a command: digits, separators, quotes, line ends
  // and command letters. The last two are bytes outside ASCII.
  const std::string alphabet = "0123456789,'\\\r\nSWLMTVBDIRPQOE-+ \x80\xff";
  for (int round = 0; round < 300; ++round) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // The position may be one past the end, where insert is allowed but erase and overwrite are
      // not, hence their guards. The + 1 also keeps the divisor from being 0 once a text is empty.
      const size_t at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text.insert(at, 1, c); break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = c;
          break;
      }
    }
    const LabelRendering r = RenderLabelCommands(text);
    // However broken the text, each label that is returned has to come with an image.
    for (const RenderedLabel& label : r.labels) EXPECT_FALSE(label.image.isNull());
  }
}

}  // namespace
}  // namespace tagwright

namespace tagwright {
namespace {

// The preview reads text in the printer's code page: the same characters
// in two code pages' bytes draw the same picture.
TEST(RenderedCodePages, TheSameWordInTwoCodePagesDrawsTheSameGlyphs) {
  const struct {
    const char* page;
    std::string text;
  } cases[] = {
      {"PC437", "M\x81ller"},
      {"WPC1252", "M\xFCller"},
      {"PC866", "\x8C\xAE\xE1\xAA\xA2\xA0"},
      {"WPC1251", "\xCC\xEE\xF1\xEA\xE2\xE0"},
  };
  // A new renderer for every call keeps a label drawn in one code page from being reused for
  // another. The page must be a name that FindTextCodePage knows, since its result is dereferenced
  // directly.
  auto draw = [](const char* page, const std::string& text, bool vector) {
    LabelRenderer renderer;
    renderer.SetCodePage(*FindTextCodePage(page));
    const std::string command = vector ? "V20,20,U,35,35,1,N,N,N,0,L,0,'" : "T20,20,3,1,1,0,0,N,N,'";
    LabelRendering r = renderer.Render(command + text + "'\r\nP1\r\n");
    EXPECT_TRUE(r.problems.empty()) << page;
    return r.labels.empty() ? QImage() : r.labels[0].image;
  };
  for (bool vector : {false, true}) {
    // Entries 0 and 1 are one word in two code pages, and so are entries 2 and 3. Each pair is
    // drawn both as bitmap text and as vector text.
    EXPECT_EQ(draw(cases[0].page, cases[0].text, vector), draw(cases[1].page, cases[1].text, vector));
    EXPECT_EQ(draw(cases[2].page, cases[2].text, vector), draw(cases[3].page, cases[3].text, vector));
    // The same bytes in the other table are other characters.
    EXPECT_NE(draw(cases[0].page, cases[0].text, vector), draw(cases[1].page, cases[0].text, vector));
  }
}

TEST(RenderedCodePages, AChangeOfCodePageDrawsAKeptLabelAgain) {
  LabelRenderer renderer;
  const std::string commands = "T20,20,3,1,1,0,0,N,N,'M\x81ller'\r\nP1\r\n";
  const QImage western = renderer.Render(commands).labels.at(0).image;
  // The bytes stay the same for the second drawing, so a renderer that compared the commands alone
  // would return the label it had kept. The code page has to count as a change as well.
  renderer.SetCodePage(*FindTextCodePage("PC437"));
  const QImage dos = renderer.Render(commands).labels.at(0).image;
  EXPECT_NE(western, dos);
  LabelRenderer fresh;
  fresh.SetCodePage(*FindTextCodePage("PC437"));
  EXPECT_EQ(dos, fresh.Render(commands).labels.at(0).image);
}

TEST(RenderedCodePages, ACharacterTheCodePageCouldNotWriteIsMarkedAndListed) {
  LabelRenderer renderer;
  renderer.SetCodePage(*FindTextCodePage("PC437"));
  // A zero byte is what the tester's box gives the preview for such a character.
  LabelRendering r = renderer.Render(std::string("P1\r\nT20,20,3,1,1,0,0,N,N,'5") + '\0' + "'\r\nP1\r\n");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].line, 2);
  EXPECT_EQ(r.problems[0].text, "the text holds a character that the code page PC437 - USA cannot write (marked)");
  LabelRenderer plain;
  plain.SetCodePage(*FindTextCodePage("PC437"));
  // The same commands without the zero byte draw a plain 5. The images have to differ, which shows
  // that the mark is really drawn and not just listed.
  EXPECT_NE(r.labels.back().image, plain.Render("P1\r\nT20,20,3,1,1,0,0,N,N,'5'\r\nP1\r\n").labels.back().image);
}

}  // namespace
}  // namespace tagwright
