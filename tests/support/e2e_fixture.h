#pragma once
// End-to-end tests of the windows: a real PrinterPort on the Linux platform,
// connected to the virtual printer over loopback Ethernet or its
// pseudo-terminal (serial). The port's pauses go to a fake clock, so they
// are recorded, not slept, unless a test gives the port a clock of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "virtual_printer_harness.h"

namespace tagwright {

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(linux_platform::PrepareProcessForSockets()); }

  // Starts the printer with these options (a pty too when serial is wanted).
  void StartPrinter(const test::VirtualPrinterOptions& options = {}) {
    vp = std::make_unique<test::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(vp->Start(&error)) << error;
  }
  // Starts the printer and connects the port over loopback Ethernet.
  void ConnectEthernet(const test::VirtualPrinterOptions& options = {}) {
    StartPrinter(options);
    MakePort();
    port->SetPortName("ETHERNET");
    port->SetNetworkParameters("127.0.0.1", vp->Port());
    ASSERT_EQ(port->Open(), 1);
  }
  // Starts the printer with its pty and connects the port as "COM1:" on it,
  // as the program does: a pty has no modem lines, which counts as ready.
  void ConnectSerial(test::VirtualPrinterOptions options = {}) {
    options.pty = true;
    StartPrinter(options);
    ASSERT_FALSE(vp->PtyPath().empty());
    linux.Names().SetOverride("COM1:", vp->PtyPath());
    MakePort();
    port->SetPortName("COM1:");
    port->SetSerialParameters(115200, Parity::None, 8, StopBits::One);
    ASSERT_EQ(port->Open(), 1);
  }
  // Every byte the printer received, connection after connection, once at
  // least `expected` bytes are in (or the wait ran out).
  std::string Received(size_t expected) {
    std::string all;
    vp->WaitForLog(
        [&](const test::VirtualPrinterLog& log) {
          all.clear();
          for (const auto& [conn, bytes] : log.received) all += bytes;
          return all.size() >= expected;
        },
        5000);
    return all;
  }
  // The printer's state once it has taken in this many commands (each
  // write on Ethernet is a connection of its own, handled as it comes);
  // every command must have parsed.
  nlohmann::json State(size_t commands) {
    EXPECT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& log) { return log.commands.size() >= commands; }))
        << "the printer logged fewer than " << commands << " commands";
    const test::VirtualPrinterLog log = vp->ReadLog();
    EXPECT_TRUE(log.unparsed.empty()) << "the printer could not parse: " << log.unparsed.front().dump();
    return vp->Snapshot();
  }
  std::vector<QString> Texts() const { return services.messages.Texts(); }

  linux_platform::LinuxPlatform linux;
  Platform platform;
  test::FakeClock clock;
  // The clock the port is made with; a test may point it elsewhere first.
  Clock* portClock = &clock;
  test::RecordingAlerts alerts;
  ui::RecordingServices services;
  std::unique_ptr<test::VirtualPrinter> vp;
  std::unique_ptr<PrinterPort> port;

 private:
  void MakePort() {
    platform = linux.Get();
    platform.clock = portClock;
    port = std::make_unique<PrinterPort>(platform, alerts);
  }
};

}  // namespace tagwright
