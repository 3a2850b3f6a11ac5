// The Print&Page page offscreen, on a fake serial printer.
#include "settings/print_page.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "page_fixture.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;

// Drives a PrintPage bound to a scripted serial port and judges each action by three things: the
// bytes written, the state of the widgets and the messages shown. Replies are queued in
// script->replies before a Get, so an empty queue plays a printer that does not answer. Port
// traffic is recorded in script->events and messages in services.messages. Both records grow
// through a test, so tests with several steps empty them in between. Two parameterised suites
// reuse the fixture, and the last test builds its own Ethernet port because it needs writes that
// fail.
class PrintPageTest : public PageFixture {
 protected:
  PrintPage page{port()};
  // Returns the index of the first checked button, or -1 when none is. The tests rely on -1 as a
  // real state: the page has no strobe choice at the start, after a failed Get and after a byte
  // that matches no button.
  int CheckedStrobe() const {
    for (size_t i = 0; i < page.StrobeButtons().size(); ++i)
      if (page.StrobeButtons()[i]->isChecked()) return static_cast<int>(i);
    return -1;
  }
  // Empties the records only. Widget contents, enabled rows and replies still in the queue carry
  // over, so the next step builds on the page as it stands.
  void Reset() {
    script->events.clear();
    services.messages.Clear();
  }
};

// Get is open from the start, while a row's fields and its Set wait for a successful Get. The
// label-length controls and Initialize can be used without one.
TEST_F(PrintPageTest, InitialStateAndEnableRules) {
  for (int id = 0; id < NUMBER_ROW_COUNT; ++id) {
    // The zeros matter beyond looks: other actions check these fields too, and an empty one would
    // bring "Please enter an integer."
    EXPECT_EQ(page.NumberEdit(id)->text(), QStringLiteral("0"));
    EXPECT_FALSE(page.NumberEdit(id)->isEnabled());
  }
  for (int row = 0; row < PrintPage::ROW_COUNT; ++row) {
    EXPECT_TRUE(page.GetButton(row)->isEnabled()) << row;
    EXPECT_FALSE(page.SetButton(row)->isEnabled()) << row;
  }
  EXPECT_FALSE(page.OffsetSign()->isChecked());
  EXPECT_FALSE(page.OffsetSign()->isEnabled());
  EXPECT_FALSE(page.TearOffEdit()->isEnabled());
  EXPECT_EQ(CheckedStrobe(), -1);
  for (QAbstractButton* b : page.StrobeButtons()) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(page.SpeedList()->currentIndex(), -1);
  EXPECT_FALSE(page.SpeedList()->isEnabled());
  // Unlike the strobe and the speed, this list shows a choice before the printer has been asked.
  EXPECT_EQ(page.GapDetectList()->currentText(), QStringLiteral("Lower Position of Gap"));
  EXPECT_FALSE(page.GapDetectList()->isEnabled());
  EXPECT_TRUE(page.LabelLengthButtons()[0]->isChecked());
  for (QAbstractButton* b : page.LabelLengthButtons()) EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(page.LabelLengthSetButton()->isEnabled());
  EXPECT_TRUE(page.InitializeButton()->isEnabled());
  EXPECT_EQ(page.NumberEdit(HORIZONTAL_MARGIN)->accessibleName(), QStringLiteral("Paper Horizontal Margin"));
  // Building the page must not touch the port at all.
  EXPECT_TRUE(script->events.empty());
}

TEST_F(PrintPageTest, NumberGetShowsTheReplyAndEnablesItsRowOnly) {
  script->replies.push_back("406\r\n");
  page.GetButton(PAPER_WIDTH)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^PI5,0\r\n"});
  // The 10 ms pause lies between the query and the read, giving the printer time to answer.
  EXPECT_EQ(PausesBeforeReads(), std::vector<int64_t>{10});
  // The read allows up to 32 bytes although this reply has only 5; the line end is cut off before
  // the text is shown.
  EXPECT_EQ(ReadMaxima(), std::vector<long>{32});
  EXPECT_EQ(page.NumberEdit(PAPER_WIDTH)->text(), QStringLiteral("406"));
  EXPECT_EQ(page.Values().paperWidth, 406);
  EXPECT_TRUE(page.NumberEdit(PAPER_WIDTH)->isEnabled());
  EXPECT_TRUE(page.SetButton(PAPER_WIDTH)->isEnabled());
  EXPECT_FALSE(page.SetButton(PAPER_LENGTH)->isEnabled());
  ExpectOnlyMessage("Getting paper width is successful", INFORMATION);
}

