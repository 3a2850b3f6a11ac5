// The status window and its four pages offscreen.
#include "calibration/printer_status_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "app/tool_windows.h"
#include "calibration/status_page.h"
#include "calibration_fixture.h"
#include "ui/tab_page_host.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;
using Captions = std::vector<QString>;

// Tests the status window offscreen: a click on a page's test button sends one query, waits, reads
// the reply and shows the decoded bits or code as checked boxes. Replies are queued on the script
// before the click, and afterwards the recorded writes, sleeps, read sizes and messages are
// compared. The window member is bound to the port the fixture starts with, so tests that connect
// another kind of port build a window of their own. CheckAll sets the boxes beforehand to reveal a
// page that fails to clear old results.
class StatusWindowTest : public CalibrationFixture {
 protected:
  PrinterStatusWindow window{port()};
  StatusPage& Page(StatusQuery q) { return *window.Page(q); }
  // Every box checked, so that a test sees that a failed read clears them.
  void CheckAll(StatusPage& page) {
    for (int i = 0; i < page.BoxCount(); ++i) page.Box(i)->setChecked(true);
  }
};

// The three arrays follow the page order, cp, cu, ee, CPS, and the texts must match in letter case
// too: the cp tab is in lower case while its button is in capitals.
TEST_F(StatusWindowTest, FourPagesWithClearBoxesAndNothingSent) {
  EXPECT_EQ(window.windowTitle(), "Check Printer Status");
  ASSERT_EQ(window.Host()->PageCount(), 4);
  const char* tabs[] = {"^cp Command", "^cu Command", "^ee Command", "CPS Command"};
  const char* buttons[] = {"^CP Command Test", "^CU Command Test", "^ee Command Test", "CPS Command Test"};
  const int boxes[] = {10, 7, 19, 9};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window.Host()->Strip()->tabText(i), tabs[i]);
    EXPECT_EQ(window.Page(i)->TestButton()->text(), buttons[i]);
    EXPECT_EQ(window.Page(i)->BoxCount(), boxes[i]);
    EXPECT_TRUE(window.Page(i)->Checked().empty());
  }
  EXPECT_EQ(window.Host()->SwitchingRule(), ui::TabPageHost::Switching::FollowSelection);
  EXPECT_EQ(window.CloseButton()->text(), "CLOSE");
  window.show();
  window.Host()->Strip()->setCurrentIndex(2);
  EXPECT_TRUE(window.Page(2)->isVisible());
  EXPECT_TRUE(Writes().empty());
}

// The boxes are indicators, so a click must leave them as they are, whether clear or set by a
// reply. Both states are tried, because a box that merely refused to be checked would pass the
// first half.
TEST_F(StatusWindowTest, BoxesOnlyDisplayAndExposeTheirState) {
  StatusPage& page = Page(STATUS_CU);
  page.Box(0)->click();
  EXPECT_FALSE(page.Box(0)->isChecked());
  script->replies.push_back("\x80");
  page.TestButton()->click();
  page.Box(0)->click();
  EXPECT_TRUE(page.Box(0)->isChecked());
  // Assistive technology has to see the same state and name as the screen, although the box takes
  // no clicks.
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(page.Box(0));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->state().checked);
  EXPECT_EQ(box->text(QAccessible::Name), "Paper Empty");
  EXPECT_TRUE(Writes().size() == 1u);
}

struct DecodeCase {
  StatusQuery query;
  std::string reply;
  Captions checked;
};
class PageDecode : public StatusWindowTest, public ::testing::WithParamInterface<DecodeCase> {};

// A whole reply takes one read that asks for exactly the size in the query table, and no message
// appears. Command, pause and size are taken from that table here; it is the checked boxes that
// are spelled out per case.
TEST_P(PageDecode, QueryPauseReadAndDecodedBoxes) {
  const DecodeCase& c = GetParam();
  const StatusQueryInfo& info = StatusQueryOf(c.query);
  StatusPage& page = Page(c.query);
  CheckAll(page);
  script->replies.push_back(c.reply);
  page.TestButton()->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{info.command});
  EXPECT_EQ(probe.sleeps, std::vector<int>{info.pauseMs});
  EXPECT_EQ(ReadMaxima(), std::vector<long>{info.replyBytes});
  EXPECT_TRUE(services.messages.messages.empty());
  EXPECT_EQ(page.Checked(), c.checked);
}

