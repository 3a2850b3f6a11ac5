#pragma once
// End-to-end tests of the tester's windows: a real PrinterPort on the Linux
// platform, connected over loopback Ethernet to the virtual printer. The
// port's pauses go to a fake clock, so they are recorded, not slept.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doubles/fake_platform.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "doubles/recording_services.h"
#include "virtual_printer_harness.h"

namespace tagwright {

class TesterEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vp.Start(&error)) << error;
    ASSERT_TRUE(linux_platform::PrepareProcessForSockets());
    platform = linux.Get();
    platform.clock = &clock;
    port = std::make_unique<PrinterPort>(platform, alerts);
    port->SetPortName("ETHERNET");
    port->SetNetworkParameters("127.0.0.1", vp.Port());
    ASSERT_EQ(port->Open(), 1);
  }
  // Every byte the printer received, connection after connection, once at
  // least `expected` bytes are in (or the wait ran out).
  std::string Received(size_t expected) {
    std::string all;
    vp.WaitForLog(
        [&](const testing::VirtualPrinterLog& log) {
          all.clear();
          for (const auto& [conn, bytes] : log.received) all += bytes;
          return all.size() >= expected;
        },
        5000);
    return all;
  }

  testing::VirtualPrinter vp;
  linux_platform::LinuxPlatform linux;
  Platform platform;
  test::FakeClock clock;
  test::RecordingAlerts alerts;
  ui::RecordingServices services;
  std::unique_ptr<PrinterPort> port;
};

}  // namespace tagwright