TEST_F(PrintPageTest, EmptyReplyShowsZeroAndStillSucceeds) {
  // A bare line end still counts as an answer. Contrast the test below, where nothing comes and
  // the Get fails.
  script->replies.push_back("\r\n");
  page.GetNumber(PAPER_WIDTH);
  EXPECT_EQ(page.NumberEdit(PAPER_WIDTH)->text(), QStringLiteral("0"));
  ExpectOnlyMessage("Getting paper width is successful", INFORMATION);
}

TEST_F(PrintPageTest, NoReplyKeepsTheEditAndWarns) {
  // setText works on a disabled edit. The 7 differs from the initial 0, so a failed Get that wrote
  // zero would be noticed.
  page.NumberEdit(PRINT_DENSITY)->setText(QStringLiteral("7"));
  page.GetNumber(PRINT_DENSITY);
  EXPECT_EQ(page.NumberEdit(PRINT_DENSITY)->text(), QStringLiteral("7"));
  EXPECT_FALSE(page.SetButton(PRINT_DENSITY)->isEnabled());
  ExpectOnlyMessage("Getting print density is failed", WARNNING);
}

// The reply goes into the edit as it came, less its line end, and the field check then prompts
// about it. The outcome depends only on a reply having arrived, so success is still reported after
// the prompt.
TEST_F(PrintPageTest, NonNumericReplyBringsThePromptThenTheSuccess) {
  script->replies.push_back("abc\r\n");
  page.GetNumber(GAP_LENGTH);
  EXPECT_EQ(page.NumberEdit(GAP_LENGTH)->text(), QStringLiteral("abc"));
  EXPECT_EQ(Texts(), (std::vector<QString>{"Please enter an integer.", "Getting gap length is successful"}));
}

// One typed text with its outcome: the exact bytes expected, or none, and the single message that
// goes with it.
struct NumberSetCase {
  int id;
  QString typed;
  std::string sent;  // empty: refused
  QString message;
};
class NumberRowSet : public PrintPageTest, public ::testing::WithParamInterface<NumberSetCase> {};

// Each case gets a fresh page whose other fields hold 0, so a prompt can only come from the field
// under test. SetNumber is called directly because the row's Set button is still disabled.
TEST_P(NumberRowSet, ValidatesThenSends) {
  const NumberSetCase& c = GetParam();
  page.NumberEdit(c.id)->setText(c.typed);
  page.SetNumber(c.id);
  if (c.sent.empty())
    EXPECT_TRUE(Writes().empty());
  else
    EXPECT_EQ(Writes(), std::vector<std::string>{c.sent});
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NumberRowSet,
    ::testing::Values(NumberSetCase{PAPER_WIDTH, "832", "^MBU0,832\r", "Setting paper width is successful"},
                      NumberSetCase{PAPER_WIDTH, "833", "", "Please enter an integer between 0 and 832."},
                      NumberSetCase{PAPER_LENGTH, "2432", "^MBU2,2432\r", "Setting paper length is successful"},
                      NumberSetCase{PAPER_LENGTH, "2433", "", "Please enter an integer between 0 and 2432."},
                      NumberSetCase{GAP_LENGTH, "-5", "^MBU5,-5\r", "Setting gap length is successful"},
                      NumberSetCase{GAP_LENGTH, "", "", "Please enter an integer."},
                      NumberSetCase{HORIZONTAL_MARGIN, "007", "^MBU3,7\r",
                                    "Setting paper horizontal margin is successful"},
                      NumberSetCase{VERTICAL_MARGIN, "12", "^MBU4,12\r", "Setting paper vertical margin is successful"},
                      NumberSetCase{PRINT_DENSITY, "21", "", "Please enter an integer between 0 and 20."},
                      NumberSetCase{PRINT_DENSITY, "20", "^MBU1,20\r", "Setting print density is successful"}));

