// The RFID windows and builders against the virtual printer: over loopback
// TCP, and over its pseudo-terminal as a serial port. Pauses go to a fake
// clock; the printer's state is read back from its dumps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <memory>
#include <string>

#include "app/tool_windows.h"
#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "rfid/rfid_config_window.h"
#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_kill_builder.h"
#include "rfid/rfid_lock_grid.h"
#include "rfid/rfid_password_builder.h"
#include "rfid/rfid_read_window.h"
#include "rfid/rfid_write_window.h"
#include "rfid_fixture.h"
#include "tester/tester_window.h"
#include "virtual_printer_harness.h"

namespace tagwright::test {
namespace {

struct PrinterOn : linux_platform::ModemStatusSource {
  bool Get(int, bool& cts, bool& dsr) override {
    cts = dsr = true;
    return true;
  }
};

class RfidEndToEnd : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    testing::VirtualPrinterOptions options;
    options.pty = Serial();
    vp = std::make_unique<testing::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(vp->Start(&error)) << error;
    ASSERT_TRUE(linux_platform::PrepareProcessForSockets());
    if (Serial()) {
      linux.Names().SetOverride("COM1:", vp->PtyPath());
      linux.SetModemStatusSource(&modem);
    }
    platform = linux.Get();
    platform.clock = &clock;
    port = std::make_unique<PrinterPort>(platform, alerts);
    if (Serial()) {
      port->SetPortName("COM1:");
      port->SetSerialParameters(115200, 0, 8, 0);
    } else {
      port->SetPortName("ETHERNET");
      port->SetNetworkParameters("127.0.0.1", vp->Port());
    }
    ASSERT_EQ(port->Open(), 1);
  }
  bool Serial() const { return GetParam(); }
  nlohmann::json Rfid() { return vp->Snapshot()["rfid"]; }
  // Waits until the printer has taken `count` commands.
  void WaitForCommands(size_t count) {
    EXPECT_TRUE(vp->WaitForLog([&](const testing::VirtualPrinterLog& log) { return log.commands.size() >= count; }));
  }
  size_t Commands() { return vp->ReadLog().commands.size(); }
  // Fills boxes 5 to 16 with the twelve bytes of hex and writes them to EPC memory.
  void WriteEpc(RfidWriteWindow& w, const std::string& hex) {
    Controls::Click(w, "Set Data");
    for (int k = 5; k <= 16; ++k)
      Controls::Keys(w.Grid()->Box(k), QString::fromStdString(hex.substr(static_cast<size_t>(k - 5) * 2, 2)));
    Controls::Click(w, "Write");
  }
  // What the read window shows in boxes 5 to 16 after a Read.
  QString ReadBack() {
    RfidReadWindow r(*port);
    Controls::Click(r, "Read");
    QString shown;
    for (int k = 5; k <= 16; ++k) shown += r.Grid()->Box(k)->text();
    return shown;
  }
  std::unique_ptr<testing::VirtualPrinter> vp;
  PrinterOn modem;
  linux_platform::LinuxPlatform linux;
  Platform platform;
  FakeClock clock;
  RecordingAlerts alerts;
  ui::RecordingServices services;
  std::unique_ptr<PrinterPort> port;
};

using F = Controls;

