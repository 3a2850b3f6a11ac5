// The serial data path over a pseudo-terminal. A pty has no modem lines, so
// the test supplies CTS and DSR through the modem-status double.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>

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
    port_->SetSerialParameters(115200, Parity::None, 8, StopBits::One);
  }
  void TearDown() override {
    port_.reset();
    ::close(slave_);
    ::close(master_);
  }
  // What the printer end receives, waiting for each piece at most a
  // generous bound (a short one where the bytes should not come).
  std::string ReceiveAtPrinter(size_t count, int waitMs = 5000) {
    std::string got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, waitMs) <= 0) break;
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
  port_->SetSerialParameters(9600, Parity::Even, 7, StopBits::OneAndAHalf);
  EXPECT_EQ(port_->Open(), 0);
  port_->SetSerialParameters(9600, Parity::Even, 7, StopBits::Two);
  EXPECT_EQ(port_->Open(), 1);
}

TEST_F(SerialPty, SecondProgramCannotShareTheOpenPort) {
  ASSERT_EQ(port_->Open(), 1);
  EXPECT_EQ(OpenSerialDevice(slavePath_, modem_), nullptr);
  port_->Close();
  EXPECT_NE(OpenSerialDevice(slavePath_, modem_), nullptr);
}

TEST_F(SerialPty, WithoutModemLinesThePrinterCountsAsReady) {
  // The real modem-line source: TIOCMGET fails on a pty with ENOTTY.
  bool cts = false, dsr = false;
  auto device = OpenSerialDevice(slavePath_, IoctlModemStatus());
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->GetModemStatus(cts, dsr));
  EXPECT_TRUE(cts);
  EXPECT_TRUE(dsr);
  device.reset();

  LinuxPlatform plain;
  plain.Names().SetOverride("COM1:", slavePath_);
  PrinterPort port(plain.Get(), alerts_);
  port.SetPortName("COM1:");
  port.SetSerialParameters(115200, Parity::None, 8, StopBits::One);
  ASSERT_EQ(port.Open(), 1);
  EXPECT_EQ(port.Write("P1\r", 3), 1);
  EXPECT_EQ(ReceiveAtPrinter(3), "P1\r");
}

