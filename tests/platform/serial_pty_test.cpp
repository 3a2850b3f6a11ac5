// The serial data path over a pseudo-terminal. A pty has no modem lines, so
// the test supplies CTS and DSR through the modem-status double.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "doubles/fake_platform.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"

namespace tagwright::linux_platform {
namespace {

struct ModemLines : ModemStatusSource {
  bool Get(int, bool& c, bool& d) override {
    c = cts;
    d = dsr;
    return true;
  }
  bool cts = true, dsr = true;
};

class SerialPty : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    slavePath_ = name;
    // The test keeps only the master; the program opens the slave by name.
    platform_.Names().SetOverride("COM1:", slavePath_);
    platform_.SetModemStatusSource(&modem_);
    port_ = std::make_unique<PrinterPort>(platform_.Get(), alerts_);
    port_->SetPortName("COM1:");
    port_->SetSerialParameters(115200, 0, 8, 0);
  }
  void TearDown() override {
    port_.reset();
    ::close(slave_);
    ::close(master_);
  }
  // What the printer end receives, waiting at most a generous bound.
  std::string ReceiveAtPrinter(size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      char buffer[256];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  int master_ = -1, slave_ = -1;
  std::string slavePath_;
  ModemLines modem_;
  test::RecordingAlerts alerts_;
  LinuxPlatform platform_;
  std::unique_ptr<PrinterPort> port_;
};

TEST_F(SerialPty, CarriesRawBytesBothWays) {
  ASSERT_EQ(port_->Open(), 1);
  const std::string command("^MBS3,\x00\xFF\r\n", 10);
  EXPECT_EQ(port_->Write(command), 1);
  EXPECT_EQ(ReceiveAtPrinter(command.size()), command);

  const std::string reply("\x01\x00\r\n", 4);
  ASSERT_EQ(::write(master_, reply.data(), reply.size()), 4);
  char buffer[4] = {};
  EXPECT_EQ(port_->Read(buffer, 4), 4);  // all asked for arrived: no wait for the time-out
  EXPECT_EQ(std::string(buffer, 4), reply);
  EXPECT_TRUE(alerts_.entries.empty());
}

TEST_F(SerialPty, OpenFailsWhileThePrinterIsOff) {
  modem_.dsr = false;
  EXPECT_EQ(port_->Open(), 0);
  modem_.dsr = true;
  modem_.cts = false;
  EXPECT_EQ(port_->Open(), 0);
  modem_.cts = true;
  EXPECT_EQ(port_->Open(), 1);
}

TEST_F(SerialPty, OneAndAHalfStopBitsCannotBeSet) {
  port_->SetSerialParameters(9600, 2, 7, 1);
  EXPECT_EQ(port_->Open(), 0);
  port_->SetSerialParameters(9600, 2, 7, 2);
  EXPECT_EQ(port_->Open(), 1);
}

TEST_F(SerialPty, SecondProgramCannotShareTheOpenPort) {
  ASSERT_EQ(port_->Open(), 1);
  EXPECT_EQ(OpenSerialDevice(slavePath_, modem_), nullptr);
  port_->Close();
  EXPECT_NE(OpenSerialDevice(slavePath_, modem_), nullptr);
}

TEST_F(SerialPty, KeepOpenReopensTheSameDevice) {
  ASSERT_EQ(port_->Open(), 1);
  port_->SetKeepOpen(true);
  EXPECT_TRUE(port_->HasHandle());
  EXPECT_EQ(port_->Write("P1\r", 3), 1);
  EXPECT_EQ(ReceiveAtPrinter(3), "P1\r");
  port_->SetKeepOpen(false);
  EXPECT_FALSE(port_->HasHandle());
}

}  // namespace
}  // namespace tagwright::linux_platform
