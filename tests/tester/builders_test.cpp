// The builder dialogs and helper windows driven through their controls.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include "tester/bitmap_text_builder.h"
#include "tester/block_draw_builder.h"
#include "tester/character_set_window.h"
#include "tester/convert_unit_window.h"
#include "tester/core/label_commands.h"
#include "tester/label_setting_builder.h"
#include "tester/printing_copies_builder.h"
#include "tester/printing_setting_builder.h"
#include "tester/vector_text_builder.h"
#include "tester_fixture.h"

namespace tagwright::test {
namespace {

using BuildersTest = TesterFixture;
using Lines = std::vector<std::string>;

TEST_F(BuildersTest, LabelSettingUnitChangeConvertsTheShownNumbers) {
  LabelSettingBuilder b(port());
  Press(b, "mm");
  // The defaults are 4, 6 and 0.2 inches, and times 25.4 they give 101.6, 152.4 and 5.08 mm.
  EXPECT_EQ(TextOf(b, "Width"), "101.6");
  EXPECT_EQ(TextOf(b, "Length"), "152.4");
  EXPECT_EQ(TextOf(b, "X Margin"), "5.08");
  Press(b, "dots");
  // At 8 dots per mm, 101.6 mm is 812.8 dots. The field keeps the fraction; only the command cuts
  // it.
  EXPECT_EQ(TextOf(b, "Width"), "812.8");
  // Radio buttons are not QLabels, so the unit choices themselves do not trip this search; it
  // finds only label texts that failed to change with the unit.
  for (QLabel* l : b.findChildren<QLabel*>())
    if (l->text() == "inch" || l->text() == "mm") ADD_FAILURE() << "unit label still " << l->text().toStdString();
  // The selected unit clicked again converts nothing.
  Press(b, "dots");
  EXPECT_EQ(TextOf(b, "Width"), "812.8");
  Press(b, "Insert to label");
  EXPECT_TRUE(b.InsertMarked());
  // Fractions are cut, not rounded: 812.8 gives SW812, 6 inches is 1219.2 and gives SL1219, and
  // 0.2 inch is 40.64 and gives SM40.
  EXPECT_EQ(b.CommandLines(), (Lines{"SW812", "SL1219,24,G", "SM40,40"}));
}

TEST_F(BuildersTest, LabelSettingTakesTypedValuesBeforeConverting) {
  LabelSettingBuilder b(port());
  Type(b, "Length", "100");
  Press(b, "Continuous");
  Press(b, "inch");  // unit unchanged, fields taken
  EXPECT_EQ(TextOf(b, "Length"), "100");
  Type(b, "Width", "2.99");
  Press(b, "dots");
  // 2.99 x 203.2 is 607.568, which goes out as 607, and a length of 100 inches is 20320 dots. With
  // Continuous chosen, the second number of SL is 0 and its letter is C.
  EXPECT_EQ(TextOf(b, "Width"), "607.568");
  Press(b, "Insert to label");
  EXPECT_EQ(b.CommandLines(), (Lines{"SW607", "SL20320,0,C", "SM40,40"}));
  EXPECT_TRUE(Find<QRadioButton>(b, "Continuous")->isChecked());
}

TEST_F(BuildersTest, PrintingSettingSliderAndTestPrint) {
  PrintingSettingBuilder b(port());
  auto* slider = Find<QSlider>(b, "Density");
  EXPECT_EQ(slider->value(), 0);
  QLabel* shown = nullptr;
  // The label is found by the number it shows, so the pointer is taken before the slider moves.
  // Position and density run opposite ways: 0 shows 20 and 20 shows 0.
  for (QLabel* l : b.findChildren<QLabel*>())
    if (l->text() == "20") shown = l;
  ASSERT_NE(shown, nullptr);
  slider->setValue(20);
  EXPECT_EQ(shown->text(), "0");

  Press(b, "Bottm");
  Press(b, "Apply Speed");
  Press(b, "Apply Density");
  Press(b, "Test Print");
  PrintingSettingValues expected;
  expected.speedOn = expected.densityOn = false;
  expected.densityPosition = 20;
  expected.direction = PrintDirection::Bottom;
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0], BuildPrintingSettingTestPrint(expected));
  EXPECT_FALSE(b.InsertMarked());
  EXPECT_TRUE(services.messages.messages.empty());