// The same caption sits on different bits in different queries: Paper Empty is 0x80 for cu and
// 0x02 for CPS. Status OK needs a reply of zero, so bits without a box, such as 0x03 0x1F for cp,
// leave the page blank rather than OK. An ee code that is not in the table, such as 51, checks
// nothing either.
INSTANTIATE_TEST_SUITE_P(
    Replies, PageDecode,
    ::testing::Values(DecodeCase{STATUS_CP, "\x40\x00"s, {"Cover Open"}},
                      DecodeCase{STATUS_CP, "\x00\x40"s, {"On Printing label"}},
                      DecodeCase{STATUS_CP, "\x00\x00"s, {"Status OK"}}, DecodeCase{STATUS_CP, "\x03\x1F"s, {}},
                      DecodeCase{STATUS_CU, "\x02"s, {}}, DecodeCase{STATUS_CU, "\x00"s, {"Status OK"}},
                      DecodeCase{STATUS_CU, "\x80"s, {"Paper Empty"}}, DecodeCase{STATUS_CPS, "\x02"s, {"Paper Empty"}},
                      DecodeCase{STATUS_CPS, "\x00"s, {"Status OK"}},
                      DecodeCase{STATUS_EE, "08\r\n", {"Duplicate Name"}},
                      DecodeCase{STATUS_EE, "09\r\n", {"Name Not Found"}},
                      DecodeCase{STATUS_EE, "73\r\n", {"Illegal Interrupt"}}, DecodeCase{STATUS_EE, "51\r\n", {}}));

struct FailedCase {
  const char* name;
  StatusQuery query;
  std::vector<std::string> pieces;  // what the printer sends, piece by piece
  Captions checked;                 // after the failure box
};
class FailedRead : public StatusWindowTest, public ::testing::WithParamInterface<FailedCase> {};

// After a short or malformed first read the message appears and the page reads again without
// repeating the query. The message is expected even when the second read completes the reply.
TEST_P(FailedRead, FailureBoxThenOnlyAWholeReplyIsShown) {
  const FailedCase& c = GetParam();
  StatusPage& page = Page(c.query);
  CheckAll(page);
  for (const std::string& p : c.pieces) script->replies.push_back(p);
  page.TestButton()->click();
  ExpectOnlyPlainMessage("Status Data Read Fail!");
  EXPECT_EQ(Writes().size(), 1u);  // the query is not repeated
  // The second read asks for the full reply size again, not for the missing rest, so that it can
  // take in a complete new reply.
  for (long maximum : ReadMaxima()) EXPECT_EQ(maximum, StatusQueryOf(c.query).replyBytes);
  EXPECT_EQ(page.Checked(), c.checked);
}

// A second read that is too short by itself is joined to the first: 0x40 and then 0x00 gives Cover
// Open. One that is whole by itself replaces the first: after 0x40, the bytes 0x00 0x80 decode as
// On Building label, where joining would have given 0x40 0x00 and Cover Open. An ee reply must
// also end in a carriage return and line feed, so 08XY has the right length but is rejected.
INSTANTIATE_TEST_SUITE_P(
    Replies, FailedRead,
    ::testing::Values(FailedCase{"CpNothing", STATUS_CP, {}, {}},
                      FailedCase{"CpOneByteOfTwo", STATUS_CP, {"\x40"s}, {}},
                      FailedCase{"CpSplitReplyJoined", STATUS_CP, {"\x40"s, "\x00"s}, {"Cover Open"}},
                      FailedCase{"CpWholeSecondRead", STATUS_CP, {"\x40"s, "\x00\x80"s}, {"On Building label"}},
                      FailedCase{"CuNothing", STATUS_CU, {}, {}}, FailedCase{"CpsNothing", STATUS_CPS, {}, {}},
                      FailedCase{"EeMalformed", STATUS_EE, {"08XY"}, {}},
                      FailedCase{"EeShort", STATUS_EE, {"08\r"}, {}},
                      FailedCase{"EeMalformedThenWhole", STATUS_EE, {"08XY", "09\r\n"}, {"Name Not Found"}},
                      FailedCase{"EeSplitJoined", STATUS_EE, {"08", "\r\n"}, {"Duplicate Name"}}),
    [](const ::testing::TestParamInfo<FailedCase>& info) { return std::string(info.param.name); });

