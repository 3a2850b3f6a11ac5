// The Ethernet connection against a listener on 127.0.0.1 that the test runs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "doubles/fake_platform.h"
#include "doubles/loopback.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"

namespace tagwright::linux_platform {
namespace {

// Accepts connections one after another, keeps what each carried, and
// answers "reply" once a connection has carried "trigger".
class Listener {
 public:
  Listener(std::string trigger, std::string reply) : trigger_(std::move(trigger)), reply_(std::move(reply)) {
    fd_ = test::BindLoopback(&port_);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { Run(); });
  }
  ~Listener() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int Port() const { return port_; }
  std::vector<std::string> Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  // Waits (bounded) until the connections have carried count bytes in all.
  void WaitForBytes(size_t count) {
    for (int i = 0; i < 1000; ++i) {
      size_t total = 0;
      for (auto& c : Connections()) total += c.size();
      if (total >= count) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  void Run() {
    std::vector<int> open;
    while (!stop_) {
      std::vector<pollfd> fds{{fd_, POLLIN, 0}};
      for (int c : open) fds.push_back({c, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int c = ::accept(fd_, nullptr, nullptr);
        open.push_back(c);
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back();
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[8192];
        ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        std::string& seen = connections_[i - 1];
        seen.append(buffer, static_cast<size_t>(n));
        if (!trigger_.empty() && seen.size() >= trigger_.size() &&
            seen.compare(seen.size() - trigger_.size(), trigger_.size(), trigger_) == 0)
          ::send(fds[i].fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      }
    }
    for (int c : open) ::close(c);
  }
  std::string trigger_, reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> connections_;
};

// A printer that takes connections and then stops reading, with a small
// receive buffer so that a connection fills quickly.
class StalledPrinter {
 public:
  StalledPrinter() {
    fd_ = test::BindLoopback(&port_);
    int small = 4096;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);  // the accepted sockets inherit it
    ::listen(fd_, 8);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) accepted_.push_back(::accept(fd_, nullptr, nullptr));
      }
    });
  }
  ~StalledPrinter() {
    stop_ = true;
    thread_.join();
    for (int c : accepted_) ::close(c);
    ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> accepted_;
};

class EthernetLoopback : public ::testing::Test {
 protected:
  void Connect(int tcpPort) {
    port_ = std::make_unique<PrinterPort>(platform_.Get(), alerts_);
    port_->SetPortName("ETHERNET");
    port_->SetNetworkParameters("127.0.0.1", tcpPort);
  }
  test::RecordingAlerts alerts_;
  LinuxPlatform platform_;
  std::unique_ptr<PrinterPort> port_;
};

TEST_F(EthernetLoopback, EveryWriteUsesAFreshConnectionAndTheReplyComesBackOnIt) {
  Listener printer("^PI0", "TW400\r\n");
  Connect(printer.Port());
  ASSERT_EQ(port_->Open(), 1);
  EXPECT_EQ(port_->Write("^PI0", 4), 4);
  char buffer[33] = {};
  EXPECT_EQ(port_->Read(buffer, 32), 7);
  EXPECT_EQ(std::string(buffer), "TW400\r\n");
  EXPECT_EQ(port_->Write("P1\r", 3), 3);
  printer.WaitForBytes(7);
  auto seen = printer.Connections();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "");
  EXPECT_EQ(seen[1], "^PI0");
  EXPECT_EQ(seen[2], "P1\r");
}

TEST_F(EthernetLoopback, LargeWriteArrivesWholeOnOneConnection) {
  Listener printer("", "");
  Connect(printer.Port());
  std::string data;
  for (int i = 0; i < 10000; ++i) data += static_cast<char>(i % 256);
  ASSERT_EQ(port_->Open(), 1);
  EXPECT_EQ(port_->Write(data), 10000);
  printer.WaitForBytes(10000);
  auto seen = printer.Connections();
  ASSERT_EQ(seen.size(), 2u);  // Connect's own, then the write's
  EXPECT_EQ(seen[1], data);
}

TEST_F(EthernetLoopback, RefusedConnectShowsTheConnectBox) {
  Connect(test::ClosedLoopbackPort());
  EXPECT_EQ(port_->Open(), 0);
  ASSERT_EQ(alerts_.entries.size(), 1u);
  EXPECT_EQ(alerts_.entries[0].title, "Error");
  EXPECT_EQ(port_->Write("P1\r", 3), 0);
}