  // Switching density on again brings back position 20 as SD0; speed stays off and so gives no
  // line.
  Press(b, "Apply Density");
  Press(b, "Insert to label");
  EXPECT_EQ(b.CommandLines(), (Lines{"SD0", "SOB"}));
}

TEST_F(BuildersTest, CopiesShowOneAndOneOnEveryShowing) {
  PrintingCopiesBuilder b(port());
  Type(b, "First count", "3");
  Type(b, "Second count", "2");
  Press(b, "Insert to label");
  EXPECT_EQ(b.CommandLines(), Lines{"P3,2"});
  // The command lines are read first, because PrepareShowing puts both counts back to 1 for the
  // next showing.
  b.PrepareShowing();
  EXPECT_EQ(TextOf(b, "First count"), "1");
  EXPECT_EQ(TextOf(b, "Second count"), "1");
}

TEST_F(BuildersTest, BitmapTextTestPrintIsTheCommandAndTrailerInOneWrite) {
  BitmapTextBuilder b(port());
  Choose(b, "Rotation", "270");
  Choose(b, "Font", "a");
  Type(b, "Text", "it's");
  Press(b, "Test Print");
  ASSERT_EQ(Writes().size(), 1u);
  // Rotation 270 is written as 3, and the apostrophe in the text goes out as typed, with no
  // escape.
  EXPECT_EQ(Writes()[0], "T20,20,a,1,1,0,3,N,N,'it's'\rP1\r");
  EXPECT_FALSE(b.InsertMarked());
}

TEST_F(BuildersTest, BitmapTextRefusesPositionsOutsideTheRangeAndPrintsThemAsTyped) {
  // Two kinds of refusal are told apart. A number out of range is prompted but still printed, as
  // in T1000 and T-5, while text that is no number leaves the old value, so 12x prints Y as 20.
  struct {
    const char* field;
    const char* typed;
    const char* prompt;
    const char* written;
  } cases[] = {
      {"X Pos", "1000", "Please enter a number between 0 and 999.", "T1000,20,3,1,1,0,0,N,N,'VARNELO Label Printer'"},
      {"Y Pos", "1000", "Please enter a number between 0 and 999.", "T20,1000,3,1,1,0,0,N,N,'VARNELO Label Printer'"},
      {"X Pos", "-5", "Please enter a number between 0 and 999.", "T-5,20,3,1,1,0,0,N,N,'VARNELO Label Printer'"},
      {"Y Pos", "12x", "Please enter a number.", "T20,20,3,1,1,0,0,N,N,'VARNELO Label Printer'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    BitmapTextBuilder b(port());
    script->events.clear();
    services.messages.Clear();
    Type(b, c.field, c.typed);
    // H Multi comes after the positions and is typed as 3, yet each expected command has 1 there:
    // reading the fields ends at the refused one.
    Type(b, "H Multi", "3");
    Press(b, "Test Print");
    ASSERT_EQ(services.messages.messages.size(), 1u);
    EXPECT_EQ(services.messages.Last().text, c.prompt);
    // The fields after the refused one keep their values; the print goes on.
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0], std::string(c.written) + "\rP1\r");
  }
}

TEST_F(BuildersTest, BlockDrawTypeChangesSetOptionalAndEndY) {
  BlockDrawBuilder b(port());
  auto* optional = Find(b, "Optional");
  EXPECT_FALSE(optional->isEnabled());
  Type(b, "Start X", "99.99");
  // Type S enables Optional, sets it to 10 and sets End Y to 300, but leaves the typed Start X
  // alone. That stays 99.99 on screen and goes out as 99.
  Choose(b, "Type", "S");
  EXPECT_TRUE(optional->isEnabled());
  EXPECT_EQ(TextOf(b, "Optional"), "10");
  EXPECT_EQ(TextOf(b, "End Y"), "300");
  EXPECT_EQ(TextOf(b, "Start X"), "99.99");
  Press(b, "Test Print");
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0], "BD99,100,800,300,S,10\rP1\r");

  Choose(b, "Type", "B");
  EXPECT_EQ(TextOf(b, "Optional"), "20");
  EXPECT_EQ(TextOf(b, "End Y"), "120");
  Press(b, "Insert to label");
  EXPECT_EQ(b.CommandLines(), Lines{"BD99,100,800,120,B,20"});
  // Unlike the copies builder, this one keeps its choice across showings, and Optional stays
  // enabled with it.
  b.PrepareShowing();
  EXPECT_TRUE(optional->isEnabled());
  EXPECT_EQ(Find<QComboBox>(b, "Type")->currentText(), "B");

  Choose(b, "Type", "D");
  EXPECT_FALSE(optional->isEnabled());
  Press(b, "Insert to label");
  EXPECT_EQ(b.CommandLines(), Lines{"BD99,100,800,120,D"});
}

