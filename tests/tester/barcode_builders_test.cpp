// The barcode builders on the offscreen platform: fields, enable rules,
// changes of symbology, and what reappears after an insert.
#include <QCheckBox>
#include <functional>
#include <memory>

#include "barcode_window_fixture.h"
#include "tester/barcode_1d_builder.h"
#include "tester/barcode_2d_builder.h"
#include "tester/bitmap_text_builder.h"
#include "tester/tester_window.h"
#include "tester/vector_text_builder.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

namespace tagwright {
namespace {

// The data a new 2D builder shows, and shows again whenever Maxicode or its Mode 0 comes back by a
// change of symbology. It holds only the text; tests add the quotes of the command.
const std::string MODE0 =
    "999,840,06810,7317,THIS IS A TEST OF MODE 0 STRUCTURED CARRIER MESSAGE ENCODING. THIS IS AN 84 CHAR MSG";
// The command name B2 runs straight into X, so "B2100,100" is B2 at X 100, Y 100. After the type Q
// come the model, the ECC letter, the bar size and the rotation as a list index: Model 2, ECC Q,
// size 3 and 180 degrees give "Q,2,Q,3,2".
const std::string QR_DEFAULT = "B2100,100,Q,1,L,4,0,'ABCDEFGHIJKLMN1234567890'";
// After the type P come max row, max col, ECL, compression, HRI, origin, module width, bar height
// and rotation. ECL 5, Binary and 270 degrees turn "30,5,0,0,1,1,3,10,0" into
// "30,5,5,2,1,1,3,10,3".
const std::string PDF_DEFAULT = "B2100,100,P,30,5,0,0,1,1,3,10,0,'VARNELO Label Printer, This is Test Printing.'";

// A builder on the connected fake printer.
template <class Builder>
class BuilderTest : public WindowTest {
 protected:
  // Base classes are constructed before members, so the fixture's port exists by the time the
  // builder takes it.
  Builder builder{port};
  // Only the first line is looked at; at() throws when the builder has none, which fails the test
  // instead of reading past the end.
  std::string Line() const { return builder.CommandLines().at(0); }
  // What the loop does on "Insert to label": the lines, then the next showing.
  std::string InsertAndReappear() {
    // The order matters: the mark is checked before it is cleared, and the line is taken before
    // PrepareShowing, so the result is what was inserted and not what the next showing made of the
    // fields.
    Press(builder, "Insert to label");
    EXPECT_TRUE(builder.InsertMarked());
    std::string line = Line();
    builder.ClearInsertMark();
    builder.PrepareShowing();
    return line;
  }
};

using Barcode1DBuilderTest = BuilderTest<Barcode1DBuilder>;

TEST_F(Barcode1DBuilderTest, OpensWithTheDefaultsAndTheQuietZoneDisabled) {
  EXPECT_EQ(builder.windowTitle(), "1D Barcode Command");
  EXPECT_EQ(Items(builder, "Barcode"), (QStringList{"Code39", "Code128", "I2of5", "Codabar", "Code93", "UPC-A", "UPC-E",
                                                    "EAN13", "EAN8", "UCC/EAN128"}));
  EXPECT_EQ(TextOf(builder, "X pos"), "100");
  EXPECT_EQ(TextOf(builder, "HRI"), "On");
  EXPECT_EQ(TextOf(builder, "Quiet Zone"), "12");
  EXPECT_FALSE(Enabled(builder, "Quiet Zone"));
  Press(builder, "Insert to label");
  // The quiet zone field shows 12, but with its box unticked the value stays out of the line:
  // after the HRI flag 1 the data follows at once.
  EXPECT_EQ(Line(), "B1100,100,0,2,7,100,0,1,'123456789'");
}

// List choices are sent as indexes: EAN13 is the eighth item, so 7, 90 degrees is 1 and HRI Off is
// 0. X 100.9 goes out as 100, while the field keeps the fraction that was typed.
TEST_F(Barcode1DBuilderTest, QuietZoneBoxEnablesItsFieldAndAddsIt) {
  Press(builder, "Q-Zone");
  EXPECT_TRUE(Enabled(builder, "Quiet Zone"));
  Choose(builder, "Barcode", "EAN13");
  Choose(builder, "Rotation", "90");
  Choose(builder, "HRI", "Off");
  Type(builder, "X pos", "100.9");
  EXPECT_EQ(InsertAndReappear(), "B1100,100,7,2,7,100,1,0,12,'123456789'");
  // It reappears as it was, quiet zone ticked and enabled.
  EXPECT_TRUE(Find<QCheckBox>(builder, "Q-Zone")->isChecked());
  EXPECT_TRUE(Enabled(builder, "Quiet Zone"));
  EXPECT_EQ(TextOf(builder, "Rotation"), "90");
  EXPECT_EQ(TextOf(builder, "X pos"), "100.9");
  // Unticking must take the 12 out of the line again, not just disable the field.
  Press(builder, "Q-Zone");
  EXPECT_FALSE(Enabled(builder, "Quiet Zone"));
  EXPECT_EQ(InsertAndReappear(), "B1100,100,7,2,7,100,1,0,'123456789'");
}

// Writes() is compared as a list with one element, so the command and the P1 trailer have to leave
// in a single write, each ended by CR. Printing must not set the insert mark, or the tester would
// also add the line to its text.
TEST_F(Barcode1DBuilderTest, TestPrintWritesTheLineAndTheTrailerOnce) {
  Type(builder, "Data", "AB'12");
  Press(builder, "Test Print");
  EXPECT_EQ(device->Writes(), (std::vector<std::string>{"B1100,100,0,2,7,100,0,1,'AB'12'\rP1\r"}));
  EXPECT_FALSE(builder.InsertMarked());
}

// Fields are read in order and reading stops at the first one refused. "12,5" is no number, so Y
// stays 100, and Height, read later, is still sent as 100 although the screen says 80. The user
// gets one message and the print goes ahead.
TEST_F(Barcode1DBuilderTest, ABadFieldIsPromptedAndTheActionGoesOnWithTheValuesTaken) {
  Type(builder, "Y pos", "12,5");
  Type(builder, "Height", "80");
  Press(builder, "Test Print");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Please enter a number.");
  // Y and everything after it keep their values; what the user typed stays.
  EXPECT_EQ(device->Written(), "B1100,100,0,2,7,100,0,1,'123456789'\rP1\r");
  EXPECT_EQ(TextOf(builder, "Y pos"), "12,5");
}

// A step that overshoots lands on the limit: 2 - 5 gives 1, 999.5 + 3 gives 1000 and 12 + 100
// gives 20. The quiet zone is disabled here, but stepBy is called directly and works all the same.
TEST_F(Barcode1DBuilderTest, SpinsStepWithinTheirLimits) {
  auto* narrow = Find<ui::SpinEdit>(builder, "N-Bar W");
  narrow->stepBy(-5);
  EXPECT_EQ(narrow->Text(), "1");
  auto* x = Find<ui::SpinEdit>(builder, "X pos");
  Type(builder, "X pos", "999.5");
  x->stepBy(3);
  EXPECT_EQ(x->Text(), "1000");
  auto* zone = Find<ui::SpinEdit>(builder, "Quiet Zone");
  zone->stepBy(100);
  EXPECT_EQ(zone->Text(), "20");
}

class Barcode2DBuilderTest : public BuilderTest<Barcode2DBuilder> {
 protected:
  // Goes through Choose because setting the index alone does not emit activated, the signal a
  // user's pick sends.
  void Symbology(const QString& name) { Choose(builder, "2D Barcode Type", name); }
  // Names left out of both lists are not checked. A control that is missing fails in either list,
  // since Enabled reports it before returning false.
  void ExpectEnabled(std::initializer_list<const char*> on, std::initializer_list<const char*> off) {
    for (const char* name : on) EXPECT_TRUE(Enabled(builder, name)) << name;
    for (const char* name : off) EXPECT_FALSE(Enabled(builder, name)) << name;
  }
};

TEST_F(Barcode2DBuilderTest, OpensInMaxiCodeMode0) {
  EXPECT_EQ(builder.windowTitle(), "2D Barcode Command");
  EXPECT_EQ(Items(builder, "2D Barcode Type"), (QStringList{"Maxicode", "PDF417", "QR Code"}));
  EXPECT_EQ(Items(builder, "Mode"), (QStringList{"Mode 0", "Mode 2", "Mode 3", "Mode 4"}));
  EXPECT_EQ(TextOf(builder, "Type"), "M");
  EXPECT_EQ(TextOf(builder, "Origin"), "Center");
  EXPECT_EQ(TextOf(builder, "Max Row"), "30");
  // ECL and Bar Height are the captions outside QR Code; there the same places read ECC and Bar
  // Size, so a lookup by caption also tells which symbology is in force.
  EXPECT_NE(ui::FindControl(builder, "ECL"), nullptr);
  EXPECT_NE(ui::FindControl(builder, "Bar Height"), nullptr);
  ExpectEnabled({"Mode", "Start X", "Start Y", "Data"},
                {"Max Row", "Max Col", "ECL", "Compress", "HRI", "Origin", "Module W", "Bar Height", "Rotation"});
  EXPECT_EQ(Line(), "B2100,100,M,0,'" + MODE0 + "'");
}

// Picking a mode replaces the data and updates the command at once: the line is read here with no
// button pressed.
TEST_F(Barcode2DBuilderTest, ChoosingAMaxiCodeModeLoadsItsSample) {
  Choose(builder, "Mode", "Mode 3");
  EXPECT_EQ(Line(),
            "B2100,100,M,3,'999,840,06810,7317,THIS IS A TEST OF VARNELO LABEL PRINTER LX5018.MODE 3 ENCODING."
            "THIS IS AN 84 CHAR.'");
  Choose(builder, "Mode", "Mode 4");
  EXPECT_EQ(TextOf(builder, "Data"),
            "THIS IS A 93 CHARACTER CODE SET A MESSAGE THAT FILLS A MODE 4,UNAPPENDED,MAXICODE SYMBOL...");
  Press(builder, "Insert to label");
  EXPECT_EQ(Line().substr(0, 15), "B2100,100,M,4,'");
}

TEST_F(Barcode2DBuilderTest, Pdf417LoadsItsDefaultsAndFields) {
  Symbology("PDF417");
  EXPECT_EQ(TextOf(builder, "Type"), "P");
  EXPECT_EQ(Items(builder, "ECL"), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
  // The limits belong to the symbology: 4 to 99 for PDF417, while QR Code allows at most 4 in its
  // Bar Size.
  EXPECT_EQ(Find<ui::SpinEdit>(builder, "Bar Height")->Minimum(), 4);
  EXPECT_EQ(Find<ui::SpinEdit>(builder, "Bar Height")->Maximum(), 99);
  ExpectEnabled({"Max Row", "Max Col", "ECL", "Compress", "HRI", "Origin", "Module W", "Bar Height", "Rotation"},
                {"Mode"});
  EXPECT_EQ(InsertAndReappear(), PDF_DEFAULT);
}

TEST_F(Barcode2DBuilderTest, QrCodeLoadsItsDefaultsListsAndCaptions) {
  Symbology("QR Code");
  EXPECT_EQ(TextOf(builder, "Type"), "Q");
  EXPECT_EQ(Items(builder, "Model"), (QStringList{"Model 1", "Model 2"}));
  EXPECT_EQ(Items(builder, "ECC"), (QStringList{"L", "M", "Q", "H"}));
  // The list is now captioned "Model", so the old caption must find nothing.
  EXPECT_EQ(ui::FindControl(builder, "Mode"), nullptr);
  EXPECT_EQ(Find<ui::SpinEdit>(builder, "Bar Size")->Maximum(), 4);
  ExpectEnabled({"Model", "ECC", "Bar Size", "Rotation"},
                {"Max Row", "Max Col", "Compress", "HRI", "Origin", "Module W"});
  EXPECT_EQ(Line(), QR_DEFAULT);
  // Unlike the symbology, these choices are checked through the printed bytes, so Test Print has
  // to pick them up from the controls.
  Choose(builder, "Model", "Model 2");
  Choose(builder, "ECC", "H");
  Press(builder, "Test Print");
  EXPECT_EQ(device->Written(), "B2100,100,Q,2,H,4,0,'ABCDEFGHIJKLMN1234567890'\rP1\r");
}

// Entering a symbology loads its own defaults over what was left there: PDF417 sets bar height 10
// and rotation 0, and QR Code then goes back to Model 1, L and size 4, not the 2 typed earlier.
TEST_F(Barcode2DBuilderTest, LeavingQrCodeAndComingBackReloadsItsDefaults) {
  Symbology("QR Code");
  Choose(builder, "Model", "Model 2");
  Choose(builder, "ECC", "Q");
  Choose(builder, "Rotation", "270");
  Type(builder, "Bar Size", "2");
  Symbology("PDF417");
  EXPECT_EQ(TextOf(builder, "Bar Height"), "10");
  EXPECT_EQ(TextOf(builder, "Rotation"), "0");
  Symbology("QR Code");
  EXPECT_EQ(TextOf(builder, "Model"), "Model 1");
  EXPECT_EQ(TextOf(builder, "ECC"), "L");
  Press(builder, "Insert to label");
  EXPECT_EQ(Line(), QR_DEFAULT);
}

TEST_F(Barcode2DBuilderTest, AChangeOfSymbologyLeavesTheSharedFieldsAlone) {
  Symbology("PDF417");
  Type(builder, "Start X", "55.5");
  Type(builder, "Max Row", "40");
  Type(builder, "Module W", "7");
  Choose(builder, "Origin", "Upper Left");
  Symbology("Maxicode");
  EXPECT_EQ(TextOf(builder, "Data"), QString::fromStdString(MODE0));
  EXPECT_EQ(TextOf(builder, "Mode"), "Mode 0");
  Symbology("PDF417");
  EXPECT_EQ(Line(), "B255,100,P,40,5,0,0,1,0,7,10,0,'VARNELO Label Printer, This is Test Printing.'");
  EXPECT_EQ(TextOf(builder, "Start X"), "55.5");
}

// A change of symbology first reads the fields on screen, which is why "x" brings up a message.
// The change is still carried out, loading the mode and the data of MaxiCode.
TEST_F(Barcode2DBuilderTest, AChangeWithARefusedFieldTouchesOnlyWhatTheSymbologySets) {
  Symbology("QR Code");
  Choose(builder, "Rotation", "270");
  Type(builder, "Bar Size", "x");
  Symbology("Maxicode");
  ASSERT_EQ(services.messages.messages.size(), 1u);  // the refused Bar Size
  // MaxiCode sets neither the rotation nor the bar size: both stay as the user left them.
  EXPECT_EQ(TextOf(builder, "Rotation"), "270");
  EXPECT_EQ(TextOf(builder, "Bar Size"), "x");
  EXPECT_EQ(TextOf(builder, "Mode"), "Mode 0");
  EXPECT_EQ(TextOf(builder, "Data"), QString::fromStdString(MODE0));
}

// PrepareShowing must not reload the defaults the way a change of symbology does, or each insert
// would throw away the user's choices.
TEST_F(Barcode2DBuilderTest, AnInsertInQrCodeKeepsModelEccAndRotation) {
  Symbology("QR Code");
  Choose(builder, "Model", "Model 2");
  Choose(builder, "ECC", "Q");
  Choose(builder, "Rotation", "180");
  Type(builder, "Bar Size", "3");
  EXPECT_EQ(InsertAndReappear(), "B2100,100,Q,2,Q,3,2,'ABCDEFGHIJKLMN1234567890'");
  EXPECT_EQ(TextOf(builder, "2D Barcode Type"), "QR Code");
  EXPECT_EQ(Items(builder, "Model"), (QStringList{"Model 1", "Model 2"}));
  EXPECT_EQ(TextOf(builder, "Model"), "Model 2");
  EXPECT_EQ(TextOf(builder, "ECC"), "Q");
  EXPECT_EQ(TextOf(builder, "Rotation"), "180");
  EXPECT_EQ(TextOf(builder, "Bar Size"), "3");
  ExpectEnabled({"Model", "ECC", "Bar Size", "Rotation"}, {"Max Row", "Compress"});
  // A second insert without changes gives the same line again.
  EXPECT_EQ(InsertAndReappear(), "B2100,100,Q,2,Q,3,2,'ABCDEFGHIJKLMN1234567890'");
}

TEST_F(Barcode2DBuilderTest, AnInsertInPdf417OrMaxiCodeKeepsItsSelectionsAndData) {
  Symbology("PDF417");
  Choose(builder, "ECL", "5");
  Choose(builder, "Rotation", "270");
  Choose(builder, "Compress", "Binary");
  EXPECT_EQ(InsertAndReappear(), "B2100,100,P,30,5,5,2,1,1,3,10,3,'VARNELO Label Printer, This is Test Printing.'");
  EXPECT_EQ(TextOf(builder, "ECL"), "5");
  EXPECT_EQ(TextOf(builder, "Rotation"), "270");

  Symbology("Maxicode");
  Choose(builder, "Mode", "Mode 2");
  // Set directly because Type handles only spin edits and single-line edits and would report a
  // failure for this control.
  Find<QPlainTextEdit>(builder, "Data")->setPlainText("OWN DATA");
  EXPECT_EQ(InsertAndReappear(), "B2100,100,M,2,'OWN DATA'");
  EXPECT_EQ(TextOf(builder, "Mode"), "Mode 2");
  EXPECT_EQ(TextOf(builder, "Data"), "OWN DATA");
  EXPECT_EQ(Line(), "B2100,100,M,2,'OWN DATA'");
}

// The edit holds a line break as a single LF, but the command carries CR LF. The showing after an
// insert must bring back one LF, or the data would grow with each round.
TEST_F(Barcode2DBuilderTest, EnterInTheDataPutsCrLfBetweenTheQuotes) {
  Symbology("QR Code");
  auto* data = Find<QPlainTextEdit>(builder, "Data");
  data->clear();
  data->setFocus();
  Keys(data, "LINE1");
  Enter(data);
  Keys(data, "LINE2");
  EXPECT_EQ(data->toPlainText(), "LINE1\nLINE2");
  Press(builder, "Test Print");
  EXPECT_EQ(device->Written(), "B2100,100,Q,1,L,4,0,'LINE1\r\nLINE2'\rP1\r");
  // The builder stays open; Enter in the data did not close it.
  EXPECT_FALSE(builder.InsertMarked());
  EXPECT_EQ(InsertAndReappear(), "B2100,100,Q,1,L,4,0,'LINE1\r\nLINE2'");
  EXPECT_EQ(data->toPlainText(), "LINE1\nLINE2");
}

TEST_F(Barcode2DBuilderTest, ConvertShowsTheUnitConverter) {
  Press(builder, "Convert");
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"Convert Unit"}));
}

