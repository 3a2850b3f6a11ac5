// The serial path end to end: the real Linux serial layer over the virtual
// printer's pseudo-terminal. A pty has no modem lines, which the layer takes
// as a printer that is ready, so no double stands in for them.
#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "virtual_printer_harness.h"

namespace tagwright::linux_platform {
namespace {

class SerialToVirtualPrinter : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    test::VirtualPrinterOptions options;
    options.pty = true;
    options.args = std::move(args);
    printer_ = std::make_unique<test::VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(printer_->Start(&error)) << error;
    ASSERT_FALSE(printer_->PtyPath().empty());
    platform_.Names().SetOverride("COM1:", printer_->PtyPath());
    port_ = std::make_unique<PrinterPort>(platform_.Get(), alerts_);
    port_->SetPortName("COM1:");
    port_->SetSerialParameters(115200, Parity::None, 8, StopBits::One);
    ASSERT_EQ(port_->Open(), 1);
  }
  // Waits until the pty has carried count bytes to the printer.
  std::string ReceivedOverPty(size_t count) {
    printer_->WaitForLog([count](const test::VirtualPrinterLog& log) {
      auto it = log.received.find(0);
      return it != log.received.end() && it->second.size() >= count;
    });
    auto log = printer_->ReadLog();
    return log.received[0];
  }
  test::RecordingAlerts alerts_;
  LinuxPlatform platform_;
  std::unique_ptr<test::VirtualPrinter> printer_;
  std::unique_ptr<PrinterPort> port_;
};

TEST_F(SerialToVirtualPrinter, MemoryBankSetThenReadBackOverThePty) {
  Start();
  // Store 0x40 in bank 3 (staged, then applied), then read it back on the
  // serial reply channel "1".
  ASSERT_EQ(port_->Write(std::string("^MBS3,\x40\r", 8)), 1);
  ASSERT_EQ(port_->Write(std::string("^MBA\x03\r", 6)), 1);
  ASSERT_TRUE(printer_->WaitForLog([](const test::VirtualPrinterLog& log) { return log.commands.size() >= 2; }));
  ASSERT_EQ(port_->Write("^MBR3,1", 7), 1);
  char reply[2] = {};
  ASSERT_EQ(port_->Read(reply, 1), 1);
  EXPECT_EQ(static_cast<unsigned char>(reply[0]), 0x40);
  EXPECT_TRUE(alerts_.entries.empty());

  auto log = printer_->ReadLog();
  EXPECT_EQ(log.received[0], std::string("^MBS3,\x40\r^MBA\x03\r^MBR3,1", 21));
  EXPECT_TRUE(log.unparsed.empty());
}

TEST_F(SerialToVirtualPrinter, SlowPrinterGetsAllOfALargeWriteEndedAtOnce) {
  // The printer reads slowly, so the write waits for room in the pty; the
  // download's keep-open is cleared right after it.
  Start({"--slow-read", "2048:5"});
  port_->SetKeepOpen(true);
  std::string data;
  while (data.size() < 30000) data += std::string("^MBS3,\x40\r", 8);
  ASSERT_EQ(port_->Write(data), 1);
  port_->SetKeepOpen(false);
  EXPECT_EQ(ReceivedOverPty(data.size()), data);
  EXPECT_TRUE(alerts_.entries.empty());
}

}  // namespace
}  // namespace tagwright::linux_platform