// Bytes that Write counted must reach the printer whatever ends the
// connection right after: the output must never be flushed. The printer end
// reads only afterwards, so the sizes stay within what a pty holds unread
// (about 11 KiB on these machines).
enum class Ending { Close, KeepOpenCleared, KeepOpenSet, Destroyed };
struct EndingCase {
  const char* name;
  Ending ending;
  size_t size;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class SerialPtyEnding : public SerialPty, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(SerialPtyEnding, EveryCountedByteIsDelivered) {
  const EndingCase& c = GetParam();
  ASSERT_EQ(port_->Open(), 1);
  if (c.ending == Ending::KeepOpenCleared) port_->SetKeepOpen(true);
  std::string data;
  for (size_t i = 0; i < c.size; ++i) data += static_cast<char>('A' + i % 26);
  ASSERT_EQ(port_->Write(data), 1);
  switch (c.ending) {
    case Ending::Close: port_->Close(); break;
    case Ending::KeepOpenCleared: port_->SetKeepOpen(false); break;
    case Ending::KeepOpenSet: port_->SetKeepOpen(true); break;  // closes and reopens, as before a download
    case Ending::Destroyed: port_.reset(); break;
  }
  EXPECT_EQ(ReceiveAtPrinter(data.size()), data);
}

INSTANTIATE_TEST_SUITE_P(Endings, SerialPtyEnding,
                         ::testing::Values(EndingCase{"Close3000", Ending::Close, 3000},
                                           EndingCase{"Close6000", Ending::Close, 6000},
                                           EndingCase{"KeepOpenCleared3000", Ending::KeepOpenCleared, 3000},
                                           EndingCase{"KeepOpenCleared6000", Ending::KeepOpenCleared, 6000},
                                           EndingCase{"KeepOpenSet3000", Ending::KeepOpenSet, 3000},
                                           EndingCase{"Destroyed3000", Ending::Destroyed, 3000},
                                           EndingCase{"Destroyed6000", Ending::Destroyed, 6000}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// The printer's lines and its end of the output queue. While CTS is low
// nothing leaves the queue: the bytes a write put there (which the pty hands
// to its master at once) count as queued, and taking them off the queue
// takes them from the master, as if they had never gone out.
struct HeldLines : ModemStatusSource, OutputQueue {
  explicit HeldLines(int master) : master(master) {}
  bool Get(int, bool& c, bool& d) override {
    c = cts;
    d = true;
    return true;
  }
  long Pending(int) override { return cts ? 0 : 1; }
  long Withdraw(int, long atMost) override {
    ++withdrawals;
    long taken = 0;
    char buffer[256];
    while (taken < atMost) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;  // a bound against a hang only
      ssize_t n = ::read(master, buffer, std::min<size_t>(sizeof buffer, static_cast<size_t>(atMost - taken)));
      if (n <= 0) break;
      taken += n;
    }
    if (withdrawals == releaseAfter) cts = true;
    return taken;
  }
  int master;
  bool cts = true;
  int withdrawals = 0;
  int releaseAfter = -1;  // raise CTS after this many withdrawals; -1 never
};

class SerialPtyHeld : public SerialPty {
 protected:
  void SetUp() override {
    SerialPty::SetUp();
    lines_ = std::make_unique<HeldLines>(master_);
    platform_.SetModemStatusSource(lines_.get());
    platform_.SetOutputQueue(lines_.get());
    platform_.SetClock(&clock_);
    port_ = std::make_unique<PrinterPort>(platform_.Get(), alerts_);
    port_->SetPortName("COM1:");
    port_->SetSerialParameters(115200, Parity::None, 8, StopBits::One);
    ASSERT_EQ(port_->Open(), 1);
  }
  test::FakeClock clock_;
  std::unique_ptr<HeldLines> lines_;
};

// The time-outs in force, and how long each device write of 6 bytes then
// waits for its bytes to leave: n + 3000 ms after the open, what SetTimeouts
// set, and the normal bound where no write time-out was set at all.
struct HeldCase {
  const char* name;
  bool setTimeouts;
  CommTimeouts timeouts;
  int64_t perWriteMs;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class SerialPtyHeldTimeouts : public SerialPtyHeld, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(SerialPtyHeldTimeouts, CtsHeldLowFailsTheWriteAfterItsTimeOutsAndRetries) {
  const HeldCase& c = GetParam();
  if (c.setTimeouts) {
    ASSERT_EQ(port_->SetTimeouts(c.timeouts), 1);
  }
  lines_->cts = false;
  const std::string command = "^PI0\r\n";
  const int64_t before = clock_.NowMs();
  EXPECT_EQ(port_->Write(command), 0);
  EXPECT_EQ(lines_->withdrawals, 4);  // the first write and three retries, each taken off the line
  EXPECT_EQ(clock_.NowMs() - before, 4 * c.perWriteMs + 3 * PrinterPort::WRITE_RETRY_PAUSE_MS);
  ASSERT_EQ(alerts_.entries.size(), 1u);
  EXPECT_EQ(alerts_.entries[0].text, PORT_ERROR_TEXT);
  port_->Close();
  lines_->cts = true;
  EXPECT_EQ(ReceiveAtPrinter(1, 200), "");  // nothing left on the line
}

INSTANTIATE_TEST_SUITE_P(Timeouts, SerialPtyHeldTimeouts,
                         ::testing::Values(HeldCase{"AfterOpen", false, {}, 6 + 3000},
                                           HeldCase{"Transfer", true, {0, 1, 20000, 1, 20000}, 6 + 20000},
                                           HeldCase{"ConstantOnly", true, {0, 0, 500, 0, 500}, 500},
                                           HeldCase{"NoneSet", true, {}, 6 + 3000}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

TEST_F(SerialPtyHeld, RetryAfterCtsReturnsSendsTheBytesOnce) {
  lines_->cts = false;
  lines_->releaseAfter = 1;
  const std::string command = "^MBS3,1\r";
  EXPECT_EQ(port_->Write(command), 1);
  EXPECT_EQ(lines_->withdrawals, 1);
  EXPECT_TRUE(alerts_.entries.empty());
  EXPECT_EQ(ReceiveAtPrinter(command.size()), command);
  EXPECT_EQ(ReceiveAtPrinter(1, 200), "");
}

TEST_F(SerialPtyHeld, PrinterThatStopsReadingFailsTheWrite) {
  // Nobody reads the master: the pty fills up and takes no more.
  std::string data;
  for (int i = 0; i < 100000; ++i) data += static_cast<char>('a' + i % 26);
  EXPECT_EQ(port_->Write(data), 0);
  ASSERT_EQ(alerts_.entries.size(), 1u);
  EXPECT_EQ(alerts_.entries[0].text, PORT_ERROR_TEXT);
  EXPECT_EQ(std::count(clock_.sleeps.begin(), clock_.sleeps.end(), PrinterPort::WRITE_RETRY_PAUSE_MS), 3);
  // What did go out arrived once, in order.
  const std::string got = ReceiveAtPrinter(data.size(), 200);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), data.size());
  EXPECT_EQ(got, data.substr(0, got.size()));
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