TEST_F(StatusWindowTest, TheCheckRunsUnderABusyCursorThatGoesBeforeTheBox) {
  bool busyAtQuery = false;
  // The cursor is sampled at the moment of the write, while the check is still running; afterwards
  // it would already be gone.
  script->onWrite = [&] {
    busyAtQuery = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  };
  services.messages.onShow = [&](const ui::RecordedMessage&) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no busy cursor over the box";
  };
  // No reply is queued, so the read fails and brings up the message that the onShow hook waits
  // for.
  Page(STATUS_CP).TestButton()->click();
  EXPECT_TRUE(busyAtQuery);
  ExpectOnlyPlainMessage("Status Data Read Fail!");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(StatusWindowTest, NothingOnTheFirstReadAndAWholeSecondReadIsDecoded) {
  // A parallel port whose first read fails outright, then the whole reply.
  Connect(PortKind::Parallel);
  PrinterStatusWindow w(port());
  // The scripted -1 makes the first read fail as an error instead of returning few bytes, and the
  // page must still read a second time.
  script->readFailures = {-1};
  script->replies.push_back("\x00\x40"s);
  w.Page(STATUS_CP)->TestButton()->click();
  ExpectOnlyPlainMessage("Status Data Read Fail!");
  EXPECT_EQ(w.Page(STATUS_CP)->Checked(), Captions{"On Printing label"});
}

class EeRefused : public StatusWindowTest, public ::testing::WithParamInterface<PortKind> {};

// The refusal comes before any traffic: no bytes are written, and on Ethernet no connection is
// even opened.
TEST_P(EeRefused, SerialOnlyMessageAndNothingSent) {
  Connect(GetParam());
  PrinterStatusWindow w(port());
  w.Page(STATUS_EE)->TestButton()->click();
  ExpectOnlyPlainMessage("This Command is applied in Serial Interface only!");
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(printer.tcp.script.connections.empty());
  EXPECT_TRUE(w.Page(STATUS_EE)->Checked().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EeRefused, ::testing::Values(PortKind::Usb, PortKind::Parallel, PortKind::Ethernet));

TEST_F(StatusWindowTest, BitFieldQueriesWorkOverEthernet) {
  Connect(PortKind::Ethernet);
  PrinterStatusWindow w(port());
  // Over Ethernet the answer comes from the TCP script, not from the device script that the serial
  // and parallel tests fill.
  printer.tcp.script.replies = {"\x02"s};
  w.Page(STATUS_CPS)->TestButton()->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"CPS\r"});
  EXPECT_EQ(w.Page(STATUS_CPS)->Checked(), Captions{"Paper Empty"});
}

// ---- Who opens the windows ------------------------------------------------

TEST_F(CalibrationFixture, MainWindowButtonAndTesterButtonOpenTheWindows) {
  ToolWindowTable table;
  RegisterToolWindows(table, port());
  const ToolWindowTable::Opener* calibration = table.Find(CALIBRATION_TOOL);
  ASSERT_NE(calibration, nullptr);
  (*calibration)(nullptr);
  const ToolWindowTable::Opener* tester = table.Find("KAVO Tester");
  ASSERT_NE(tester, nullptr);
  // The step has to be queued before the tester opens, because it runs while that dialog is up.
  // Its click opens the status window from inside the tester, which is why that title is recorded
  // last, and the returned code then ends the tester.
  services.modal.steps.push_back([](QDialog& d) {
    EXPECT_TRUE(ui::ClickButton(d, "Check Printer Status"));
    return static_cast<int>(QDialog::Rejected);
  });
  (*tester)(nullptr);
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"Manual Calibration", "KAVO Tester", "Check Printer Status"}));
  EXPECT_TRUE(Writes().empty());
}

}  // namespace
}  // namespace tagwright::test