// A unit, type or font change after a refused number changes nothing: the
// refused field is prompted, and the fields typed after it keep their text
// instead of being shown over with the old values.
TEST_F(BuildersTest, ARefusedNumberStopsAChangeAndKeepsWhatWasTyped) {
  LabelSettingBuilder label(port());
  Type(label, "Width", "4x");
  Type(label, "Length", "7");
  Press(label, "mm");
  EXPECT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(TextOf(label, "Width"), "4x");
  EXPECT_EQ(TextOf(label, "Length"), "7");
  // The click has already moved the radio button when the number is refused, so the window must
  // set it back to inch; otherwise the shown numbers and the chosen unit would disagree.
  EXPECT_TRUE(Find<QRadioButton>(label, "inch")->isChecked());
  Type(label, "Width", "4");
  Press(label, "mm");
  EXPECT_EQ(TextOf(label, "Length"), "177.8");

  BlockDrawBuilder block(port());
  Type(block, "Start X", "1,5");
  Type(block, "End X", "500");
  Choose(block, "Type", "S");
  EXPECT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(TextOf(block, "Start X"), "1,5");
  EXPECT_EQ(TextOf(block, "End X"), "500");
  EXPECT_EQ(TextOf(block, "End Y"), "120");
  EXPECT_EQ(Find<QComboBox>(block, "Type")->currentText(), "O");
  EXPECT_FALSE(Find(block, "Optional")->isEnabled());

  CharacterSetWindow charset(port());
  // An empty field is refused like any other text that is no number.
  Type(charset, "X Pos", "");
  Type(charset, "Y Pos", "66");
  Press(charset, "Vector Font");
  EXPECT_EQ(services.messages.messages.size(), 3u);
  EXPECT_EQ(TextOf(charset, "Y Pos"), "66");
  EXPECT_EQ(TextOf(charset, "H Multi"), "1");
  EXPECT_TRUE(Find<QRadioButton>(charset, "Bitmap Font")->isChecked());
  EXPECT_TRUE(Find(charset, "Font")->isEnabled());
  EXPECT_TRUE(Writes().empty());
}

TEST_F(BuildersTest, EveryConvertButtonShowsTheConverter) {
  LabelSettingBuilder noConvert(port());
  EXPECT_FALSE(ui::ClickButton(noConvert, "Convert"));
  BitmapTextBuilder bitmap(port());
  VectorTextBuilder vector(port());
  BlockDrawBuilder block(port());
  for (QDialog* d : std::vector<QDialog*>{&bitmap, &vector, &block}) Press(*d, "Convert");
  EXPECT_EQ(services.modal.titles, (std::vector<QString>(3, "Convert Unit")));
  EXPECT_TRUE(Writes().empty());
}

TEST_F(BuildersTest, CharacterSetVectorFontKeepsPositionsAndSetsSizes) {
  CharacterSetWindow w(port());
  Type(w, "X Pos", "55");
  Press(w, "Vector Font");
  EXPECT_EQ(TextOf(w, "X Pos"), "55");
  EXPECT_EQ(TextOf(w, "Width"), "35");
  EXPECT_EQ(TextOf(w, "Height"), "35");
  EXPECT_FALSE(Find(w, "Font")->isEnabled());
  EXPECT_EQ(Find<ui::SpinEdit>(w, "Width")->Maximum(), 100);
  Press(w, "Under 80H");
  // The label and the final SW830 are two separate writes, and the vector font prints with a V
  // command that uses the kept X of 55.
  ASSERT_EQ(Writes().size(), 2u);
  EXPECT_EQ(Writes()[0], "SW780\rCS0,0\rV55,20,U,35,35,+1,N,N,N,0,L,0,'" + CharactersUnder80() + "'\rP1\r");
  EXPECT_EQ(Writes()[1], "SW830\r");

  Press(w, "Bitmap Font");
  EXPECT_EQ(TextOf(w, "H Multi"), "1");
  EXPECT_EQ(Find<ui::SpinEdit>(w, "H Multi")->Maximum(), 4);
  EXPECT_TRUE(Find(w, "Font")->isEnabled());
}

