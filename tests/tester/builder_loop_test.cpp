// The builder loop as the tester runs it: a builder per button press, its
// lines appended at the end, shown again with the values just used.
#include <QPlainTextEdit>
#include <QTextCursor>

#include "tester/bitmap_text_builder.h"
#include "tester/tester_window.h"
#include "tester_fixture.h"
#include "ui/services.h"

namespace tagwright::test {
namespace {

class BuilderLoopTest : public TesterFixture {
 protected:
  // Typed text with the caret at its start.
  void TypeWithCaretAtStart(TesterWindow& tester, const QString& text) {
    auto* edit = Find<QPlainTextEdit>(tester, "KAVO Command");
    edit->setPlainText(text);
    // textCursor returns a copy, so moving it changes nothing in the box until setTextCursor hands
    // it back.
    QTextCursor c = edit->textCursor();
    c.movePosition(QTextCursor::Start);
    edit->setTextCursor(c);
  }
};

TEST_F(BuilderLoopTest, TwoInsertsAppendTwoLinesAtTheEndWhateverTheCaret) {
  TesterWindow tester(port());
  TypeWithCaretAtStart(tester, "P1\nX");
  // Each step plays one showing of the builder, in order. An insert leads to the next showing and
  // Close ends the loop, so three steps mean three titles and two lines.
  services.modal.steps = {Pressing("Insert to label"),
                          [](QDialog& d) {
                            Type(d, "X Pos", "12.7");
                            Press(d, "Insert to label");
                            return d.result();
                          },
                          Pressing("Close")};
  Press(tester, "Bitmap Text");
  // The typed X has no line end, so the first command joins straight onto it as XT20. The second
  // showing starts from the first one's values, changes only X Pos, and 12.7 goes out cut to 12.
  EXPECT_EQ(tester.CommandText(),
            "P1\r\nXT20,20,3,1,1,0,0,N,N,'VARNELO Label Printer'\r\nT12,20,3,1,1,0,0,N,N,'VARNELO Label Printer'\r\n");
  // One builder shown three times, nothing written to the printer.
  EXPECT_EQ(services.modal.titles, (std::vector<QString>(3, "Bitmap Text Command")));
  EXPECT_TRUE(Writes().empty());
  // The box shows what is stored.
  EXPECT_EQ(Find<QPlainTextEdit>(tester, "KAVO Command")->toPlainText(),
            "P1\nXT20,20,3,1,1,0,0,N,N,'VARNELO Label Printer'\nT12,20,3,1,1,0,0,N,N,'VARNELO Label Printer'\n");
}

TEST_F(BuilderLoopTest, CloseAppendsNothingAndEndsTheLoop) {
  TesterWindow tester(port());
  TypeWithCaretAtStart(tester, "typed");
  services.modal.steps = {[](QDialog& d) {
    // The changed field makes sure Close drops values that were already typed, not just an
    // untouched builder.
    Type(d, "X Pos", "300");
    Press(d, "Close");
    return d.result();
  }};
  Press(tester, "Vector Text");
  EXPECT_EQ(tester.CommandText(), "typed");
  EXPECT_EQ(services.modal.titles.size(), 1u);
}

TEST_F(BuilderLoopTest, ABuilderReappearsWithItsValuesAndAFreshPressStartsFromDefaults) {
  TesterWindow tester(port());
  services.modal.steps = {[](QDialog& d) {
                            Type(d, "Font Space", "-5");
                            Choose(d, "Bold", "Bold");
                            Choose(d, "Justification", "Center");
                            Choose(d, "Text Direction", "Right to Left");
                            Press(d, "Insert to label");
                            return d.result();
                          },
                          [](QDialog& d) {
                            EXPECT_EQ(TextOf(d, "Font Space"), "-5");
                            EXPECT_EQ(Find<QComboBox>(d, "Bold")->currentText(), "Bold");
                            EXPECT_EQ(Find<QComboBox>(d, "Justification")->currentText(), "Center");
                            EXPECT_EQ(Find<QComboBox>(d, "Text Direction")->currentText(), "Right to Left");
                            Press(d, "Close");
                            return d.result();
                          }};
  Press(tester, "Vector Text");
  // The four controls moved off their defaults come out as -5, B, C and 1.
  EXPECT_EQ(tester.CommandText(), "V20,20,U,35,35,-5,B,N,N,0,C,1,'VARNELO Label Printer'\r\n");
  // The checks inside the steps count only if the steps ran, so an empty queue proves that both
  // showings took place.
  EXPECT_TRUE(services.modal.steps.empty());

  // Another press of the button makes a new builder, so the -5 and Bold of the last round must be
  // gone.
  services.modal.steps = {[](QDialog& d) {
    EXPECT_EQ(TextOf(d, "Font Space"), "1");
    EXPECT_EQ(Find<QComboBox>(d, "Bold")->currentText(), "None");
    Press(d, "Close");
    return d.result();
  }};
  Press(tester, "Vector Text");
  EXPECT_TRUE(services.modal.steps.empty());
}

TEST_F(BuilderLoopTest, LinesTypedBetweenShowingsAreKept) {
  TesterWindow tester(port());
  services.modal.steps = {Pressing("Insert to label"), [&tester](QDialog& d) {
                            // The user cannot type into the tester while a
                            // builder is open, but the loop takes the box
                            // again after every showing all the same.
                            auto* edit = Find<QPlainTextEdit>(tester, "KAVO Command");
                            edit->moveCursor(QTextCursor::End);
                            // ZZ lands after the CR LF of the first insert. Had the loop kept its
                            // own copy of the text from before this showing, the second insert
                            // would write over it.
                            edit->insertPlainText("ZZ");
                            Press(d, "Insert to label");
                            return d.result();
                          }};
  Press(tester, "Copies");
  EXPECT_EQ(tester.CommandText(), "P1,1\r\nZZP1,1\r\n");
}

TEST_F(BuilderLoopTest, SettingBuildersAppendOneLinePerSettingOrNone) {
  TesterWindow tester(port());
  services.modal.steps = {Pressing("Insert to label"),
                          [](QDialog& d) {
                            // The three boxes start checked, so pressing them turns off every
                            // setting. The insert then adds no line, yet the builder is shown a
                            // third time and needs the Close step.
                            for (const char* box : {"Width", "Length", "Apply"}) Press(d, box);
                            Press(d, "Insert to label");
                            return d.result();
                          },
                          Pressing("Close")};
  Press(tester, "Margin && Width && Length");
  EXPECT_EQ(tester.CommandText(), "SW812\r\nSL1219,24,G\r\nSM40,40\r\n");
  EXPECT_EQ(services.modal.titles.size(), 3u);

  services.modal.steps = {Pressing("Insert to label")};
  Press(tester, "Speed && Density && Direction");
  // The new lines go after those already in the box, one each for speed, density and direction.
  EXPECT_EQ(tester.CommandText(), "SW812\r\nSL1219,24,G\r\nSM40,40\r\nSS3\r\nSD20\r\nSOT\r\n");
}

TEST(AppendCommandLines, EachLineEndsInCrLf) {
  std::string text = "typed";
  ui::AppendCommandLines(text, {"SS3", "SD20"});
  // No line end is put before the first command, so text without one runs into it; an empty list
  // adds nothing, not even a blank line.
  EXPECT_EQ(text, "typedSS3\r\nSD20\r\n");
  ui::AppendCommandLines(text, {});
  EXPECT_EQ(text, "typedSS3\r\nSD20\r\n");
}

}  // namespace
}  // namespace tagwright::test