TEST_P(RfidEndToEnd, WriteReadBackAndLock) {
  RfidWriteWindow w(*port);
  F::Click(w, "Label");
  F::Click(w, "Data");
  WriteEpc(w, "0102030405060708090A0B0C");
  EXPECT_EQ(services.messages.messages.back().text, "Writing is success");
  WaitForCommands(2);
  EXPECT_EQ(Rfid()["epc"].get<std::string>().substr(8, 24), "0102030405060708090A0B0C");

  // Read back through the window the write window pops up.
  QString shown;
  services.modal.steps.push_back([&](QDialog& d) {
    F::Click(d, "Read");
    auto* r = static_cast<RfidReadWindow*>(&d);
    for (int k = 5; k <= 16; ++k) shown += r->Grid()->Box(k)->text();
    EXPECT_EQ(r->Grid()->Box(4)->text(), "-");
    return d.result();
  });
  F::Click(w, "Popup RFID Read Dialog");
  EXPECT_EQ(shown, "0102030405060708090A0B0C");
  EXPECT_EQ(services.messages.messages.back().text, "Reading data is successful");

  // Lock the EPC memory: a data write no longer changes the tag.
  F::Click(w, "Data");
  w.LockGrid()->Box(RfidLockPayload::FlagIndex(0, RfidLockPayload::EPC_MEMORY, 0))->click();
  w.LockGrid()->Box(RfidLockPayload::FlagIndex(1, RfidLockPayload::EPC_MEMORY, 0))->click();
  F::Click(w, "Lock-Command");
  size_t before = Commands();
  F::Click(w, "Write");
  WaitForCommands(before + 2);
  nlohmann::json rfid = Rfid();
  EXPECT_TRUE(rfid["locked"].get<bool>());
  EXPECT_EQ(rfid["lockPayload"], "08,02,00");

  F::Click(w, "Lock-Command");
  F::Click(w, "Data");
  before = Commands();
  WriteEpc(w, "FFFFFFFFFFFFFFFFFFFFFFFF");
  WaitForCommands(before + 2);
  EXPECT_EQ(ReadBack(), "0102030405060708090A0B0C");

  // Unlocked, the same write goes through.
  F::Click(w, "Unlock");
  before = Commands();
  F::Click(w, "Write");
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

class RfidEndToEndTcp : public RfidEndToEnd {};

TEST_P(RfidEndToEndTcp, SetThenGetShowsTheValuesSet) {
  {
    RfidConfigWindow w(*port);
    F::Click(w, "Get");
    ASSERT_TRUE(w.Unlocked());
    F::Choose(w, "Tag Type", "ISO-B");
    F::Choose(w, "Writing Power", "9");
    ui::FindControl(w, "Transponder Position")->setProperty("text", "720");
    F::Choose(w, "Number of retry", "5");
    F::Choose(w, "Number of Label", "1");
    F::Click(w, "Set");
    EXPECT_EQ(services.messages.messages.back().text, "Set RFID setting is successful");
  }
  WaitForCommands(9);
  nlohmann::json rfid = Rfid();
  EXPECT_EQ(rfid["tagType"], "ISO-B");
  EXPECT_EQ(rfid["power"], 9);
  EXPECT_EQ(rfid["position"], "720");
  EXPECT_EQ(rfid["retries"], 5);
  EXPECT_EQ(rfid["labels"], 1);

  RfidConfigWindow again(*port);
  F::Click(again, "Get");
  EXPECT_EQ(services.messages.messages.back().text, "Get RFID setting is successful");
  auto current = [&](const char* list) { return ui::FindControl(again, list)->property("currentText").toString(); };
  EXPECT_EQ(current("Tag Type"), "ISO-B");
  EXPECT_EQ(current("Writing Power"), "9");
  EXPECT_EQ(ui::FindControl(again, "Transponder Position")->property("text").toString(), "720");
  EXPECT_EQ(current("Number of retry"), "5");
  EXPECT_EQ(current("Number of Label"), "1");

  F::Click(again, "Reset");
  F::Click(again, "Auto Calibration");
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
    F::Click(tester, "Password");
    F::Click(tester, "Kill");
    F::Click(tester, "Multi Send");
    return tester.result();
  });
  services.modal.steps.push_back([](QDialog& d) {
    F::Paste(static_cast<QLineEdit*>(ui::FindControl(d, "Access")), "11.22.33.44");
    F::Paste(static_cast<QLineEdit*>(ui::FindControl(d, "Kill")), "55667788");
    F::Click(d, "Insert to label");
    return d.result();
  });
  services.modal.steps.push_back([](QDialog& d) { return d.result(); });  // the password builder again: Close
  services.modal.steps.push_back([](QDialog& d) {
    F::Click(d, "Insert to label");
    return d.result();
  });
  const ToolWindowTable::Opener* tester = tools.Find("KAVO Tester");
  ASSERT_NE(tester, nullptr);
  (*tester)(nullptr);
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"KAVO Tester", "RFID Password", "RFID Password",
                                                         "RFID Kill", "RFID Kill"}));
  WaitForCommands(2);
  const nlohmann::json rfid = Rfid();
  EXPECT_EQ(rfid["accessPassword"], "11223344");
  EXPECT_EQ(rfid["killPassword"], "55667788");
  EXPECT_TRUE(rfid["killed"].get<bool>());
  EXPECT_TRUE(vp->ReadLog().unparsed.empty());
}

TEST_P(RfidEndToEndTcp, MainWindowButtonsOpenTheRfidWindows) {
  ToolWindowTable tools;
  RegisterToolWindows(tools, *port);
  for (const char* caption : {"Set Configuration", "Write/Read"}) {
    const ToolWindowTable::Opener* open = tools.Find(caption);
    ASSERT_NE(open, nullptr) << caption;
    (*open)(nullptr);
  }
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"RFID Cofiguration", "RFID Write"}));
}

INSTANTIATE_TEST_SUITE_P(Connections, RfidEndToEndTcp, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Tcp"); });

}  // namespace
}  // namespace tagwright::test