// The tester's loop: the builder reappears after each insert in the
// symbology in force, and its lines land at the end of the text.
TEST_F(WindowTest, TheTesterLoopShowsThe2DBuilderAgainAsItWasInserted) {
  // Press runs the whole loop before it returns, so the steps are queued first and may write to
  // these locals by reference. Each step plays one showing; the third finds none left and ends the
  // loop.
  TesterWindow tester(port);
  QString modelSeen, eccSeen, rotationSeen, typeSeen;
  services.modal.steps.push_back([](QDialog& d) {
    Choose(d, "2D Barcode Type", "QR Code");
    Choose(d, "Model", "Model 2");
    Choose(d, "ECC", "Q");
    Choose(d, "Rotation", "180");
    Press(d, "Insert to label");
    return static_cast<int>(QDialog::Accepted);
  });
  services.modal.steps.push_back([&](QDialog& d) {
    typeSeen = TextOf(d, "2D Barcode Type");
    modelSeen = TextOf(d, "Model");
    eccSeen = TextOf(d, "ECC");
    rotationSeen = TextOf(d, "Rotation");
    Press(d, "Insert to label");
    return static_cast<int>(QDialog::Accepted);
  });
  Press(tester, "2D Barcode");
  EXPECT_EQ(services.modal.titles.size(), 3u);  // two inserts, then closed
  EXPECT_EQ(typeSeen, "QR Code");
  EXPECT_EQ(modelSeen, "Model 2");
  EXPECT_EQ(eccSeen, "Q");
  EXPECT_EQ(rotationSeen, "180");
  // In the tester's text a command ends with CR LF, not with the lone CR used when printing. The
  // second insert changes nothing, so the same line is expected twice.
  const std::string line = "B2100,100,Q,2,Q,4,2,'ABCDEFGHIJKLMN1234567890'\r\n";
  EXPECT_EQ(tester.CommandText(), line + line);
}