TEST_F(BuildersTest, CharacterSetInternationalAndOver80H) {
  CharacterSetWindow w(port());
  auto* table = Find<QComboBox>(w, "Code Table");
  table->setCurrentIndex(table->findText("WPC1257"));
  Type(w, "H Multi", "2");
  Press(w, "International");
  // One write for each of the 16 international sets, each selected with table 21, then a P1 of its
  // own, so all the samples share one label.
  ASSERT_EQ(Writes().size(), 17u);
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(Writes()[k].substr(0, Writes()[k].find('\r')), "CS" + std::to_string(k) + ",21");
  EXPECT_EQ(Writes()[0], "CS0,21\rT30,50,3,2,1,10,0,N,N,'" + InternationalSample() + "'\r");
  EXPECT_EQ(Writes()[16], "P1\r");
  script->events.clear();
  Press(w, "Over 80H");
  ASSERT_EQ(Writes().size(), 2u);
  EXPECT_EQ(Writes()[0], "SW780\rCS0,21\rT20,20,3,2,1,10,0,N,N,'" + CharactersOver80() + "'\rP1\r");
}

TEST_F(BuildersTest, ConvertUnitWindow) {
  ConvertUnitWindow w;
  Type(w, "inch", "1");
  Press(w, "inch to dots");
  EXPECT_EQ(TextOf(w, "dots"), "0");  // captions change, numbers do not
  Press(w, "Convert Unit");
  EXPECT_EQ(TextOf(w, "dots"), "203.2");

  Press(w, "dots to inch");
  Type(w, "dots", "203.2");
  Press(w, "Convert Unit");
  EXPECT_EQ(TextOf(w, "inch"), "1");

  Press(w, "mm to dots");
  Type(w, "mm", "5");
  // The window has one input and one output field whose captions change with the conversion. The 1
  // just shown as inch is therefore still in the output, now called dots, until Convert Unit
  // replaces it with 5 x 8 = 40.
  EXPECT_EQ(TextOf(w, "dots"), "1");
  Press(w, "Convert Unit");
  EXPECT_EQ(TextOf(w, "dots"), "40");
  // Only one conversion is chosen across the three groups.
  int checked = 0;
  // Qt keeps radio buttons exclusive only within one parent or button group, so the window itself
  // has to see to it across the groups.
  for (QRadioButton* r : w.findChildren<QRadioButton*>()) checked += r->isChecked();
  EXPECT_EQ(checked, 1);

  // A refused input leaves the output as it was.
  Type(w, "mm", "five");
  Press(w, "Convert Unit");
  EXPECT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(TextOf(w, "dots"), "40");
}

TEST_F(BuildersTest, DotsToMmAndInchToMm) {
  ConvertUnitWindow w;
  Type(w, "inch", "4");
  // No conversion is pressed first, so this also pins the starting choice, inch to mm.
  Press(w, "Convert Unit");
  EXPECT_EQ(TextOf(w, "mm"), "101.6");
  Press(w, "dots to mm");
  Type(w, "dots", "1");
  Press(w, "Convert Unit");
  EXPECT_EQ(TextOf(w, "mm"), "0.125");
  // Multiplied in single precision: a double product shows 0.00501969.
  Press(w, "dots to inch");
  Type(w, "dots", "1.02");
  Press(w, "Convert Unit");
  // 1.02 / 203.2 is 0.00501968504, just above the point where six digits round up to 0.00501969,
  // so a tiny loss of precision shows in the last digit.
  EXPECT_EQ(TextOf(w, "inch"), "0.00501968");
}

}  // namespace
}  // namespace tagwright::test