TEST_F(PrintPageTest, ValidationFollowsTheFixedOrder) {
  // Density (5th) and paper width (4th) both bad: the width is prompted.
  page.NumberEdit(PRINT_DENSITY)->setText(QStringLiteral("99"));
  page.NumberEdit(PAPER_WIDTH)->setText(QStringLiteral("900"));
  page.NumberEdit(HORIZONTAL_MARGIN)->setText(QStringLiteral("1"));
  // The margin being set is valid, yet the Set is refused: the check covers the other fields as
  // well and stops at the first bad one, so there is one prompt and not two.
  page.SetNumber(HORIZONTAL_MARGIN);
  EXPECT_EQ(Texts(), std::vector<QString>{"Please enter an integer between 0 and 832."});
  EXPECT_TRUE(Writes().empty());
  // Tear-off position is last of all.
  Reset();
  // The two bad fields are repaired so that the check gets as far as the offset.
  page.NumberEdit(PAPER_WIDTH)->setText(QStringLiteral("1"));
  page.NumberEdit(PRINT_DENSITY)->setText(QStringLiteral("1"));
  page.OffsetEdit()->setText(QStringLiteral("101"));
  page.TearOffEdit()->setText(QStringLiteral("x"));
  page.SetPosition(true);
  // The range prompt belongs to the offset's 101. Had the tear-off "x" been checked first, the
  // text would be "Please enter an integer."
  EXPECT_EQ(Texts(), std::vector<QString>{"Please enter an integer between 0 and 100."});
  // Values() holds the parsed 101 although it was refused, so a number found there is no proof
  // that it is in range.
  EXPECT_EQ(page.Values().printOffset, 101);  // the offset was the one refused
}