TEST_F(WindowTest, TheTesterLoopAppendsThe1DLine) {
  TesterWindow tester(port);
  services.modal.steps.push_back([](QDialog& d) {
    Press(d, "Q-Zone");
    Press(d, "Insert to label");
    return static_cast<int>(QDialog::Accepted);
  });
  bool zoneEnabled = false;
  // Returning Rejected ends the loop without an insert, so the text holds just the line of the
  // first showing, with the 12 that ticking Q-Zone added.
  services.modal.steps.push_back([&](QDialog& d) {
    zoneEnabled = Enabled(d, "Quiet Zone");
    return static_cast<int>(QDialog::Rejected);
  });
  Press(tester, "1D Barcode");
  EXPECT_TRUE(zoneEnabled);
  EXPECT_EQ(tester.CommandText(), "B1100,100,0,2,7,100,0,1,12,'123456789'\r\n");
}

// Every builder that carries typed data sends it as the bytes shown in its
// code page: a non-breaking space (0xA0) and every other byte from 0x80 to
// 0xFF included.
struct TypedDataCase {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // A factory and not a builder: the cases are made when the tests are registered, before a
  // fixture and its port exist.
  std::function<std::unique_ptr<ui::CommandBuilder>(PrinterPort&)> make;
  const char* field;
  std::string before;  // the command up to the data
};

