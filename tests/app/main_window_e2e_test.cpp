// The main window on the real Linux layer: Connect on Ethernet to the
// virtual printer on loopback, the tool buttons while connected, Disconnect,
// and a refused connect to a loopback port where nothing listens.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/main_window.h"
#include "doubles/fake_platform.h"
#include "doubles/loopback.h"
#include "doubles/recording_services.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "virtual_printer_harness.h"

namespace tagwright {
namespace {

// Control names exactly as FindControl looks them up. The tests expect these buttons to be enabled
// while connected and disabled otherwise.
const char* const TOOLS[] = {"User Setting Manager", "Calibration Setting Manager",
                             "PCX File Downloader",  "File Transfer Manager",
                             "Set Configuration",    "Write/Read",
                             "KAVO Tester"};

class MainWindowEndToEnd : public ::testing::Test {
 protected:
  // Member objects are built before this body runs, so the process is prepared after linux_ and
  // port_ exist but before a test opens its first socket.
  MainWindowEndToEnd() { linux_platform::PrepareProcessForSockets(); }
  std::unique_ptr<MainWindow> Window(int tcpPort) {
    MainWindowPreset preset;
    // Choice 3 is Ethernet, which the first test confirms through GetKind after Connect.
    preset.interfaceChoice = 3;
    preset.address = "127.0.0.1";
    preset.tcpPort = tcpPort;
    // The tool table is empty and there is no spooler guard or device lookup. The tool buttons
    // still enable on Connect, so their state does not depend on having an entry in the table.
    return std::make_unique<MainWindow>(port_, ToolWindowTable{}, nullptr, nullptr, preset);
  }
  bool Enabled(MainWindow& w, const char* name) { return ui::FindControl(w, name)->isEnabled(); }

  ui::RecordingServices services_;
  test::RecordingAlerts alerts_;
  linux_platform::LinuxPlatform linux_;
  // Members are built in declaration order, so port_ has to stay below linux_ and alerts_, which
  // it takes here.
  PrinterPort port_{linux_.Get(), alerts_};
};

TEST_F(MainWindowEndToEnd, EthernetConnectToTheVirtualPrinterAndDisconnect) {
  test::VirtualPrinter printer;
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  auto window = Window(printer.Port());

  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  ASSERT_EQ(services_.messages.messages.size(), 1u);
  EXPECT_EQ(services_.messages.Last().text, "Success open port.");
  EXPECT_EQ(services_.messages.Last().title, "Information");
  // The port reports its own errors through alerts_, apart from the window's message boxes, so a
  // clean connect leaves this list empty.
  EXPECT_TRUE(alerts_.entries.empty());
  EXPECT_EQ(port_.GetKind(), PortKind::Ethernet);
  for (const char* tool : TOOLS) EXPECT_TRUE(Enabled(*window, tool)) << tool;
  // A TCP connect can finish on the client side before the server has accepted it, so the log is
  // waited for instead of read once.
  EXPECT_TRUE(printer.WaitForLog([](const test::VirtualPrinterLog& log) {
    for (const auto& e : log.events)
      if (e.value("event", "") == "open") return true;
    return false;
  })) << "the printer saw no connection";

  ASSERT_TRUE(ui::ClickButton(*window, "Disconnect"));
  EXPECT_FALSE(window->IsConnected());
  EXPECT_FALSE(port_.Socket().IsOpen());
  EXPECT_TRUE(Enabled(*window, "Connect"));
  for (const char* tool : TOOLS) EXPECT_FALSE(Enabled(*window, tool)) << tool;
  // The count is still one, the success box from Connect, so Disconnect showed nothing.
  EXPECT_EQ(services_.messages.messages.size(), 1u);
}

TEST_F(MainWindowEndToEnd, RefusedEthernetConnectShowsTheSocketBoxThenTheWindowsBox) {
  const int closedPort = test::ClosedLoopbackPort();
  auto window = Window(closedPort);
  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  // One refusal is reported twice: once by the port through alerts_, and once by the window as the
  // box checked below.
  ASSERT_EQ(alerts_.entries.size(), 1u);
  EXPECT_EQ(alerts_.entries[0].title, "Error");
  ASSERT_EQ(services_.messages.messages.size(), 1u);
  EXPECT_EQ(services_.messages.Last().text, "Cannot open port!\n\nPlease check printer and cable.");
  // The port number is picked at run time, so the expected detail is put together from closedPort.
  EXPECT_EQ(services_.messages.Last().detail.toStdString(),
            "127.0.0.1 refused the connection on port " + std::to_string(closedPort) +
                ": nothing listens there. Check the port (the printer's raw port is normally 9100).");
  EXPECT_FALSE(window->IsConnected());
  for (const char* tool : TOOLS) EXPECT_FALSE(Enabled(*window, tool)) << tool;
}

}  // namespace
}  // namespace tagwright
