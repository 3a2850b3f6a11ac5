// Parallel and USB printer devices of the Linux layer over stand-in nodes
// on the fake clock: a USB node whose transfers complete some time after the
// write call returned (as usblp's non-blocking writes do), and a parallel
// port that stays busy and cannot be waited on (as /dev/lpN).
#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <deque>

#include "doubles/fake_platform.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"

namespace tagwright::linux_platform {
namespace {

using test::FakeClock;

constexpr int64_t NEVER = -1;
constexpr size_t USB_TRANSFER_LIMIT = 8192;  // what usblp takes in one call

// What happened on a node, stamped with the fake time.
struct NodeLog {
  std::vector<std::pair<int64_t, size_t>> submits;  // time, bytes
  std::vector<int64_t> completions;
  int writeCalls = 0, readCalls = 0;
  int64_t closedAt = NEVER;
  bool closedInFlight = false;  // closing cancelled a transfer
};

class UsbNode : public PrinterNode {
 public:
  // Transfer i completes delays[i] ms after its submission (NEVER: not at
  // all); the last delay serves the transfers after it.
  UsbNode(FakeClock& clock, NodeLog& log, std::deque<int64_t> delays, bool unplugged = false)
      : clock_(clock), log_(log), delays_(std::move(delays)), unplugged_(unplugged) {}
  ~UsbNode() override {
    Settle();
    log_.closedAt = clock_.now;
    log_.closedInFlight = inFlight_;
  }
  long Write(const char*, size_t count) override {
    ++log_.writeCalls;
    Settle();
    if (inFlight_) {
      errno = EAGAIN;
      return -1;
    }
    const size_t n = std::min(count, USB_TRANSFER_LIMIT);
    if (n == 0) return 0;
    log_.submits.emplace_back(clock_.now, n);
    const int64_t delay = delays_.front();
    if (delays_.size() > 1) delays_.pop_front();
    inFlight_ = true;
    completeAt_ = delay == NEVER ? NEVER : clock_.now + delay;
    return static_cast<long>(n);
  }
  long Read(char*, size_t) override {
    ++log_.readCalls;
    errno = EAGAIN;
    return -1;
  }
  short Wait(short events, int waitMs) override {
    if (unplugged_) {
      inFlight_ = false;  // the disconnect ended the transfer
      return POLLHUP;
    }
    Settle();
    if ((events & POLLOUT) && inFlight_ && completeAt_ != NEVER && clock_.now + waitMs >= completeAt_) {
      clock_.now = completeAt_;
      Settle();
    }
    if ((events & POLLOUT) && !inFlight_) return POLLOUT;
    clock_.Advance(waitMs);
    Settle();
    return static_cast<short>((events & POLLOUT) && !inFlight_ ? POLLOUT : 0);
  }
  bool QueryStatus(int&) override { return false; }

 private:
  void Settle() {
    if (inFlight_ && completeAt_ != NEVER && clock_.now >= completeAt_) {
      inFlight_ = false;
      log_.completions.push_back(completeAt_);
    }
  }
  FakeClock& clock_;
  NodeLog& log_;
  std::deque<int64_t> delays_;
  bool unplugged_;
  bool inFlight_ = false;
  int64_t completeAt_ = NEVER;
};

struct UsbCase {
  const char* name;
  size_t size;
  std::deque<int64_t> delays;
  bool unplugged;
  long result;                    // of the first write
  std::vector<size_t> submitted;  // transfer sizes
  int64_t writeTakes;             // fake ms the first write took
  bool closeCancels;              // closing the node cut a transfer off
  int64_t closeAfterWrite;        // fake ms from the write's end to the close
};

void PrintTo(const UsbCase& c, std::ostream* os) { *os << c.name; }

class UsbTransfers : public ::testing::TestWithParam<UsbCase> {};

TEST_P(UsbTransfers, WriteCountsOnlyCompletedTransfersAndCloseWaitsForThem) {
  const UsbCase& c = GetParam();
  FakeClock clock;
  NodeLog log;
  auto device = UsbPrinterDeviceOn(std::make_unique<UsbNode>(clock, log, c.delays, c.unplugged), clock);
  const std::string data(c.size, 'u');
  const int64_t start = clock.now;
  EXPECT_EQ(device->Write(data.data(), data.size()), c.result);
  const int64_t end = clock.now;
  EXPECT_EQ(end - start, c.writeTakes);
  std::vector<size_t> sizes;
  for (auto& s : log.submits) sizes.push_back(s.second);
  EXPECT_EQ(sizes, c.submitted);
  // Each transfer starts only after the one before it completed.
  for (size_t i = 1; i < log.submits.size(); ++i) EXPECT_EQ(log.submits[i].first, log.completions[i - 1]);

  if (c.result < static_cast<long>(c.size)) {
    // What is still in flight would go out once more with a retry: refused.
    const int writes = log.writeCalls;
    EXPECT_EQ(device->Write(data.data(), data.size()), -1);
    EXPECT_EQ(log.writeCalls, writes);
  }
  const int64_t beforeClose = clock.now;
  device.reset();
  EXPECT_EQ(log.closedInFlight, c.closeCancels);
  EXPECT_EQ(log.closedAt - beforeClose, c.closeAfterWrite);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, UsbTransfers,
    ::testing::Values(UsbCase{"CompletesLater", 20000, {200}, false, 20000, {8192, 8192, 3616}, 600, false, 0},
                      UsbCase{"SmallWriteCompletesLater", 6, {40}, false, 6, {6}, 40, false, 0},
                      UsbCase{"NeverCompletes", 100, {NEVER}, false, 0, {100}, 3100, true, 3000},
                      UsbCase{"ThirdTransferNeverCompletes",
                              20000,
                              {100, 100, NEVER},
                              false,
                              16384,
                              {8192, 8192, 3616},
                              23000,
                              true,
                              3000},
                      UsbCase{"CompletesWhileClosing", 100, {5000}, false, 0, {100}, 3100, false, 1900},
                      UsbCase{"Unplugged", 100, {10}, true, -1, {100}, 0, false, 0}),
    [](const ::testing::TestParamInfo<UsbCase>& info) { return info.param.name; });

// The connection over such a node: a transfer that never completes fails
// the write with the box, and its bytes go to the printer once at most.
class UsbNodeOpener : public DeviceOpener {
 public:
  UsbNodeOpener(FakeClock& clock, NodeLog& log, std::deque<int64_t> delays)
      : clock_(clock), log_(log), delays_(std::move(delays)) {}
  std::unique_ptr<SerialDevice> OpenSerial(const std::string&) override { return nullptr; }
  std::unique_ptr<ParallelDevice> OpenParallel(const std::string&) override { return nullptr; }
  std::unique_ptr<PortDevice> OpenUsb(const std::string&) override {
    return UsbPrinterDeviceOn(std::make_unique<UsbNode>(clock_, log_, delays_), clock_);
  }

