// The RFID windows and builders against the virtual printer: over loopback
// TCP, and over its pseudo-terminal as a serial port. Pauses go to a fake
// clock; the printer's state is read back from its snapshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <memory>
#include <string>

#include "app/tool_windows.h"
#include "port/printer_port.h"
#include "rfid/rfid_config_window.h"
#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_kill_builder.h"
#include "rfid/rfid_lock_grid.h"
#include "rfid/rfid_password_builder.h"
#include "rfid/rfid_read_window.h"
#include "rfid/rfid_write_builder.h"
#include "rfid/rfid_write_window.h"
#include "rfid_fixture.h"
#include "support/e2e_fixture.h"
#include "tester/tester_window.h"

namespace tagwright::test {
namespace {

// Runs the RFID windows and builders against a virtual printer and compares what they show with
// the state the printer reports. The parameter picks the connection: true for serial, false for
// Ethernet. Commands reach the printer asynchronously, so a test waits for a number of logged
// commands before it takes a snapshot or reads the tag back. Dialogs opened by other dialogs are
// worked by steps queued beforehand, which are used in the order the dialogs open.
class RfidEndToEnd : public EndToEndTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (Serial())
      ConnectSerial();
    else
      ConnectEthernet();
  }
  bool Serial() const { return GetParam(); }
  // Each call takes a new snapshot, so fetch it again after waiting for commands; a copy held from
  // before does not change.
  nlohmann::json Rfid() { return vp->Snapshot()["rfid"]; }
  // Waits until the printer has taken `count` commands.
  void WaitForCommands(size_t count) {
    // The count covers every command logged so far, not just those of the last press. Later waits
    // add the expected number to a count taken before the press.
    EXPECT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& log) { return log.commands.size() >= count; }));
  }
  // Take this before pressing the button whose commands are to be awaited, or some of them may
  // already be included.
  size_t Commands() { return vp->ReadLog().commands.size(); }
  // Fills boxes 5 to 16 with the twelve bytes of hex and writes them to EPC memory.
  void WriteEpc(RfidWriteWindow& w, const std::string& hex) {
    Controls::Press(w, "Set Data");
    // Box k takes the two digits at offset (k - 5) * 2: box 5 gets digits 0 and 1, box 16 gets 22
    // and 23. The string must therefore hold 24 digits.
    for (int k = 5; k <= 16; ++k)
      Controls::Keys(w.Grid()->Box(k), QString::fromStdString(hex.substr(static_cast<size_t>(k - 5) * 2, 2)));
    // Returns without waiting for the printer; callers wait for the commands themselves.
    Controls::Press(w, "Write");
  }
  // What the read window shows in boxes 5 to 16 after a Read.
  QString ReadBack() {
    // A new window opens with start block 4 and 12 bytes, which is the range of boxes 5 to 16, so
    // nothing has to be chosen before the Read.
    RfidReadWindow r(*port);
    Controls::Press(r, "Read");
    QString shown;
    for (int k = 5; k <= 16; ++k) shown += r.Grid()->Box(k)->text();
    return shown;
  }
};

using F = Controls;