// Which actions a bad field stops: the number rows and the offset and
// tear-off Sets send nothing; the bank Sets, the label-length Set and
// Initialize go on after the prompt.
struct StopCase {
  // Becomes part of the gtest name, so it must be unique in the suite and made of letters, digits
  // or underscores.
  const char* name;
  std::function<void(PrintPage&)> act;
  // True when the prompt must end the action with nothing written.
  bool stops;
};
class BadFieldStops : public PrintPageTest, public ::testing::WithParamInterface<StopCase> {};
TEST_P(BadFieldStops, OnlyTheActionsThatMust) {
  page.NumberEdit(HORIZONTAL_MARGIN)->setText(QStringLiteral("9999"));
  GetParam().act(page);
  ASSERT_FALSE(Texts().empty());
  EXPECT_EQ(Texts()[0], QStringLiteral("Please enter an integer between 0 and 832."));
  if (GetParam().stops) {
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Texts().size(), 1u);
  } else {
    EXPECT_FALSE(Writes().empty());
  }
}
INSTANTIATE_TEST_SUITE_P(Actions, BadFieldStops,
                         ::testing::Values(StopCase{"width", [](PrintPage& p) { p.SetNumber(PAPER_WIDTH); }, true},
                                           StopCase{"gap", [](PrintPage& p) { p.SetNumber(GAP_LENGTH); }, true},
                                           StopCase{"offset", [](PrintPage& p) { p.SetPosition(false); }, true},
                                           StopCase{"tearoff", [](PrintPage& p) { p.SetPosition(true); }, true},
                                           StopCase{"strobe", [](PrintPage& p) { p.SetStrobe(); }, false},
                                           StopCase{"speed", [](PrintPage& p) { p.SetSpeed(); }, false},
                                           StopCase{"gapdetect", [](PrintPage& p) { p.SetGapDetect(); }, false},
                                           StopCase{"labellength", [](PrintPage& p) { p.SetLabelLengthCheck(); },
                                                    false},
                                           StopCase{"initialize", [](PrintPage& p) { p.Initialize(); }, false},
                                           // A Get prompts too but still queries.
                                           StopCase{"get", [](PrintPage& p) { p.GetNumber(PAPER_WIDTH); }, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintPageTest, StrobeGetAndSet) {
  // 0x40 stands for button 1 and 0x80 for button 2: the index shifted up by six bits.
  script->replies.push_back("\x40"s);
  page.GetButton(PrintPage::ROW_STROBE)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBR4,1"});
  EXPECT_EQ(CheckedStrobe(), 1);
  for (QAbstractButton* b : page.StrobeButtons()) EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(page.SetButton(PrintPage::ROW_STROBE)->isEnabled());
  ExpectOnlyMessage("Getting strobe is successful", INFORMATION);
  Reset();
  page.StrobeButtons()[2]->setChecked(true);
  page.SetButton(PrintPage::ROW_STROBE)->click();
  // A Set takes two writes. The first names the bank with the digit 4 and carries the value, the
  // second gives the bank number as the raw byte 0x04.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS4,\x80\r"s, "^MBA\x04\r"s}));
  ExpectOnlyMessage("Setting strobe is successful", INFORMATION);
}

TEST_F(PrintPageTest, StrobeBothBitsShowsNoChoiceAndSetSendsZero) {
  script->replies.push_back("\x80"s);
  page.GetStrobe();
  // Seeing 2 first makes the -1 below a real change, since the page also starts at -1.
  EXPECT_EQ(CheckedStrobe(), 2);
  // 0x60 is 0x40 and 0x20 together. The extra bit is not masked off, so the byte matches no button
  // and the earlier choice is cleared.
  script->replies.push_back("\x60"s);
  page.GetStrobe();
  EXPECT_EQ(CheckedStrobe(), -1);
  Reset();
  page.SetStrobe();
  // The s suffix keeps the zero byte: as a plain C string this literal would end after the comma.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS4,\0\r"s, "^MBA\x04\r"s}));
}

TEST_F(PrintPageTest, StrobeSetSendsTheChoiceOnScreenEvenAfterAPrompt) {
  script->replies.push_back("\x00"s);
  page.GetStrobe();
  Reset();
  page.NumberEdit(PRINT_DENSITY)->setText(QStringLiteral("50"));  // validated before the strobe
  page.StrobeButtons()[1]->setChecked(true);
  page.SetStrobe();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS4,\x40\r"s, "^MBA\x04\r"s}));
  EXPECT_EQ(Texts(),
            (std::vector<QString>{"Please enter an integer between 0 and 20.", "Setting strobe is successful"}));
}

TEST_F(PrintPageTest, FailedStrobeGetKeepsNoChoice) {
  script->replies.push_back("\x40"s);
  page.GetStrobe();
  Reset();
  // No reply is queued for this second Get, so button 1 from the first one must be cleared. The
  // speed list behaves differently and keeps its choice.
  page.GetStrobe();
  EXPECT_EQ(CheckedStrobe(), -1);
  ExpectOnlyMessage("Getting strobe is failed", WARNNING);
}

TEST_F(PrintPageTest, GapDetectGetLeavesTheStrobeAlone) {
  script->replies.push_back("\x40"s);
  page.GetStrobe();
  Reset();
  // This byte matches neither gap position, so the list shows no choice. The Get still succeeds
  // and unlocks the row, because a reply came.
  script->replies.push_back("\x60"s);
  page.GetButton(PrintPage::ROW_GAP_DETECT)->click();
  EXPECT_EQ(page.GapDetectList()->currentIndex(), -1);
  EXPECT_EQ(CheckedStrobe(), 1);
  EXPECT_TRUE(page.GapDetectList()->isEnabled());
  ExpectOnlyMessage("Getting gap detect position is successful", INFORMATION);
  Reset();
  script->replies.push_back("\x20"s);
  page.GetGapDetect();
  EXPECT_EQ(page.GapDetectList()->currentText(), QStringLiteral("Upper Position of Gap"));
  Reset();
  page.SetButton(PrintPage::ROW_GAP_DETECT)->click();
  // The upper position is sent as 0x20, the same bit that the reply carried.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS4,\x20\r"s, "^MBA\x04\r"s}));
  ExpectOnlyMessage("Setting gap detect position is successful", INFORMATION);
  Reset();
  page.GetGapDetect();
  EXPECT_EQ(page.GapDetectList()->currentIndex(), -1);
  ExpectOnlyMessage("Getting gap detect position is failed", WARNNING);
}

TEST_F(PrintPageTest, SpeedKeepsTopBitsAndKeepsPreviousChoiceOnFailure) {
  // 0x47 is 010 00111 in binary. The top three bits give 2, shown as 4ips, and the low five are
  // ignored.
  script->replies.push_back("\x47"s);
  page.GetButton(PrintPage::ROW_SPEED)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBR3,1"});
  EXPECT_EQ(page.SpeedList()->currentText(), QStringLiteral("4ips"));
  ExpectOnlyMessage("Getting speed is successful", INFORMATION);
  Reset();
  page.GetSpeed();
  EXPECT_EQ(page.SpeedList()->currentText(), QStringLiteral("4ips"));
  ExpectOnlyMessage("Getting speed is failed", WARNNING);
  // 0xE5 has all of its top three bits set, which is shown as Default.
  script->replies.push_back("\xE5"s);
  page.GetSpeed();
  EXPECT_EQ(page.SpeedList()->currentText(), QStringLiteral("Default"));
  Reset();
  page.SpeedList()->setCurrentIndex(6);
  page.SetSpeed();
  // List index 6 moved up five bits is 6 * 32 = 192, or 0xC0, with the low five bits zero.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS3,\xC0\r"s, "^MBA\x03\r"s}));
  ExpectOnlyMessage("Setting speed is successful", INFORMATION);
}

TEST_F(PrintPageTest, OffsetGetDecodesSignAndDigitsAndSetSendsTheTypedText) {
  script->replies.push_back("-012\r\n");
  page.GetButton(PrintPage::ROW_OFFSET)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^SA\r\n"});
  EXPECT_EQ(ReadMaxima(), std::vector<long>{7});
  EXPECT_TRUE(page.OffsetSign()->isChecked());
  // The sign goes to the check box and the number loses its leading zero.
  EXPECT_EQ(page.OffsetEdit()->text(), QStringLiteral("12"));
  EXPECT_TRUE(page.OffsetSign()->isEnabled());
  EXPECT_TRUE(page.OffsetEdit()->isEnabled());
  ExpectOnlyMessage("Getting offset is successful", INFORMATION);
  Reset();
  page.SetButton(PrintPage::ROW_OFFSET)->click();
  // The sign comes from the check box and the digits from the edit.
  EXPECT_EQ(Writes(), std::vector<std::string>{"SA-12\r\n"});
  ExpectOnlyMessage("Setting offset is successful", INFORMATION);
  Reset();
  page.OffsetSign()->setChecked(false);
  page.OffsetEdit()->setText(QStringLiteral("012"));
  page.SetPosition(false);
  // Here the leading zero survives, unlike in the number rows, where "007" is sent as 7.
  EXPECT_EQ(Writes(), std::vector<std::string>{"SA+012\r\n"});
  // Pasted blanks or a plus sign pass validation but do not reach the command.
  Reset();
  page.OffsetEdit()->setText(QStringLiteral(" +07 "));
  page.SetPosition(false);
  // The single plus comes from the unchecked sign box; the typed one is dropped.
  EXPECT_EQ(Writes(), std::vector<std::string>{"SA+07\r\n"});
  // "-0" is in range; its own minus would make a second sign after "+".
  Reset();
  page.OffsetEdit()->setText(QStringLiteral("-0"));
  page.SetPosition(false);
  EXPECT_EQ(Writes(), std::vector<std::string>{"SA+0\r\n"});
  // Validation also trims a no-break space and an em space, which reach
  // the bytes as 0xA0 and '?': they stay out of the command as well.
  Reset();
  page.OffsetEdit()->setText(QString::fromUtf8("\u00A015\u2003"));
  page.SetPosition(false);
  EXPECT_EQ(Writes(), std::vector<std::string>{"SA+15\r\n"});
}

TEST_F(PrintPageTest, NumberEditsTakeTypedDigitsOnly) {
  QLineEdit* edit = page.NumberEdit(PAPER_WIDTH);
  // The edit starts disabled, and a disabled widget takes no key input.
  edit->setEnabled(true);
  edit->clear();
  // The letter, the minus and the blank are dropped as they are typed. Text put in with setText is
  // not filtered this way, so the check before sending is still needed.
  QTest::keyClicks(edit, QStringLiteral("4a-0 6"));
  EXPECT_EQ(edit->text(), QStringLiteral("406"));
  // Backspace is not a digit but has to pass the filter, or typing could not be corrected.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), QStringLiteral("40"));
}

TEST_F(PrintPageTest, TearOffGetAndSet) {
  script->replies.push_back("+100\r\n");
  // The argument picks the row: true is the tear-off position, false the offset.
  page.GetPosition(true);
  EXPECT_EQ(Writes(), std::vector<std::string>{"^PI4,2\r\n"});
  EXPECT_FALSE(page.TearOffSign()->isChecked());
  EXPECT_EQ(page.TearOffEdit()->text(), QStringLiteral("100"));
  ExpectOnlyMessage("Getting tear-off/cutting position is successful", INFORMATION);
  Reset();
  page.TearOffSign()->setChecked(true);
  page.SetPosition(true);
  EXPECT_EQ(Writes(), std::vector<std::string>{"TA-100\r\n"});
  // Messages are compared to the letter, and the capitals here differ from those in the Get
  // message.
  ExpectOnlyMessage("Setting Tear-Off/Cutting position is successful", INFORMATION);
}

// A position needs at least one digit to count as read. This is stricter than the number rows,
// where "abc" is shown and reported as a success.
TEST_F(PrintPageTest, PositionReplyWithoutDigitsIsAFailure) {
  page.OffsetEdit()->setText(QStringLiteral("3"));
  script->replies.push_back("OK\r\n");
  page.GetPosition(false);
  EXPECT_EQ(page.OffsetEdit()->text(), QStringLiteral("3"));
  EXPECT_FALSE(page.SetButton(PrintPage::ROW_OFFSET)->isEnabled());
  ExpectOnlyMessage("Getting offset is failed", WARNNING);
  Reset();
  page.GetPosition(true);  // no reply at all
  ExpectOnlyMessage("Getting tear-off/cutting position is failed", WARNNING);
}

TEST_F(PrintPageTest, LabelLengthSetWorksWithoutAGetAndShowsNothing) {
  page.LabelLengthSetButton()->click();
  // Button 0 is checked from the start, so a Set sends 0 without any earlier choice. The command
  // has no line end.
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBL0"});
  page.LabelLengthButtons()[1]->setChecked(true);
  page.LabelLengthSetButton()->click();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBL0", "^MBL1"}));
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(ReadMaxima().size(), 0u);
}

TEST_F(PrintPageTest, InitializeSendsNineBytesAndReports) {
  page.InitializeButton()->click();
  // The bytes are four for ^MBU, one for 0x0F, three for ",99" and one for the carriage return.
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBU\x0F,99\r"s});
  ExpectOnlyMessage("Initialize all user setting data is successful", INFORMATION);
}

TEST(PrintPageEthernet, FailedWritesReportTheSetFailure) {
  FakePrinter printer;
  printer.ConnectEthernet();
  // The page is not handed this object, yet its messages land here, so it must exist before the
  // first action.
  ui::RecordingServices services;
  PrintPage page(*printer.port);
  // One result is used up per write, in order: width, Initialize, the two strobe writes, offset.
  // The 7 lets the first strobe write succeed so that the -1 after it decides the outcome.
  printer.tcp.script.sendResults = {-1, -1, 7, -1, -1};
  page.SetNumber(PAPER_WIDTH);
  page.Initialize();
  page.SetStrobe();  // judged by its second write
  page.SetPosition(false);
  std::vector<QString> texts;
  for (const auto& m : services.messages.messages) texts.push_back(m.text);
  EXPECT_EQ(texts, (std::vector<QString>{"Setting paper width is failed", "Initialize all user setting data is failed",
                                         "Setting strobe is failed", "Setting offset is failed"}));
  for (const auto& m : services.messages.messages) EXPECT_EQ(m.title, QStringLiteral("Warnning"));
}

}  // namespace
}  // namespace tagwright::test
