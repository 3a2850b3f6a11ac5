// The manual calibration page, and the calibration window around both pages.
#include "calibration/manual_calibration_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "calibration/calibration_manager.h"
#include "calibration/sensing_page.h"
#include "calibration_fixture.h"
#include "ui/tab_page_host.h"

namespace tagwright::test {
namespace {

// Drives the manual calibration page and the window around it through their widgets, and checks
// the bytes that reach the fake printer. Choosing a preset or editing a field changes the page
// alone; a command leaves when Execute or Cancel is clicked, and Execute builds it from what the
// lists and the edit hold at that moment. The page member is built after the base fixture's
// constructor, so the fixture must have its port ready by then, not in SetUp.
class ManualPageTest : public CalibrationFixture {
 protected:
  ManualCalibrationPage page{port()};
  void ExpectNothingReadOrShown() {
    EXPECT_TRUE(ReadMaxima().empty());
    EXPECT_TRUE(services.messages.messages.empty());
  }
};

TEST_F(ManualPageTest, InitialValuesAndExecuteWithThem) {
  EXPECT_EQ(page.MediaTypeList()->currentText(), "Gap");
  EXPECT_EQ(page.MediaTypeList()->count(), 2);
  EXPECT_EQ(page.LabelLengthEdit()->text(), "1500");
  EXPECT_EQ(page.DetectCountList()->currentText(), "8");
  EXPECT_EQ(page.DetectCountList()->count(), 12);
  EXPECT_EQ(page.DetectMarginList()->currentText(), "16");
  EXPECT_EQ(page.DetectMarginList()->count(), 19);
  EXPECT_EQ(page.DetectCountList()->accessibleName(), "No. of detect");
  EXPECT_EQ(page.DetectMarginList()->accessibleName(), "Detect margin");
  EXPECT_TRUE(Writes().empty());
  page.ExecuteButton()->click();
  // The detection count goes first and the margin second, the reverse of how the preset tables
  // below list them.
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MA8,16,1500\r"});
  ExpectNothingReadOrShown();
}

// media is the index in the media list, 0 for gap and 1 for black mark.
struct PresetCase {
  int setting;
  int media;
  QString margin, detections;
};
class Preset : public ManualPageTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Preset, SelectsTheTableItemsAndExecuteSendsThem) {
  const PresetCase& c = GetParam();
  // The medium has to be chosen before the preset is clicked, because the same setting gives
  // different margins: setting 7 selects 30 for gap and 20 for black mark.
  page.MediaTypeList()->setCurrentIndex(c.media);
  page.SettingButton(c.setting)->click();
  // A list can only show a text it contains, so this also proves that the preset's margin is among
  // the 19 items.
  EXPECT_EQ(page.DetectMarginList()->currentText(), c.margin);
  EXPECT_EQ(page.DetectCountList()->currentText(), c.detections);
  EXPECT_EQ(page.MediaTypeList()->currentIndex(), c.media);
  EXPECT_EQ(page.LabelLengthEdit()->text(), "1500");
  EXPECT_TRUE(Writes().empty());  // a preset sends nothing
  page.ExecuteButton()->click();
  EXPECT_EQ(Writes(),
            std::vector<std::string>{"^MA" + c.detections.toStdString() + "," + c.margin.toStdString() + ",1500\r"});
}

// Covers the eight settings on both media; the numbers repeat the core preset table, so a change
// there has to be made here too.
INSTANTIATE_TEST_SUITE_P(Settings, Preset,
                         ::testing::Values(PresetCase{1, 0, "6", "5"}, PresetCase{2, 0, "6", "8"},
                                           PresetCase{3, 0, "8", "5"}, PresetCase{4, 0, "8", "8"},
                                           PresetCase{5, 0, "10", "5"}, PresetCase{6, 0, "10", "8"},
                                           PresetCase{7, 0, "30", "5"}, PresetCase{8, 0, "30", "8"},
                                           PresetCase{1, 1, "4", "5"}, PresetCase{2, 1, "4", "8"},
                                           PresetCase{3, 1, "6", "5"}, PresetCase{4, 1, "6", "8"},
                                           PresetCase{5, 1, "8", "5"}, PresetCase{6, 1, "8", "8"},
                                           PresetCase{7, 1, "20", "5"}, PresetCase{8, 1, "20", "8"}));

struct LengthCase {
  const char* typed;
  std::string sent;
};
class TypedLength : public ManualPageTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(TypedLength, SentAsTypedAtOnce) {
  page.LabelLengthEdit()->clear();
  // Key events pass through the edit's own input handling, which setText could bypass, so a
  // validator that blocked letters would show up here.
  QTest::keyClicks(page.LabelLengthEdit(), QString::fromLatin1(GetParam().typed));
  page.ExecuteButton()->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{GetParam().sent});
  ExpectNothingReadOrShown();
}