TEST_P(RfidEndToEnd, WriteReadBackAndLock) {
  RfidWriteWindow w(*port);
  F::Press(w, "Label");
  F::Press(w, "Data");
  WriteEpc(w, "0102030405060708090A0B0C");
  EXPECT_EQ(services.messages.messages.back().text, "Writing is success");
  WaitForCommands(2);
  // Eight digits, the four bytes before block 4, are skipped; the next 24 are the twelve bytes
  // written.
  EXPECT_EQ(Rfid()["epc"].get<std::string>().substr(8, 24), "0102030405060708090A0B0C");

  // Read back through the window the write window pops up.
  QString shown;
  // Queued before the button is pressed, because the popup is worked while that press is still
  // running. This is also why shown can be captured by reference.
  services.modal.steps.push_back([&](QDialog& d) {
    F::Press(d, "Read");
    auto* r = static_cast<RfidReadWindow*>(&d);
    for (int k = 5; k <= 16; ++k) shown += r->Grid()->Box(k)->text();
    // Box 4 lies just before the range read and so gets the placeholder.
    EXPECT_EQ(r->Grid()->Box(4)->text(), "-");
    return d.result();
  });
  F::Press(w, "Popup RFID Read Dialog");
  EXPECT_EQ(shown, "0102030405060708090A0B0C");
  EXPECT_EQ(services.messages.messages.back().text, "Reading data is successful");

  // Lock the EPC memory: a data write no longer changes the tag.
  F::Press(w, "Data");
  w.LockGrid()->Box(RfidLockPayload::FlagIndex(0, RfidLockPayload::EPC_MEMORY, 0))->click();
  w.LockGrid()->Box(RfidLockPayload::FlagIndex(1, RfidLockPayload::EPC_MEMORY, 0))->click();
  F::Press(w, "Lock-Command");
  size_t before = Commands();
  F::Press(w, "Write");
  WaitForCommands(before + 2);
  nlohmann::json rfid = Rfid();
  EXPECT_TRUE(rfid["locked"].get<bool>());
  // The two boxes clicked come back as the two bits set in these three bytes, one in 08 and one in
  // 02.
  EXPECT_EQ(rfid["lockPayload"], "08,02,00");

  // Turns the lock command off and the data back on, so this Write tests the lock already on the
  // tag.
  F::Press(w, "Lock-Command");
  F::Press(w, "Data");
  before = Commands();
  WriteEpc(w, "FFFFFFFFFFFFFFFFFFFFFFFF");
  // Without this wait the read-back could match simply because the write had not arrived yet.
  WaitForCommands(before + 2);
  EXPECT_EQ(ReadBack(), "0102030405060708090A0B0C");

  // Unlocked, the same write goes through.
  F::Press(w, "Unlock");
  before = Commands();
  // The boxes still hold the FF bytes of the refused write, so nothing is typed again. Data and
  // unlock together make three commands, where one of them alone makes two.
  F::Press(w, "Write");
  WaitForCommands(before + 3);
  EXPECT_FALSE(Rfid()["locked"].get<bool>());
  EXPECT_EQ(ReadBack(), "FFFFFFFFFFFFFFFFFFFFFFFF");
  EXPECT_TRUE(vp->ReadLog().unparsed.empty());
  EXPECT_TRUE(alerts.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Connections, RfidEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Pty" : "Tcp");
                         });

// A class of its own lets these tests be instantiated for TCP only, while the fixture is shared.
class RfidEndToEndTcp : public RfidEndToEnd {};

TEST_P(RfidEndToEndTcp, SetThenGetShowsTheValuesSet) {
  {
    // This window is gone before the second one opens, so the values checked there must have come
    // from the printer.
    RfidConfigWindow w(*port);
    F::Press(w, "Get");
    ASSERT_TRUE(w.Unlocked());
    F::Choose(w, "Tag Type", "ISO-B");
    F::Choose(w, "Writing Power", "9");
    ui::FindControl(w, "Transponder Position")->setProperty("text", "720");
    F::Choose(w, "Number of retry", "5");
    F::Choose(w, "Number of Label", "1");
    F::Press(w, "Set");
    EXPECT_EQ(services.messages.messages.back().text, "Set RFID setting is successful");
  }
  // Seven queries from Get and two commands from Set, which sends the settings and the position
  // separately.
  WaitForCommands(9);
  nlohmann::json rfid = Rfid();
  EXPECT_EQ(rfid["tagType"], "ISO-B");
  EXPECT_EQ(rfid["power"], 9);
  EXPECT_EQ(rfid["position"], "720");
  EXPECT_EQ(rfid["retries"], 5);
  EXPECT_EQ(rfid["labels"], 1);

  RfidConfigWindow again(*port);
  F::Press(again, "Get");
  EXPECT_EQ(services.messages.messages.back().text, "Get RFID setting is successful");
  auto current = [&](const char* list) { return ui::FindControl(again, list)->property("currentText").toString(); };
  EXPECT_EQ(current("Tag Type"), "ISO-B");
  EXPECT_EQ(current("Writing Power"), "9");
  EXPECT_EQ(ui::FindControl(again, "Transponder Position")->property("text").toString(), "720");
  EXPECT_EQ(current("Number of retry"), "5");
  EXPECT_EQ(current("Number of Label"), "1");

  F::Press(again, "Reset");
  F::Press(again, "Auto Calibration");
  // The nine from before, seven more from the second Get, and one each for Reset and Auto
  // Calibration.
  WaitForCommands(18);
  rfid = Rfid();
  EXPECT_EQ(rfid["validCount"], 0);
  EXPECT_TRUE(rfid["calibrated"].get<bool>());
}

