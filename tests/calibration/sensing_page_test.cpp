// The sensing page and the "Calibration Extra" window offscreen.
#include "calibration/sensing_page.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <limits>
#include <map>

#include "calibration/calibration_extra_window.h"
#include "calibration/sensing_chart.h"
#include "calibration_fixture.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;

// Cyan on navy marks a peak, both in the value fields and in the chart. Grey is the text of the
// other fields and the colour of an ordinary bar.
const QColor CYAN(0, 255, 255), NAVY(0, 0, 128), GREY(128, 128, 128);

// A measurement reply: 32 counts, low byte first.
std::string Reply(const std::map<int, uint16_t>& nonZero) {
  // Level n fills bytes 2n and 2n + 1, so a level must lie in 0 to 31; a higher one would write
  // past the 64 bytes. Levels left out of the map count zero.
  std::string r(64, '\0');
  for (const auto& [level, count] : nonZero) {
    // A count of 900 at level 4 is 0x0384, so byte 8 becomes 0x84 and byte 9 becomes 0x03.
    r[static_cast<size_t>(2 * level)] = static_cast<char>(count & 0xFF);
    r[static_cast<size_t>(2 * level + 1)] = static_cast<char>(count >> 8);
  }
  return r;
}
// Two clusters far apart: levels 3 to 5 with the peak at 4, and levels 20 to 22 with the peak at
// 21. Level n stands for the value 8n + 8, so the peaks are the values 40 and 176. Many expected
// numbers below follow from these, so a change here moves them too.
const std::map<int, uint16_t> WORKED = {{3, 500}, {4, 900}, {5, 300}, {20, 50}, {21, 200}, {22, 150}};

// Drives the page through its own widgets and reads the outcome back from the widgets, from
// Values() and from the chart. The printer's side is scripted: replies are queued before the click
// that needs them, and Writes() gives the commands that went out.
class SensingPageTest : public CalibrationFixture {
 protected:
  // The base fixture is built before this member, so port() can be used here, and the page is
  // destroyed before the fixture it refers to.
  SensingPage page{port()};