TEST_F(EthernetLoopback, SilentPrinterGivesZeroAfterTheReceiveWait) {
  Listener printer("", "");
  // The wait of the connection is checked on the fake clock; here only that
  // the real socket ends a receive from a silent peer with 0.
  auto socket = platform_.Get().tcp->NewSocket();
  ASSERT_TRUE(socket->Create());
  ASSERT_EQ(socket->Connect("127.0.0.1", printer.Port(), 5000), ConnectResult::Connected);
  char buffer[8];
  EXPECT_EQ(socket->Receive(buffer, 8, 1), 0);
  socket->Close();
  EXPECT_EQ(socket->Receive(buffer, 8, 1), -1);
}

TEST_F(EthernetLoopback, SendThatCannotFinishIsAFailedSend) {
  StalledPrinter printer;
  auto socket = NewPosixTcpSocket(4096);
  ASSERT_TRUE(socket->Create());
  ASSERT_EQ(socket->Connect("127.0.0.1", printer.Port(), 5000), ConnectResult::Connected);
  const std::string data(1 << 20, 'x');
  // Much of it fits into the buffers on both ends; not all of it.
  EXPECT_EQ(socket->Send(data.data(), data.size(), 200), -1);
}

TEST_F(EthernetLoopback, WriteToAPrinterThatNeverReadsFailsAtItsDeadline) {
  StalledPrinter printer;
  test::FakeClock clock;  // the pauses and the deadline are counted, not slept
  platform_.SetClock(&clock);
  Connect(printer.Port());
  ASSERT_EQ(port_->Open(), 1);
  constexpr int DEADLINE_MS = 2000;
  port_->Socket().SetSendTimeout(DEADLINE_MS);
  const std::string data(1 << 20, 'y');
  EXPECT_EQ(port_->Write(data), 0);
  EXPECT_TRUE(alerts_.entries.empty());

  ASSERT_EQ(port_->Open(), 1);
  clock.sleeps.clear();
  const long sent = port_->Socket().SendAll(data.data(), static_cast<long>(data.size()));
  EXPECT_LT(sent, 4 * PrinterSocket::PIECE_SIZE) << "no more than the printer's buffers hold";
  // After the last pause between pieces, the piece the printer stopped
  // taking was waited for in pauses of at most 50 ms, to its deadline.
  int64_t waited = 0;
  for (int ms : clock.sleeps) {
    if (ms == PrinterSocket::PIECE_PAUSE_MS) {
      waited = 0;
      continue;
    }
    EXPECT_GE(ms, 1);
    EXPECT_LE(ms, PrinterSocket::WAIT_PAUSE_MAX_MS);
    waited += ms;
  }
  EXPECT_EQ(waited, DEADLINE_MS);
}

TEST_F(EthernetLoopback, APieceThePrinterStopsTakingAndResetsFailsWithATrueCount) {
  // Connection 1 is the Open's; 2 carries the write and is reset after
  // 1000 bytes.
  test::LoopbackPrinter printer({{2, {1000, true}}, {3, {1000, true}}});
  test::FakeClock clock;
  platform_.SetClock(&clock);
  Connect(printer.Port());
  ASSERT_EQ(port_->Open(), 1);
  const std::string data(PrinterSocket::PIECE_SIZE, 'r');
  EXPECT_FALSE(port_->Send(data));
  ASSERT_EQ(port_->Open(), 1);  // connection 3, the same again, counted
  const long sent = port_->Socket().SendAll(data.data(), static_cast<long>(data.size()));
  EXPECT_LT(sent, static_cast<long>(data.size()));
  EXPECT_LE(sent, printer.TakenAtReset(3)) << "no more than the printer's side took";
  EXPECT_GE(printer.TakenAtReset(3), 1000);
  EXPECT_TRUE(alerts_.entries.empty());
}

TEST_F(EthernetLoopback, TheEndOfATransferWaitsForThePrintersEndAndSeesAReset) {
  test::FakeClock clock;
  platform_.SetClock(&clock);
  {
    test::LoopbackPrinter printer;
    Connect(printer.Port());
    ASSERT_EQ(port_->Open(), 1);
    EXPECT_TRUE(port_->Send("P1\r"));
    EXPECT_TRUE(port_->FinishTransfer());
    EXPECT_EQ(printer.Connections().at(1), "P1\r");
  }
  {
    // Connection 2 reads its bytes, all of them, and resets.
    test::LoopbackPrinter printer({{2, {3, true}}});
    Connect(printer.Port());
    ASSERT_EQ(port_->Open(), 1);
    port_->Send("P1\r");
    EXPECT_FALSE(port_->FinishTransfer());
  }
}

TEST_F(EthernetLoopback, BadAddressTextIsAFailedConnect) {
  Connect(9100);
  port_->SetNetworkParameters("not an address", 9100);
  EXPECT_EQ(port_->Open(), 0);
  ASSERT_EQ(alerts_.entries.size(), 1u);
}

}  // namespace
}  // namespace tagwright::linux_platform
