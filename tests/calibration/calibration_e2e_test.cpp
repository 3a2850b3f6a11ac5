// End to end against the virtual printer: calibration over its pty (a
// serial line), status over loopback TCP and the error-code query over the
// pty. Each test checks the bytes the printer received, what it recorded,
// and what the window shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "calibration/calibration_extra_window.h"
#include "calibration/calibration_manager.h"
#include "calibration/manual_calibration_page.h"
#include "calibration/printer_status_window.h"
#include "calibration/sensing_chart.h"
#include "calibration/sensing_page.h"
#include "calibration/status_page.h"
#include "e2e_fixture.h"
#include "window_driver.h"

namespace tagwright {
namespace {

using nlohmann::json;
using test::WindowDriver;

// The real clock, except that the feed wait of a measurement is recorded
// and skipped (the virtual printer answers at once).
class FeedSkippingClock : public Clock {
 public:
  void SleepMs(int ms) override {
    // Recorded before the decision below, so skipped waits show up in the list too.
    sleeps.push_back(ms);
    // Short waits, such as the 30 ms of the error-code query, really happen; feed waits like 3200
    // or 4800 ms are only noted.
    if (ms < 1000) SystemClock().SleepMs(ms);
  }
  // Real time, which a skipped wait does not move forward.
  int64_t NowMs() override { return SystemClock().NowMs(); }
  std::vector<int> sleeps;
};

// 32 counts, the index being the level: one cluster at 3 to 5 with its peak of 900 at 4, another
// at 20 to 22 with its peak of 200 at 21, and a wide empty stretch between them.
const json WORKED = {0, 0, 0, 500, 900, 300, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 0,   50,  200, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class CalibrationEndToEnd : public EndToEndTest {
 protected:
  void Serial(json state) {
    // Set before connecting, so the feed-skipping clock is in place when the connection is made.
    portClock = &feedClock;
    test::VirtualPrinterOptions options;
    options.state = std::move(state);
    ConnectSerial(options);
  }
  void Ethernet(json state) {
    portClock = &feedClock;
    test::VirtualPrinterOptions options;
    options.state = std::move(state);
    ConnectEthernet(options);
  }
  // Waits for exactly these bytes (or the time-out) and compares.
  void ExpectReceived(const std::string& expected) { EXPECT_EQ(Received(expected.size()), expected); }
  FeedSkippingClock feedClock;
};

TEST_F(CalibrationEndToEnd, MeasureThenSaveOverSerial) {
  Serial({{"sensing", {{"gap", WORKED}, {"referenceDots", 1200}}}});
  CalibrationManager window(*port);
  SensingPage& page = *window.Sensing();
  WindowDriver::Press(page, "Check Sensing Value");
  EXPECT_TRUE(Texts().empty()) << Texts().front().toStdString();
  // That is 4 ms for each dot: 1200 * 4 = 4800.
  EXPECT_EQ(feedClock.sleeps.front(), 4800);  // 1200 dots on a serial line
  // Fields use the same index as the counts and pad them to four digits, so count 3 of WORKED,
  // 500, reads "0500".
  EXPECT_EQ(page.ValueField(3)->text(), "0500");
  EXPECT_EQ(page.ValueField(4)->text(), "0900");
  EXPECT_EQ(page.ValueField(22)->text(), "0150");
  EXPECT_EQ(page.Chart()->Counts()[21], 200);
  // The level chosen from the counts sets the value below: 16 * 8 + 8 = 136.
  EXPECT_TRUE(page.LevelButton(16)->isChecked());
  EXPECT_EQ(WindowDriver::TextOf(page, "Middle Gap Value"), "136");
  WindowDriver::Press(page, "Save Calibration");
  // The argument matches the number of commands sent so far, here one measurement and one save.
  const json state = State(2);
  EXPECT_EQ(state["sensing"]["threshold"], 136);
  EXPECT_EQ(state["sensing"]["gapCount"], 7);
  EXPECT_EQ(state["sensing"]["lastMedia"], "G");
  ExpectReceived("^MXd,1200,G\r^MXs,136,7\r");
  // Saving also clears the measurement: the fields return to zero and the chart counts as
  // unmeasured.
  EXPECT_EQ(page.ValueField(4)->text(), "0000");
  EXPECT_FALSE(page.Chart()->Measured());
}

TEST_F(CalibrationEndToEnd, BlackMarkPickedLevelAndGapCountThenCancelOverSerial) {
  Serial({{"sensing", {{"blackMark", WORKED}, {"scaleWithDots", false}}}});
  CalibrationManager window(*port);
  SensingPage& page = *window.Sensing();
  WindowDriver::Press(page, "B");
  // 100 mm go out as 800 dots in the ^MXd command, 8 dots to the millimetre.
  WindowDriver::Type(page, "Label Length : (mm)", "100");
  WindowDriver::Press(page, "Check Sensing Value");
  // 800 dots at 4 ms each.
  EXPECT_EQ(feedClock.sleeps.front(), 3200);
  // The counts are those of the gap test, yet black mark media leads to level 8 instead of 16.
  EXPECT_TRUE(page.LevelButton(8)->isChecked());
  // A level picked by hand replaces the proposed one, and the save sends its value: 10 * 8 + 8 =
  // 88.
  page.LevelButton(10)->click();
  EXPECT_EQ(WindowDriver::TextOf(page, "Middle Gap Value"), "88");
  WindowDriver::Choose(page, "Gap Count", "9");
  WindowDriver::Press(page, "Save Calibration");
  WindowDriver::Press(page, "Cancel Calibration");
  const json state = State(3);
  EXPECT_EQ(state["sensing"]["threshold"], 88);
  EXPECT_EQ(state["sensing"]["gapCount"], 9);
  EXPECT_EQ(state["sensing"]["cancels"], 1);
  ExpectReceived("^MXd,800,B\r^MXs,88,9\r^MXc\r");
}

TEST_F(CalibrationEndToEnd, CloseClustersSavedFromTheExtraWindowOverSerial) {
  json gap = json::array();
  // Only level 11 lies empty between the two peaks, unlike the wide stretch in WORKED; this is
  // what brings up the extra window.
  for (int i = 0; i < 32; ++i) gap.push_back(i == 10 ? 500 : i == 12 ? 300 : 0);
  Serial({{"sensing", {{"gap", gap}, {"scaleWithDots", false}}}});
  // Queued before the measurement, because the dialog opens and is answered inside that button
  // press.
  services.modal.steps.push_back([](QDialog& d) {
    WindowDriver::Press(d, "Save Calibration");
    WindowDriver::Press(d, "OK");
    return d.result();
  });
  CalibrationManager window(*port);
  WindowDriver::Press(*window.Sensing(), "Check Sensing Value");
  EXPECT_EQ(services.modal.titles, std::vector<QString>{"Calibration Extra"});
  // 90 is not a multiple of eight as the level values 136 and 88 are; it comes back from the extra
  // window and is also what the printer stores.
  EXPECT_EQ(WindowDriver::TextOf(*window.Sensing(), "Middle Gap Value"), "90");
  const json state = State(2);
  EXPECT_EQ(state["sensing"]["threshold"], 90);
  EXPECT_EQ(state["sensing"]["gapCount"], 7);
}

TEST_F(CalibrationEndToEnd, ManualCalibrationOverSerial) {
  Serial(json::object());
  CalibrationManager window(*port);
  ManualCalibrationPage& page = *window.Manual();
  WindowDriver::Choose(page, "Media Type", "Black Mark");
  // The preset fills in the three numbers sent below: count 5, margin 20 and length 1500. The
  // media type chosen above does not appear in the command.
  WindowDriver::Press(page, "Setting 7");
  WindowDriver::Press(page, "Execute Manual Calibration");
  WindowDriver::Press(page, "Cancel Calibration");
  const json state = State(2);
  // These three are recorded as text, unlike the numeric sensing values, so they are compared with
  // strings.
  EXPECT_EQ(state["manualCalibration"]["detectCount"], "5");
  EXPECT_EQ(state["manualCalibration"]["detectMargin"], "20");
  EXPECT_EQ(state["manualCalibration"]["labelLength"], "1500");
  EXPECT_EQ(state["manualCalibration"]["executions"], 1);
  EXPECT_EQ(state["manualCalibration"]["cancels"], 1);
  ExpectReceived("^MA5,20,1500\r^MAC\r");
  EXPECT_TRUE(Texts().empty());
}

std::vector<QString> Checked(const StatusPage& page) { return page.Checked(); }

TEST_F(CalibrationEndToEnd, StatusQueriesOverEthernet) {
  // Paper Empty is 0x80 in the ^cu reply but 0x02 in the CPS reply, so each page needs its own bit
  // table. In the ^cp reply only the second byte has a bit set.
  Ethernet({{"status", {{"cp", {0x00, 0x40}}, {"cu", 0x80}, {"cps", 0x02}, {"ee", "08"}}}});
  PrinterStatusWindow window(*port);
  WindowDriver::Press(*window.Page(PrinterStatusWindow::CP_PAGE), "^CP Command Test");
  WindowDriver::Press(*window.Page(PrinterStatusWindow::CU_PAGE), "^CU Command Test");
  WindowDriver::Press(*window.Page(PrinterStatusWindow::CPS_PAGE), "CPS Command Test");
  WindowDriver::Press(*window.Page(PrinterStatusWindow::EE_PAGE), "^ee Command Test");
  EXPECT_EQ(Checked(*window.Page(PrinterStatusWindow::CP_PAGE)), std::vector<QString>{"On Printing label"});
  EXPECT_EQ(Checked(*window.Page(PrinterStatusWindow::CU_PAGE)), std::vector<QString>{"Paper Empty"});
  EXPECT_EQ(Checked(*window.Page(PrinterStatusWindow::CPS_PAGE)), std::vector<QString>{"Paper Empty"});
  EXPECT_TRUE(Checked(*window.Page(PrinterStatusWindow::EE_PAGE)).empty());
  EXPECT_EQ(Texts(), std::vector<QString>{"This Command is applied in Serial Interface only!"});
  ExpectReceived("^cp\r^cu\rCPS\r");  // the error-code query never went out
  // Three and not four: the refused ^ee press is not counted.
  EXPECT_EQ(State(3)["status"]["queries"], 3);
}

TEST_F(CalibrationEndToEnd, ErrorCodeOverSerial) {
  Serial({{"status", {{"ee", "73"}}}});
  PrinterStatusWindow window(*port);
  StatusPage& page = *window.Page(PrinterStatusWindow::EE_PAGE);
  WindowDriver::Press(page, "^ee Command Test");
  EXPECT_TRUE(Texts().empty());
  // The code "73" checks exactly one entry.
  EXPECT_EQ(Checked(page), std::vector<QString>{"Illegal Interrupt"});
  ExpectReceived("^ee\r");
  EXPECT_EQ(feedClock.sleeps.front(), 30);
}

TEST_F(CalibrationEndToEnd, MalformedErrorCodeOverSerialIsLeftClear) {
  // The code is followed by line feed and then carriage return; with this ending the page must
  // reject the whole reply rather than show what the digits say.
  Serial({{"status", {{"ee", "08"}, {"eeTail", "\n\r"}}}});
  PrinterStatusWindow window(*port);
  StatusPage& page = *window.Page(PrinterStatusWindow::EE_PAGE);
  WindowDriver::Press(page, "^ee Command Test");
  EXPECT_EQ(Texts(), std::vector<QString>{"Status Data Read Fail!"});
  // The rejected reply leaves no box checked, so a failed read cannot pass for a reported error.
  EXPECT_TRUE(Checked(page).empty());
  ExpectReceived("^ee\r");
}

}  // namespace
}  // namespace tagwright