TEST_P(RfidEndToEndTcp, BuilderLinesSentWithMultiSendChangeThePrinter) {
  ToolWindowTable tools;
  RegisterToolWindows(tools, *port);
  // The tester from the main window's table, with the builders app/ gives it.
  services.modal.steps.push_back([](QDialog& tester) {
    F::Press(tester, "Write");
    F::Press(tester, "Password");
    F::Press(tester, "Kill");
    F::Press(tester, "Multi Send");
    return tester.result();
  });
  services.modal.steps.push_back([](QDialog& d) {
    F::Press(d, "Set Data");
    auto* grid = static_cast<RfidWriteBuilder&>(d).Grid();
    // Box k gets "A" and k as a hex digit: box 1 holds A1, box 10 holds AA and box 12 holds AC.
    for (int k = 1; k <= 12; ++k) F::Keys(grid->Box(k), QStringLiteral("A%1").arg(k, 1, 16).toUpper());
    F::Press(d, "Insert to label");
    return d.result();
  });
  services.modal.steps.push_back([](QDialog& d) { return d.result(); });  // the write builder again: Close
  services.modal.steps.push_back([](QDialog& d) {
    // The dots are dropped on the way: the printer ends up with 11223344.
    F::Paste(static_cast<QLineEdit*>(ui::FindControl(d, "Access")), "11.22.33.44");
    F::Paste(static_cast<QLineEdit*>(ui::FindControl(d, "Kill")), "55667788");
    F::Press(d, "Insert to label");
    return d.result();
  });
  services.modal.steps.push_back([](QDialog& d) { return d.result(); });  // the password builder again: Close
  services.modal.steps.push_back([](QDialog& d) {
    F::Press(d, "Insert to label");
    return d.result();
  });
  const ToolWindowTable::Opener* tester = tools.Find("KAVO Tester");
  ASSERT_NE(tester, nullptr);
  (*tester)(nullptr);
  // A builder opens again after each insert until it is closed without one, hence the pairs. The
  // second "RFID Kill" has no step queued for it.
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"KAVO Tester", "RFID Write", "RFID Write", "RFID Password",
                                                         "RFID Password", "RFID Kill", "RFID Kill"}));
  // One command for each inserted line: write, password and kill.
  WaitForCommands(3);
  const nlohmann::json rfid = Rfid();
  EXPECT_EQ(rfid["epc"].get<std::string>().substr(8, 24), "A1A2A3A4A5A6A7A8A9AAABAC");
  EXPECT_EQ(rfid["accessPassword"], "11223344");
  EXPECT_EQ(rfid["killPassword"], "55667788");
  EXPECT_TRUE(rfid["killed"].get<bool>());
  EXPECT_TRUE(vp->ReadLog().unparsed.empty());
}

TEST_P(RfidEndToEndTcp, MainWindowAndTesterButtonsOpenTheRfidWindows) {
  ToolWindowTable tools;
  RegisterToolWindows(tools, *port);
  services.modal.steps.push_back([](QDialog& d) { return d.result(); });  // "RFID Cofiguration"
  services.modal.steps.push_back([](QDialog& d) { return d.result(); });  // "RFID Write"
  // The five windows opened from here have no steps of their own; only their titles are of
  // interest.
  services.modal.steps.push_back([](QDialog& tester) {
    for (const char* button : {"Write", "Read", "Password", "Security", "Kill"}) Controls::Press(tester, button);
    return tester.result();
  });
  for (const char* caption : {"Set Configuration", "Write/Read", "KAVO Tester"}) {
    const ToolWindowTable::Opener* open = tools.Find(caption);
    ASSERT_NE(open, nullptr) << caption;
    (*open)(nullptr);
  }
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"RFID Cofiguration", "RFID Write", "KAVO Tester", "RFID Write",
                                                         "RFID Read", "RFID Password", "RFID Security", "RFID Kill"}));
  // Opening a window must not talk to the printer; even the configuration window waits for its
  // Get.
  EXPECT_TRUE(vp->ReadLog().received.empty());
}

INSTANTIATE_TEST_SUITE_P(Connections, RfidEndToEndTcp, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Tcp"); });

}  // namespace
}  // namespace tagwright::test