 private:
  FakeClock& clock_;
  NodeLog& log_;
  std::deque<int64_t> delays_;
};

TEST(UsbConnection, WriteWaitsForTheTransferAndFailsWhenItNeverCompletes) {
  for (int64_t delay : {int64_t{300}, NEVER}) {
    test::FakePrinter printer;
    NodeLog log;
    UsbNodeOpener opener(printer.clock, log, {delay});
    printer.platform.devices = &opener;
    printer.port = std::make_unique<PrinterPort>(printer.platform, printer.alerts);
    printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
    printer.port->SetPortName("USB");
    ASSERT_EQ(printer.port->Open(), 1);
    printer.port->Close();
    EXPECT_EQ(printer.port->Write("^PI0\r\n", 6), delay == NEVER ? 0 : 1);
    EXPECT_EQ(log.submits.size(), 1u);  // retries never put the bytes out twice
    EXPECT_EQ(printer.alerts.entries.size(), delay == NEVER ? 1u : 0u);
    // Without keep-open the node is closed after the write: after the
    // transfer completed, or once the close gave up waiting.
    EXPECT_EQ(log.closedInFlight, delay == NEVER);
  }
}

// /dev/lpN: poll always says ready, the calls give EAGAIN while busy.
class BusyParallelNode : public PrinterNode {
 public:
  explicit BusyParallelNode(int& attempts) : attempts_(attempts) {}
  long Write(const char*, size_t) override { return Busy(); }
  long Read(char*, size_t) override { return Busy(); }
  short Wait(short events, int) override { return events; }
  bool QueryStatus(int& lpStatus) override {
    lpStatus = 0;
    return true;
  }

 private:
  long Busy() {
    ++attempts_;
    errno = EAGAIN;
    return -1;
  }
  int& attempts_;
};

TEST(ParallelDevice, BusyPortIsRetriedAtAPaceUntilTheTimeOut) {
  FakeClock clock;
  int attempts = 0;
  auto device = ParallelDeviceOn(std::make_unique<BusyParallelNode>(attempts), clock);
  const std::string data(100, 'p');
  int64_t start = clock.now;
  EXPECT_EQ(device->Write(data.data(), data.size()), 0);
  EXPECT_EQ(clock.now - start, 3100);
  // Every attempt after the first waits one short pause on the clock.
  EXPECT_EQ(attempts, static_cast<int>(clock.sleeps.size()) + 1);
  for (int ms : clock.sleeps) {
    EXPECT_GT(ms, 0);
    EXPECT_LE(ms, DEVICE_PACE_MS);
  }

  attempts = 0;
  clock.sleeps.clear();
  start = clock.now;
  char buffer[8];
  EXPECT_EQ(device->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(clock.now - start, 50);
  EXPECT_EQ(attempts, static_cast<int>(clock.sleeps.size()) + 1);
}

}  // namespace
}  // namespace tagwright::linux_platform