  // The reply must be queued first, because the click runs the whole measurement before it
  // returns; tests check the result on the very next line. The Ethernet case of MeasureWait has a
  // script of its own and does not go through this helper.
  void Measure(const std::string& reply) {
    script->replies.push_back(reply);
    page.CheckButton()->click();
  }
  std::vector<int> EnabledLevels() const {
    std::vector<int> out;
    for (int i = 0; i < SENSING_LEVELS; ++i)
      if (page.LevelButton(i)->isEnabled()) out.push_back(i);
    return out;
  }
  // Gives -1 when no level is checked. A level can be checked while it is disabled, as after an
  // all-zero gap measurement, so this looks at every button and not just at EnabledLevels().
  int CheckedLevel() const {
    for (int i = 0; i < SENSING_LEVELS; ++i)
      if (page.LevelButton(i)->isChecked()) return i;
    return -1;
  }
  // The threshold edit, the gap count list and the save button have to switch together. The edit's
  // state is the answer, and a control that disagrees with it fails the test.
  bool StepTwoEnabled() const {
    const bool middle = page.MiddleGapEdit()->isEnabled();
    EXPECT_EQ(page.GapCountList()->isEnabled(), middle);
    EXPECT_EQ(page.SaveButton()->isEnabled(), middle);
    return middle;
  }
  // Idle describes the display: fields, buttons, marks and chart. The counts in Values() and the
  // texts of the threshold and gap count are left out on purpose, since they survive a save or a
  // cancel.
  void ExpectIdle() {
    for (int i = 0; i < SENSING_LEVELS; ++i) {
      EXPECT_EQ(page.ValueField(i)->text(), "0000") << i;
      EXPECT_FALSE(page.LevelButton(i)->isEnabled()) << i;
      EXPECT_FALSE(page.Values().peakMarks[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(page.ValueField(i)->palette().color(QPalette::Text), GREY) << i;
    }
    EXPECT_EQ(CheckedLevel(), -1);
    EXPECT_EQ(page.Values().selectedLevel, -1);
    EXPECT_FALSE(StepTwoEnabled());
    EXPECT_FALSE(page.Chart()->Measured());
  }
};

TEST_F(SensingPageTest, OpensIdleWithTheInitialValuesAndSendsNothing) {
  for (int i = 0; i < SENSING_LEVELS; ++i) {
    // Level 0 reads "008 :" and level 31 reads "256 :", one step of 8 for each level.
    EXPECT_EQ(page.LevelButton(i)->text(), QString::asprintf("%03d :", i * 8 + 8));
    EXPECT_EQ(page.ValueField(i)->accessibleName(), QString::asprintf("%03d", i * 8 + 8));
  }
  ExpectIdle();
  EXPECT_TRUE(page.GapButton()->isChecked());
  EXPECT_FALSE(page.BlackMarkButton()->isChecked());
  EXPECT_EQ(page.LabelLengthEdit()->text(), "150");
  EXPECT_EQ(page.MiddleGapEdit()->text(), "0");
  EXPECT_EQ(page.GapCountList()->currentText(), "7");
  EXPECT_EQ(page.GapCountList()->count(), 7);
  for (QWidget* w : std::vector<QWidget*>{page.GapButton(), page.BlackMarkButton(), page.LabelLengthEdit(),
                                          page.CheckButton(), page.CancelButton()})
    EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(page.LabelLengthEdit()->accessibleName(), "Label Length : (mm)");
  EXPECT_EQ(page.MiddleGapEdit()->accessibleName(), "Middle Gap Value");
  EXPECT_TRUE(Writes().empty());
}

struct WaitCase {
  PortKind kind;
  int waitMs;
};
// Each case measures with the initial label length of 150 mm, which is 1200 dots at 8 dots per mm,
// so the command is the same and the wait alone depends on the connection.
class MeasureWait : public SensingPageTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(MeasureWait, FeedWaitByConnectionUnderTheWaitCursor) {
  Connect(GetParam().kind);
  // Ethernet has its own script, and here the 64 bytes arrive as two pieces of 32, so one read
  // need not bring the whole reply.
  if (GetParam().kind == PortKind::Ethernet)
    printer.tcp.script.replies = {Reply(WORKED).substr(0, 32), Reply(WORKED).substr(32)};
  else
    script->replies.push_back(Reply(WORKED));
  page.CheckButton()->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MXd,1200,G\r"});
  ASSERT_FALSE(probe.sleeps.empty());
  EXPECT_EQ(probe.sleeps.front(), GetParam().waitMs);
  EXPECT_TRUE(probe.busy.front());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // and down again
}

// For 1200 dots the waits come to 4 ms a dot on serial, 6 ms on parallel and USB, and 2 ms on
// Ethernet.
INSTANTIATE_TEST_SUITE_P(Kinds, MeasureWait,
                         ::testing::Values(WaitCase{PortKind::Serial, 4800}, WaitCase{PortKind::Parallel, 7200},
                                           WaitCase{PortKind::Usb, 7200}, WaitCase{PortKind::Ethernet, 2400}));

// No dots means no feed to wait for: not even a sleep of zero is recorded, and a single read asks
// for the full 64 bytes.
TEST_F(SensingPageTest, LabelLengthZeroSendsZeroDotsAndReadsAtOnce) {
  page.LabelLengthEdit()->setText("0");
  Measure(Reply(WORKED));
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MXd,0,G\r"});
  EXPECT_TRUE(probe.sleeps.empty());
  EXPECT_EQ(ReadMaxima(), std::vector<long>{64});
}

// 2147483647 mm times 8 is 17179869176 dots, and times 4 ms it is 68719476704 ms. Neither fits a
// 32-bit int, so both the command and the total wait need 64-bit arithmetic.
TEST_F(SensingPageTest, ExtremeLabelLengthsNeitherOverflowNorWaitBackwards) {
  page.LabelLengthEdit()->setText("2147483647");
  Measure(Reply(WORKED));
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MXd,17179869176,G\r"});
  EXPECT_EQ(probe.Slept(), int64_t{std::numeric_limits<int>::max()} * 8 * 4);
  // The first measurement's records are dropped so that the checks below see the second one alone.
  // There -5 mm gives -40 dots, which are sent as they are but must not become a wait.
  script->events.clear();
  probe.sleeps.clear();
  page.LabelLengthEdit()->setText("-5");
  page.BlackMarkButton()->setChecked(true);
  Measure(Reply(WORKED));
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MXd,-40,B\r"});
  EXPECT_TRUE(probe.sleeps.empty());
}

// The bad text costs one message and does not stop the measurement. The length falls back to 150,
// hence the 1200 dots in the command.
TEST_F(SensingPageTest, BadLabelLengthIsPromptedAndTheMeasurementGoesOn) {
  page.LabelLengthEdit()->setText("12x");
  Measure(Reply(WORKED));
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Please enter an integer.");
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MXd,1200,G\r"});  // the value it had
}

// The peaks at 4 and 21 have their midpoint at 12.5. For gap paper the candidates run from 12 up
// to 20, just below the upper peak, and the proposal is their middle, level 16, whose value is 16
// * 8 + 8 = 136.
TEST_F(SensingPageTest, GapMeasurementShowsCountsPeaksCandidatesAndProposal) {
  Measure(Reply(WORKED));
  EXPECT_TRUE(services.messages.messages.empty());
  EXPECT_TRUE(services.modal.titles.empty());  // peaks far apart: no extra window
  EXPECT_EQ(page.ValueField(4)->text(), "0900");
  EXPECT_EQ(page.ValueField(21)->text(), "0200");
  EXPECT_EQ(page.ValueField(0)->text(), "0000");
  // The peak colours may appear at the two peaks and nowhere else, so the neighbours of a peak,
  // such as level 5 with its 300, have to stay grey.
  for (int i = 0; i < SENSING_LEVELS; ++i) {
    const QPalette colours = page.ValueField(i)->palette();
    if (i == 4 || i == 21) {
      EXPECT_EQ(colours.color(QPalette::Text), CYAN) << i;
      EXPECT_EQ(colours.color(QPalette::Base), NAVY) << i;
    } else {
      EXPECT_EQ(colours.color(QPalette::Text), GREY) << i;
      EXPECT_NE(colours.color(QPalette::Base), NAVY) << i;
    }
  }
  EXPECT_EQ(EnabledLevels(), (std::vector<int>{12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_EQ(CheckedLevel(), 16);
  EXPECT_EQ(page.MiddleGapEdit()->text(), "136");
  EXPECT_TRUE(StepTwoEnabled());
  // The chart: bars, the peaks, and the threshold where the level scale
  // puts 136 (the centre of level 16).
  EXPECT_TRUE(page.Chart()->Measured());
  EXPECT_EQ(page.Chart()->Counts()[4], 900);
  EXPECT_EQ(page.Chart()->Threshold(), 136);
  EXPECT_DOUBLE_EQ(page.Chart()->ThresholdX(), page.Chart()->Column(16).center().x());
  EXPECT_EQ(page.Chart()->accessibleDescription(),
            "Peaks at levels 040 (count 900) and 176 (count 200); threshold 136");
  // What a screen reader reads from a value field: its count.
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(page.ValueField(4));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(QAccessible::Value), "0900");
  EXPECT_EQ(field->text(QAccessible::Name), "040");
}

// The same counts as in the gap test, but the candidates now lie on the lower side, from 5, just
// above the lower peak, to 12. Their middle, 8.5, comes down to level 8, and 8 * 8 + 8 is 72.
TEST_F(SensingPageTest, BlackMarkMeasurementProposesFromTheLowerPeak) {
  page.BlackMarkButton()->click();
  Measure(Reply(WORKED));
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MXd,1200,B\r"});
  EXPECT_EQ(EnabledLevels(), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(CheckedLevel(), 8);
  EXPECT_EQ(page.MiddleGapEdit()->text(), "72");
}

// 40 bytes carry the counts of levels 0 to 19, so the upper cluster never arrives. The failure is
// reported without a second command, and the page still goes on to step two with what it has.
TEST_F(SensingPageTest, ShortReplyIsReadOnceMoreAndWhatCameIsKept) {
  script->replies.push_back(Reply(WORKED).substr(0, 40));
  // Runs while the message is being shown, the one moment at which a wait cursor left standing
  // could be noticed.
  services.messages.onShow = [&](const ui::RecordedMessage&) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // no busy cursor over the box
  };
  page.CheckButton()->click();
  ExpectOnlyPlainMessage("Sensing Data Read Fail!");
  EXPECT_EQ(Writes().size(), 1u);
  // Later reads ask for 64 bytes again, not for the 24 still missing.
  for (long maximum : ReadMaxima()) EXPECT_EQ(maximum, 64);
  EXPECT_GE(ReadMaxima().size(), 2u);
  // The first 20 counts as they came, the rest nothing.
  EXPECT_EQ(page.ValueField(3)->text(), "0500");
  EXPECT_EQ(page.ValueField(5)->text(), "0300");
  for (int i = 20; i < SENSING_LEVELS; ++i) EXPECT_EQ(page.ValueField(i)->text(), "0000") << i;
  EXPECT_TRUE(StepTwoEnabled());
}

// Level 20 stands for 20 * 8 + 8 = 168. Edit, Values() and chart must agree after the click, since
// the threshold is held in view in three places.
TEST_F(SensingPageTest, LevelClickSetsTheValueAndMovesTheThresholdLine) {
  Measure(Reply(WORKED));
  page.LevelButton(20)->click();
  EXPECT_EQ(page.MiddleGapEdit()->text(), "168");
  EXPECT_EQ(page.Values().middleGapValue, 168);
  EXPECT_EQ(page.Chart()->Threshold(), 168);
  EXPECT_DOUBLE_EQ(page.Chart()->ThresholdX(), page.Chart()->Column(20).center().x());
  EXPECT_TRUE(Writes().size() == 1u);  // a click sends nothing
}

TEST_F(SensingPageTest, SaveWithoutALevelSendsNothing) {
  page.SaveButton()->setEnabled(true);  // not reachable from the idle page, but the rule holds
  // Called directly, so the rule is tested in the method itself and does not lean on the button
  // being disabled.
  page.SaveCalibration();
  ExpectOnlyPlainMessage("Select the Sensening Level");
  EXPECT_TRUE(Writes().empty());
}

// The gap count sent is the text of the chosen entry, not its index: entry 6 goes out as 10.
TEST_F(SensingPageTest, SaveSendsThresholdAndGapCountThenReturnsToIdle) {
  Measure(Reply(WORKED));
  page.GapCountList()->setCurrentIndex(6);  // "10"
  page.SaveButton()->click();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MXd,1200,G\r", "^MXs,136,10\r"}));
  EXPECT_TRUE(services.messages.messages.empty());
  ExpectIdle();
  // The counts stay with the page; only the display is reset.
  EXPECT_EQ(page.Values().counts[4], 900);
  EXPECT_EQ(page.MiddleGapEdit()->text(), "136");
  EXPECT_EQ(page.GapCountList()->currentText(), "10");
}

// The first cancel comes before any measurement and is sent all the same. After the second the
// display is idle, yet the counts remain.
TEST_F(SensingPageTest, CancelSendsTheCancelAndReturnsToIdleMeasuredOrNot) {
  page.CancelButton()->click();
  Measure(Reply(WORKED));
  page.CancelButton()->click();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MXc\r", "^MXd,1200,G\r", "^MXc\r"}));
  ExpectIdle();
  EXPECT_EQ(page.Values().counts[21], 200);
}

// 140 belongs to no level, because 8n + 8 gives 136 and then 144. That it is saved shows that the
// edit, not the checked level, decides what is sent.
TEST_F(SensingPageTest, TypedThresholdIsSavedAndFollowedByTheLine) {
  Measure(Reply(WORKED));
  page.MiddleGapEdit()->setText(QString());
  QTest::keyClicks(page.MiddleGapEdit(), "140");
  EXPECT_EQ(page.Chart()->Threshold(), 140);
  page.SaveButton()->click();
  EXPECT_EQ(Writes().back(), "^MXs,140,7\r");
}

// The edit keeps out typed signs and letters, but a paste gets anything in;
// the line then stands at the end of the scale it lies beyond.
TEST_F(SensingPageTest, PastedExtremeThresholdsPutTheLineAtTheScaleEnds) {
  Measure(Reply(WORKED));
  SensingChart& chart = *page.Chart();
  chart.resize(chart.sizeHint());
  // Spans the columns from the left edge of level 0 to the right edge of level 31; its two sides
  // are where a line beyond the scale must stand. The height plays no part.
  const QRectF area(chart.Column(0).left(), 0, chart.Column(31).right() - chart.Column(0).left(), 1);
  struct Extreme {
    const char* text;
    double x;
  };
  // Both negative values would leave the range of int if a level step of 8 were subtracted from
  // them; -2147483641 is the first to do so, as it would give -2147483649.
  for (const Extreme& e : {Extreme{"2147483647", area.right()}, Extreme{"-2147483648", area.left()},
                           Extreme{"-2147483641", area.left()}}) {
    page.MiddleGapEdit()->clear();
    QApplication::clipboard()->setText(QString::fromLatin1(e.text));
    page.MiddleGapEdit()->paste();
    ASSERT_EQ(page.MiddleGapEdit()->text(), e.text);
    EXPECT_EQ(chart.Threshold(), page.MiddleGapEdit()->text().toInt()) << e.text;
    EXPECT_DOUBLE_EQ(chart.ThresholdX(), e.x) << e.text;
    chart.grab();  // and draws
  }
}

// The colour drawn at the foot of a level's column (where any bar starts).
QColor FootOf(SensingChart& chart, int level) {
  // Grabbing renders the widget as it is now, so each call sees the current state. The point lies
  // just above the column's bottom edge, where even a low bar covers it.
  const QImage image = chart.grab().toImage();
  const QRectF column = chart.Column(level);
  return image.pixelColor(QPoint(static_cast<int>(column.center().x()), static_cast<int>(column.bottom()) - 2));
}

// The checks before the measurement show that neither colour is there by itself, so finding them
// afterwards proves that bars were drawn. Saving returns the page to idle and takes the bars away
// again.
TEST_F(SensingPageTest, ChartDrawsBarsOnlyWhileMeasured) {
  SensingChart& chart = *page.Chart();
  chart.resize(chart.sizeHint());
  EXPECT_NE(FootOf(chart, 4), CYAN);
  EXPECT_NE(FootOf(chart, 5), GREY);
  Measure(Reply(WORKED));
  EXPECT_EQ(FootOf(chart, 4), CYAN);  // a peak, cyan on navy
  EXPECT_EQ(FootOf(chart, 21), CYAN);
  EXPECT_EQ(FootOf(chart, 5), GREY);   // an ordinary bar
  EXPECT_NE(FootOf(chart, 10), GREY);  // no count, no bar
  page.SaveButton()->click();
  EXPECT_NE(FootOf(chart, 4), CYAN);
  EXPECT_NE(FootOf(chart, 5), GREY);
  EXPECT_EQ(chart.accessibleDescription(), "No distribution measured");
}

// ---- The extra window, run from the page ------------------------------------

struct ExtraSeen {
  QString title;
  std::vector<QString> captions;
  QString value, gapCount, low, lowCount, high, highCount;
  // Stays -1 when none of the eight buttons is checked.
  int checked = -1;
};

// Copies the window's texts out while it is open, so that a test can compare them after the dialog
// has closed. The cast is unchecked: the dialog passed in must be the extra window.
ExtraSeen Look(QDialog& dialog) {
  auto& w = static_cast<CalibrationExtraWindow&>(dialog);
  ExtraSeen seen;
  seen.title = w.windowTitle();
  for (int j = 0; j < 8; ++j) {
    seen.captions.push_back(w.DetailButton(j)->text());
    if (w.DetailButton(j)->isChecked()) seen.checked = j;
  }
  seen.value = w.MiddleGapEdit()->text();
  seen.gapCount = w.GapCountEdit()->text();
  seen.low = w.LowLevelLabel()->text();
  seen.lowCount = w.LowCountLabel()->text();
  seen.high = w.HighLevelLabel()->text();
  seen.highCount = w.HighCountLabel()->text();
  return seen;
}

// With no counts the gap search ends at the top: level 31 is checked though no level is enabled,
// and the window shows 256 as its low level. The window's own value is 0, and OK puts that in
// place of the page's proposal.
TEST_F(SensingPageTest, AllZeroGapOpensTheExtraWindowWithNothingOffered) {
  ExtraSeen seen;
  services.modal.steps.push_back([&](QDialog& d) {
    seen = Look(d);
    static_cast<CalibrationExtraWindow&>(d).OkButton()->click();
    return d.result();
  });
  Measure(Reply({}));
  EXPECT_EQ(seen.title, "Calibration Extra");
  EXPECT_EQ(seen.captions, std::vector<QString>(8));
  EXPECT_EQ(seen.value, "0");
  EXPECT_EQ(seen.checked, 4);
  EXPECT_EQ(seen.low, "256 : ");
  EXPECT_EQ(seen.lowCount, "000");
  EXPECT_EQ(CheckedLevel(), 31);
  EXPECT_TRUE(EnabledLevels().empty());
  EXPECT_EQ(page.MiddleGapEdit()->text(), "0");  // OK handed back the window's 0
  EXPECT_TRUE(StepTwoEnabled());
}

// With no counts a black mark measurement ends at the bottom instead, at level 0 with the value 8.
// Rejecting the dialog leaves that proposal in the page's edit.
TEST_F(SensingPageTest, EmptyBlackMarkComesToLevelZero) {
  page.BlackMarkButton()->click();
  ExtraSeen seen;
  services.modal.steps.push_back([&](QDialog& d) {
    seen = Look(d);
    return static_cast<int>(QDialog::Rejected);
  });
  Measure(Reply({}));
  EXPECT_EQ(seen.title, "Calibration Extra");
  EXPECT_EQ(seen.captions, std::vector<QString>(8));
  EXPECT_EQ(seen.low, "008 : ");
  EXPECT_EQ(seen.high, "008 : ");
  EXPECT_EQ(CheckedLevel(), 0);
  EXPECT_EQ(page.MiddleGapEdit()->text(), "8");  // closed without OK: the proposal stays
  EXPECT_TRUE(page.Values().peakMarks[0]);
}

// Peaks at levels 10 and 12 are the values 88 and 104, too close for steps of 8. The window offers
// eight values in steps of 1, falling from 94 to 87, and starts on the fifth, 90. The one clicked
// reaches the page, the chart and the saved command once OK is pressed.
TEST_F(SensingPageTest, CloseClustersOfferFinerValuesAndAClickShowsItsValueAtOnce) {
  ExtraSeen before;
  QString afterClick;
  services.modal.steps.push_back([&](QDialog& d) {
    auto& w = static_cast<CalibrationExtraWindow&>(d);
    before = Look(d);
    w.DetailButton(0)->click();
    afterClick = w.MiddleGapEdit()->text();
    w.OkButton()->click();
    return d.result();
  });
  page.GapCountList()->setCurrentIndex(1);  // "5"
  Measure(Reply({{10, 500}, {12, 300}}));
  EXPECT_EQ(before.captions.front(), "094 :");
  EXPECT_EQ(before.captions.back(), "087 :");
  EXPECT_EQ(before.value, "90");
  EXPECT_EQ(before.gapCount, "5");
  EXPECT_EQ(before.low, "088 : ");
  EXPECT_EQ(before.lowCount, "500");
  EXPECT_EQ(before.high, "104 : ");
  EXPECT_EQ(before.highCount, "300");
  EXPECT_EQ(afterClick, "94");
  EXPECT_EQ(page.MiddleGapEdit()->text(), "94");
  EXPECT_EQ(page.Chart()->Threshold(), 94);
  page.SaveButton()->click();
  EXPECT_EQ(Writes().back(), "^MXs,94,5\r");
}

// For black marks the eight values rise, from 82 to 89, and the fifth, 86, is the starting value.
TEST_F(SensingPageTest, BlackMarkCloseClustersCountUpFromTheLowerPeak) {
  page.BlackMarkButton()->click();
  ExtraSeen seen;
  services.modal.steps.push_back([&](QDialog& d) {
    seen = Look(d);
    return static_cast<int>(QDialog::Rejected);
  });
  Measure(Reply({{10, 300}, {12, 500}}));
  EXPECT_EQ(seen.captions.front(), "082 :");
  EXPECT_EQ(seen.captions.back(), "089 :");
  EXPECT_EQ(seen.value, "86");
}

// The first save sends the window's 90 with the page's gap count; the second sends nothing and
// prompts. The page keeps its own proposal of 96, midway between 88 and 104, because the dialog
// was rejected.
TEST_F(SensingPageTest, ExtraWindowSavesOnceThenRefuses) {
  services.modal.steps.push_back([&](QDialog& d) {
    auto& w = static_cast<CalibrationExtraWindow&>(d);
    w.SaveButton()->click();
    w.SaveButton()->click();
    return static_cast<int>(QDialog::Rejected);
  });
  Measure(Reply({{10, 500}, {12, 300}}));
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MXd,1200,G\r", "^MXs,90,7\r"}));
  ExpectOnlyPlainMessage("Select the Sensening Level");
  EXPECT_EQ(page.MiddleGapEdit()->text(), "96");  // closed without OK
}

// QDialog turns Escape into reject(), so calling that stands for the key. The first window has its
// own scope and is gone before the second one is built from the same inputs.
TEST(CalibrationExtra, EscapeHandsNothingBackAndOkTakesTheTypedValue) {
  ui::RecordingServices services;
  FakePrinter printer;
  printer.ConnectSerial();
  CalibrationExtraInputs inputs;
  inputs.lo = 10;
  inputs.hi = 11;
  {
    CalibrationExtraWindow w(*printer.port, inputs);
    EXPECT_EQ(w.MiddleGapEdit()->text(), "81");
    w.reject();
    EXPECT_EQ(w.result(), QDialog::Rejected);
  }
  CalibrationExtraWindow w(*printer.port, inputs);
  w.MiddleGapEdit()->setText("77");
  w.OkButton()->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(w.ExtraValue(), 77);
}

}  // namespace
}  // namespace tagwright::test