template <class B>
std::function<std::unique_ptr<ui::CommandBuilder>(PrinterPort&)> Make() {
  return [](PrinterPort& p) { return std::unique_ptr<ui::CommandBuilder>(new B(p)); };
}

// The counter is an int because an unsigned char could never exceed 0xFF and the loop would not
// end. The result is 128 bytes.
std::string HighBytes() {
  std::string bytes;
  for (int c = 0x80; c <= 0xFF; ++c) bytes += static_cast<char>(c);
  return bytes;
}

// WindowTest already brings the GoogleTest base, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class TypedData : public WindowTest, public ::testing::WithParamInterface<TypedDataCase> {};

TEST_P(TypedData, ArrivesAsTheBytesShown) {
  const TypedDataCase& c = GetParam();
  std::unique_ptr<ui::CommandBuilder> builder = c.make(port);
  // The literal is split because a hex escape takes in every hex digit after it: "\xA0B" would be
  // read as one escape. Non-breaking spaces stand in the middle and at the very end, where
  // trimming would show.
  const std::string data =
      "A\xA0"
      "B" +
      HighBytes() + "Z\xA0";
  const QString shown = ui::TextOfBytes(data, DefaultTextCodePage());
  QWidget* field = ui::FindControl(*builder, QString::fromLatin1(c.field));
  ASSERT_NE(field, nullptr);
  // The 2D data is a multi-line edit, which Type does not handle; the other builders use a field
  // that it does.
  if (auto* lines = qobject_cast<QPlainTextEdit*>(field))
    lines->setPlainText(shown);
  else
    Type(*builder, QString::fromLatin1(c.field), shown);
  Press(*builder, "Test Print");
  EXPECT_EQ(device->Written(), c.before + data + "'\rP1\r");
  Press(*builder, "Insert to label");
  // Insert goes through CommandLines and not the device, so the bytes are checked on this path
  // too; the lines carry neither CR nor trailer.
  EXPECT_EQ(builder->CommandLines(), std::vector<std::string>{c.before + data + "'"});
}

