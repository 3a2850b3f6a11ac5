// The serial path end to end: the real Linux serial layer over the virtual
// printer's pseudo-terminal, with the modem lines from a double (a pty has
// none).
#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "virtual_printer_harness.h"

namespace tagwright::linux_platform {
namespace {

struct PrinterOn : ModemStatusSource {
  bool Get(int, bool& cts, bool& dsr) override {
    cts = dsr = true;
    return true;
  }
};

TEST(SerialToVirtualPrinter, MemoryBankSetThenReadBackOverThePty) {
  testing::VirtualPrinterOptions options;
  options.pty = true;
  testing::VirtualPrinter printer(options);
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  ASSERT_FALSE(printer.PtyPath().empty());

  PrinterOn modem;
  test::RecordingAlerts alerts;
  LinuxPlatform platform;
  platform.Names().SetOverride("COM1:", printer.PtyPath());
  platform.SetModemStatusSource(&modem);
  PrinterPort port(platform.Get(), alerts);
  port.SetPortName("COM1:");
  port.SetSerialParameters(115200, 0, 8, 0);
  ASSERT_EQ(port.Open(), 1);

  // Store 0x40 in bank 3 (staged, then applied), then read it back on the
  // serial reply channel "1".
  ASSERT_EQ(port.Write(std::string("^MBS3,\x40\r", 8)), 1);
  ASSERT_EQ(port.Write(std::string("^MBA\x03\r", 6)), 1);
  ASSERT_TRUE(printer.WaitForLog([](const testing::VirtualPrinterLog& log) { return log.commands.size() >= 2; }));
  ASSERT_EQ(port.Write("^MBR3,1", 7), 1);
  char reply[2] = {};
  ASSERT_EQ(port.Read(reply, 1), 1);
  EXPECT_EQ(static_cast<unsigned char>(reply[0]), 0x40);
  EXPECT_TRUE(alerts.entries.empty());

  auto log = printer.ReadLog();
  EXPECT_EQ(log.received[0], std::string("^MBS3,\x40\r^MBA\x03\r^MBR3,1", 21));
  EXPECT_TRUE(log.unparsed.empty());
}

}  // namespace
}  // namespace tagwright::linux_platform