// An empty length still sends the command, with nothing between the last comma and the line end,
// and letters are passed on unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, TypedLength,
                         ::testing::Values(LengthCase{"300", "^MA8,16,300\r"}, LengthCase{"", "^MA8,16,\r"},
                                           LengthCase{"12ab", "^MA8,16,12ab\r"}));

// The label length travels as 8-bit text; a preset leaves what was typed
// in the edit as it stands, even characters the printer cannot be sent.
TEST_F(ManualPageTest, PresetKeepsTheTypedLabelLengthAsItStands) {
  // The euro sign lies outside Latin-1 and the accented e inside it, so a preset that passed the
  // text through 8 bits would alter it and fail the comparison.
  const QString typed = QStringLiteral("150\u20AC\u00E9");
  page.LabelLengthEdit()->setText(typed);
  page.SettingButton(3)->click();
  EXPECT_EQ(page.LabelLengthEdit()->text(), typed);
  EXPECT_EQ(page.DetectMarginList()->currentText(), "8");
  EXPECT_TRUE(Writes().empty());
}

TEST_F(ManualPageTest, PastedLineEndDoesNotSplitTheCommand) {
  page.LabelLengthEdit()->setText(QStringLiteral("15\r^MXc"));
  page.ExecuteButton()->click();
  ASSERT_EQ(Writes().size(), 1u);
  // find returns the first carriage return; if that is the last byte, the command has exactly one
  // and can't be split.
  EXPECT_EQ(Writes().front().find('\r'), Writes().front().size() - 1);
}

TEST_F(ManualPageTest, CancelSendsTheCancelOnly) {
  page.CancelButton()->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MAC\r"});
  ExpectNothingReadOrShown();
}

// ---- The calibration window -----------------------------------------------

class CalibrationManagerTest : public CalibrationFixture {};

// Checks page order, titles and switching, and that opening, paging and closing the window write
// nothing to the printer.
TEST_F(CalibrationManagerTest, TwoPagesSensingFirstFollowingTheSelectionAndNothingSent) {
  CalibrationManager w(port());
  EXPECT_EQ(w.windowTitle(), "Manual Calibration");
  ASSERT_EQ(w.Host()->PageCount(), 2);
  EXPECT_EQ(w.Host()->Strip()->tabText(0), "F/W Ver. 1.39 or Later");
  EXPECT_EQ(w.Host()->Strip()->tabText(1), "F/W Ver. less than 1.39");
  EXPECT_EQ(w.Host()->Page(0), w.Sensing());
  EXPECT_EQ(w.Host()->Page(1), w.Manual());
  EXPECT_EQ(w.Host()->SwitchingRule(), ui::TabPageHost::Switching::FollowSelection);
  // A child widget counts as visible only once its window is shown, so the checks on the pages
  // have to come after this.
  w.show();
  EXPECT_TRUE(w.Sensing()->isVisible());
  EXPECT_FALSE(w.Manual()->isVisible());
  w.Host()->Strip()->setFocus();
  // The arrow key moves the selection on the focused tab strip, and under the FollowSelection rule
  // the shown page changes with it, without a further key.
  QTest::keyClick(w.Host()->Strip(), Qt::Key_Right);
  EXPECT_EQ(w.Host()->ShownIndex(), 1);
  EXPECT_TRUE(w.Manual()->isVisible());
  EXPECT_EQ(w.CloseButton()->text(), "CLOSE");
  EXPECT_TRUE(w.CloseButton()->isDefault());
  w.CloseButton()->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(CalibrationManagerTest, EscapeCloses) {
  CalibrationManager w(port());
  w.show();
  // The key goes to the dialog itself, where QDialog handles Escape by rejecting and hiding it.
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace tagwright::test