// Each prefix is the builder's default command up to and including the opening quote; the test
// adds the data and the closing quote. A changed default in a builder has to be followed here.
INSTANTIATE_TEST_SUITE_P(
    Builders, TypedData,
    ::testing::Values(TypedDataCase{"BitmapText", Make<BitmapTextBuilder>(), "Text", "T20,20,3,1,1,0,0,N,N,'"},
                      TypedDataCase{"VectorText", Make<VectorTextBuilder>(), "Text", "V20,20,U,35,35,1,N,N,N,0,L,0,'"},
                      TypedDataCase{"Barcode1D", Make<Barcode1DBuilder>(), "Data", "B1100,100,0,2,7,100,0,1,'"},
                      TypedDataCase{"Barcode2D", Make<Barcode2DBuilder>(), "Data", "B2100,100,M,0,'"}),
    [](const ::testing::TestParamInfo<TypedDataCase>& info) { return std::string(info.param.name); });

// QPlainTextEdit::toPlainText turns a non-breaking space into an ordinary one, so data read that
// way would go out as 0x20 instead of 0xA0. Here the spaces sit on both sides of a line break,
// which must still become CR LF.
TEST_F(WindowTest, NonBreakingSpacesTypedIntoThe2DDataKeepTheirByteAcrossLines) {
  Barcode2DBuilder builder(port);
  auto* data = Find<QPlainTextEdit>(builder, "Data");
  data->clear();
  data->setFocus();
  Keys(data, QString::fromLatin1("1\xA0"
                                 "2"));
  Enter(data);
  Keys(data, QString::fromLatin1("\xA0\xE9"));
  Press(builder, "Test Print");
  EXPECT_EQ(device->Written(),
            "B2100,100,M,0,'1\xA0"
            "2\r\n\xA0\xE9'\rP1\r");
}

// Each step is queued just before the press that uses it. Both windows print on their own and are
// then rejected, so the device sees two writes, one from each.
TEST_F(WindowTest, FindFontAndPrintCodesOpenTheirWindows) {
  BitmapTextBuilder bitmapText(port);
  services.modal.steps.push_back([](QDialog& d) {
    Press(d, "Print for comparsion");
    return static_cast<int>(QDialog::Rejected);
  });
  Press(bitmapText, "Find Font");
  TesterWindow tester(port);
  services.modal.steps.push_back([](QDialog& d) {
    Type(d, "End Block", "A1");
    Press(d, "Print Characters");
    return static_cast<int>(QDialog::Rejected);
  });
  Press(tester, "Print Codes");
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"Font Finder", "2 Byte Codepage"}));
  const auto writes = device->Writes();
  // An ASSERT, since the next lines index into the list and must not run when a write is absent.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].substr(0, 10), "SL600,0,C\r");
  EXPECT_EQ(writes[1].substr(0, 22), "T20,20,d,1,1,0,0,N,N,'");
  EXPECT_TRUE(tester.CommandText().empty());  // neither adds to the text
}

}  // namespace
}  // namespace tagwright
