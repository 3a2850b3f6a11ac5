// The connection's own costs, each against a floor timed in the same run
// that does the same work without the program:
//  1. Over loopback Ethernet, a Write followed by a Read against a peer that
//     answers a fixed time after the command arrived, against a plain client
//     that makes the same exchange the same way (closes the last connection,
//     connects, sends, waits for the reply, reads). Rounds alternate; the
//     program's own cost is the calling thread's CPU time beyond the
//     floor's (the wall time is the peer's pause and is printed only).
//  2. The CPU time the calling thread spends while Read waits for a reply
//     that never comes, on Ethernet (the receive wait) and on a serial port
//     (a pseudo-terminal whose printer end stays silent), against one poll
//     of as long on the same kind of silent line.
//  3. The same on the parallel path, over a stand-in for /dev/lpN that stays
//     busy and cannot be waited on (poll says ready, the calls give EAGAIN):
//     a Write that runs into its time-out and a Read that gets nothing,
//     against a wait of the same length that only sleeps in 5 ms steps.
//  4. A bulk Ethernet Write (4 MiB in 4096-byte pieces) on a clock that
//     counts the pauses between pieces instead of sleeping them, against the
//     same bytes sent in the same pieces on a plain loopback socket, each
//     waited for until the peer acknowledged it as the program does; the
//     counted pauses must be exactly one per piece but the last.
// Each budget on the program's own cost sits a little above this machine's
// figure. Exits 1 when a budget is missed, 2 when the set-up fails.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_judge.h"
#include "plain_exchange.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"

namespace {

using namespace tagwright;
using Steady = std::chrono::steady_clock;

constexpr int REPLY_DELAY_MS = 5;
// The budgets, in floors of the program's own cost.
constexpr double EXCHANGE_BUDGET = 0.3;   // 1: CPU time of a Write and Read beyond the plain client's
constexpr double SILENT_WAIT_BUDGET = 2;  // 2: CPU time of a silent Read beyond one poll
constexpr double BUSY_WAIT_BUDGET = 0.9;  // 3: CPU time of a busy parallel wait beyond sleeping
constexpr double BULK_BUDGET = 0.3;       // 4: time of a bulk Write beyond a plain send

class PrintingAlerts : public PortAlerts {
 public:
  void Alert(const std::string& text, const std::string&, AlertIcon) override {
    std::fprintf(stderr, "port alert: %s\n", text.c_str());
  }
};

// A peer on 127.0.0.1 that answers "OK\r\n" REPLY_DELAY_MS after each
// command line ("...\r\n") arrives, or never answers when silent.
class LoopbackPeer {
 public:
  explicit LoopbackPeer(bool silent) : silent_(silent) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) return;
    socklen_t length = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int Port() const { return port_; }

 private:
  void Run() {
    std::vector<int> open;
    std::vector<std::string> seen;
    while (!stop_) {
      std::vector<pollfd> fds{{fd_, POLLIN, 0}};
      for (int c : open) fds.push_back({c, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c >= 0) {
          int one = 1;
          ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          open.push_back(c);
          seen.emplace_back();
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          ::close(fds[i].fd);
          open[i - 1] = -1;
          continue;
        }
        std::string& text = seen[i - 1];
        text.append(buffer, static_cast<size_t>(n));
        if (!silent_ && text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
          text.clear();
          std::this_thread::sleep_for(std::chrono::milliseconds(REPLY_DELAY_MS));
          ::send(fds[i].fd, "OK\r\n", 4, MSG_NOSIGNAL);
        }
      }
      for (size_t i = open.size(); i-- > 0;) {
        if (open[i] < 0) {
          open.erase(open.begin() + static_cast<long>(i));
          seen.erase(seen.begin() + static_cast<long>(i));
        }
      }
    }
    for (int c : open) ::close(c);
  }

  bool silent_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A silent Read's wall time and the calling thread's CPU time during it.
struct Wait {
  double wallMs, cpuMs;
  long count;
};
Wait MeasureSilentRead(PrinterPort& port) {
  char buffer[32];
  const double cpuBefore = ThreadCpuMs();
  const auto start = Steady::now();
  const long count = port.Read(buffer, sizeof buffer);
  return {Ms(Steady::now() - start), ThreadCpuMs() - cpuBefore, count};
}

struct SerialModemOn : linux_platform::ModemStatusSource {
  bool Get(int, bool& cts, bool& dsr) override {
    cts = dsr = true;
    return true;
  }
};

// /dev/lpN with a busy printer.
class BusyParallelNode : public linux_platform::PrinterNode {
 public:
  long Write(const char*, size_t) override { return Busy(); }
  long Read(char*, size_t) override { return Busy(); }
  short Wait(short events, int) override { return events; }
  bool QueryStatus(int& lpStatus) override {
    lpStatus = 0;
    return true;
  }

 private:
  long Busy() {
    errno = EAGAIN;
    return -1;
  }
};

// The CPU time and wall time of a call on this thread.
template <typename F>
Wait Measure(F&& call) {
  const double cpuBefore = ThreadCpuMs();
  const auto start = Steady::now();
  const long count = call();
  return {Ms(Steady::now() - start), ThreadCpuMs() - cpuBefore, count};
}

// What a wait of wallMs costs that does nothing but sleep in steps of
// FLOOR_STEP_MS, as a device loop that cannot wait on its device should.
constexpr int FLOOR_STEP_MS = 5;
double SleepingFloorCpuMs(double wallMs) {
  return Measure([wallMs] {
           const auto end = Steady::now() + std::chrono::microseconds(static_cast<long>(wallMs * 1000));
           while (Steady::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(FLOOR_STEP_MS));
           return 0L;
         })
      .cpuMs;
}

// What one poll of a silent descriptor costs the calling thread; its CPU
// time does not grow with the wait, so a short one stands for any.
constexpr int POLL_FLOOR_MS = 300;
double PollFloorCpuMs(int fd) {
  return Measure([fd] {
           pollfd p{fd, POLLIN, 0};
           return static_cast<long>(::poll(&p, 1, POLL_FLOOR_MS));
         })
      .cpuMs;
}

// A wait that came back with nothing passes when its own CPU time, beyond
// the floor's, stays within budget floors.
bool JudgeWait(const char* what, const Wait& w, double floorMs, double budget) {
  if (w.count != 0) {
    std::printf("%s: got %ld bytes from a silent line: FAILED\n", what, w.count);
    return false;
  }
  const std::string label = std::string(what) + " (" + std::to_string(static_cast<int>(w.wallMs)) + " ms), CPU";
  return bench::JudgeOwnShare(label.c_str(), w.cpuMs, floorMs, budget, "ms");
}

// Real time, but the pauses are counted rather than slept.
class CountingClock : public Clock {
 public:
  void SleepMs(int ms) override {
    counted += ms;
    ++pauses;
  }
  int64_t NowMs() override { return SystemClock().NowMs() + counted; }
  int64_t counted = 0;
  int pauses = 0;
};

// The same bytes in the same pieces on a plain loopback socket.
double PlainSendMs(int port, const std::string& data) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const auto start = Steady::now();
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  for (size_t at = 0; at < data.size();) {
    const size_t piece = std::min<size_t>(PrinterSocket::PIECE_SIZE, data.size() - at);
    size_t done = 0;
    while (done < piece) {
      ssize_t n = ::send(fd, data.data() + at + done, piece - done, MSG_NOSIGNAL);
      if (n <= 0) {
        ::close(fd);
        return -1;
      }
      done += static_cast<size_t>(n);
    }
    // A piece counts once the peer has acknowledged it, as the program's do.
    if (!bench::WaitAcknowledged(fd)) {
      ::close(fd);
      return -1;
    }
    at += piece;
  }
  const double ms = Ms(Steady::now() - start);
  ::close(fd);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  linux_platform::PrepareProcessForSockets();
  PrintingAlerts alerts;
  bool withinBudget = true;

  // 1. Write + Read against a plain client making the same exchange.
  {
    LoopbackPeer peer(false);
    if (peer.Port() == 0) return 2;
    linux_platform::LinuxPlatform linux;
    PrinterPort port(linux.Get(), alerts);
    port.SetPortName("ETHERNET");
    port.SetNetworkParameters("127.0.0.1", peer.Port());
    if (!port.Open()) return 2;
    std::vector<double> programCpu, floorCpu, programWall, floorWall;
    int fails = 0, plainOpen = -1;
    const auto programRound = [&] {
      char buffer[32];
      const auto start = Steady::now();
      const Wait w = Measure([&] {
        const long sent = port.Write(std::string("^PI0\r\n"));
        const long got = port.Read(buffer, sizeof buffer);
        return sent == 6 && got == 4 ? 0L : 1L;
      });
      programWall.push_back(Ms(Steady::now() - start));
      programCpu.push_back(w.cpuMs);
      fails += static_cast<int>(w.count);
    };
    const auto floorRound = [&] {
      const auto start = Steady::now();
      const Wait w =
          Measure([&] { return bench::PlainExchange(peer.Port(), "^PI0\r\n", 32, plainOpen) == 4 ? 0L : 1L; });
      floorWall.push_back(Ms(Steady::now() - start));
      floorCpu.push_back(w.cpuMs);
      fails += static_cast<int>(w.count);
    };
    for (int i = 0; i < rounds; ++i) {
      bench::Alternate(i, programRound, floorRound);
    }
    if (plainOpen >= 0) ::close(plainOpen);
    std::printf(
        "Ethernet Write+Read, %d rounds: wall median %.3f ms (floor %.3f), p99 %.3f ms (floor %.3f), %d failed\n",
        rounds, bench::Median(programWall), bench::Median(floorWall), bench::Percentile(programWall, 0.99),
        bench::Percentile(floorWall, 0.99), fails);
    withinBudget = bench::JudgeOwnShare("Ethernet Write+Read, CPU (median)", bench::Median(programCpu),
                                        bench::Median(floorCpu), EXCHANGE_BUDGET, "ms") &&
                   fails == 0 && withinBudget;
  }

  // 2a. CPU during the Ethernet receive wait for a silent printer.
  {
    LoopbackPeer peer(true);
    if (peer.Port() == 0) return 2;
    linux_platform::LinuxPlatform linux;
    PrinterPort port(linux.Get(), alerts);
    port.SetPortName("ETHERNET");
    port.SetNetworkParameters("127.0.0.1", peer.Port());
    if (!port.Open() || port.Write(std::string("^PI0\r\n")) != 6) return 2;
    const Wait w = MeasureSilentRead(port);
    int plainOpen = -1;
    if (bench::PlainExchange(peer.Port(), "", 0, plainOpen) != -2) return 2;  // connected, nothing sent
    const double floorMs = PollFloorCpuMs(plainOpen);
    ::close(plainOpen);
    withinBudget = JudgeWait("Ethernet silent Read", w, floorMs, SILENT_WAIT_BUDGET) && withinBudget;
  }

  // 2b. CPU during a serial Read for a silent printer, over a pty.
  {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return 2;
    SerialModemOn modem;
    linux_platform::LinuxPlatform linux;
    linux.Names().SetOverride("COM1:", name);
    linux.SetModemStatusSource(&modem);
    {
      PrinterPort port(linux.Get(), alerts);
      port.SetPortName("COM1:");
      port.SetSerialParameters(115200, Parity::None, 8, StopBits::One);
      if (!port.Open()) return 2;
      const Wait w = MeasureSilentRead(port);
      withinBudget = JudgeWait("Serial silent Read", w, PollFloorCpuMs(slave), SILENT_WAIT_BUDGET) && withinBudget;
    }
    ::close(slave);
    ::close(master);
  }

  // 3. CPU on the parallel path while the printer stays busy.
  {
    auto device = linux_platform::ParallelDeviceOn(std::make_unique<BusyParallelNode>(), SystemClock());
    const Wait write = Measure([&device] { return device->Write("P1\r", 3); });
    withinBudget =
        JudgeWait("Parallel busy Write", write, SleepingFloorCpuMs(write.wallMs), BUSY_WAIT_BUDGET) && withinBudget;

    // The Read goes through the connection, which repeats empty reads up to
    // its bound; the port must pass its status check to open.
    struct ReadyOpener : DeviceOpener {
      struct Node : BusyParallelNode {
        bool QueryStatus(int& lpStatus) override {
          lpStatus = LP_PBUSY | LP_PSELECD | LP_PERRORP;  // busy and error lines are inverted
          return true;
        }
      };
      std::unique_ptr<SerialDevice> OpenSerial(const std::string&) override { return nullptr; }
      std::unique_ptr<ParallelDevice> OpenParallel(const std::string&) override {
        return linux_platform::ParallelDeviceOn(std::make_unique<Node>(), SystemClock());
      }
      std::unique_ptr<PortDevice> OpenUsb(const std::string&) override { return nullptr; }
    } readyOpener;
    linux_platform::LinuxPlatform linux;
    Platform platform = linux.Get();
    platform.devices = &readyOpener;
    PrinterPort readPort(platform, alerts);
    readPort.SetPortName("LPT1:");
    if (!readPort.Open()) return 2;
    const Wait read = MeasureSilentRead(readPort);
    withinBudget =
        JudgeWait("Parallel silent Read", read, SleepingFloorCpuMs(read.wallMs), BUSY_WAIT_BUDGET) && withinBudget;
  }

  // 4. A bulk Ethernet Write, pauses counted.
  {
    LoopbackPeer peer(true);
    if (peer.Port() == 0) return 2;
    CountingClock clock;
    linux_platform::LinuxPlatform linux;
    linux.SetClock(&clock);
    PrinterPort port(linux.Get(), alerts);
    port.SetPortName("ETHERNET");
    port.SetNetworkParameters("127.0.0.1", peer.Port());
    const std::string data(4 << 20, 'b');
    const long pieces = (static_cast<long>(data.size()) + PrinterSocket::PIECE_SIZE - 1) / PrinterSocket::PIECE_SIZE;
    if (!port.Open()) return 2;
    std::vector<double> program, floor;
    bool counted = true, sentAll = true;
    for (int r = 0; r < 5; ++r) {
      const auto programRound = [&] {
        const int pausesBefore = clock.pauses;
        const int64_t countedBefore = clock.counted;
        const auto start = Steady::now();
        const long sent = port.Write(data);
        program.push_back(Ms(Steady::now() - start));
        sentAll = sentAll && sent == static_cast<long>(data.size());
        counted = counted && clock.pauses - pausesBefore == pieces - 1 &&
                  clock.counted - countedBefore == (pieces - 1) * PrinterSocket::PIECE_PAUSE_MS;
      };
      const auto floorRound = [&] { floor.push_back(PlainSendMs(peer.Port(), data)); };
      bench::Alternate(r, programRound, floorRound);
    }
    if (*std::min_element(floor.begin(), floor.end()) < 0) return 2;
    std::printf(
        "Ethernet bulk Write of %zu bytes in %ld pieces: every byte sent %s, one pause counted a piece but "
        "the last %s\n",
        data.size(), pieces, sentAll ? "yes" : "NO", counted ? "yes" : "NO");
    withinBudget = bench::JudgeOwnShare("Ethernet bulk Write, time (median of 5)", bench::Median(program),
                                        bench::Median(floor), BULK_BUDGET, "ms") &&
                   sentAll && counted && withinBudget;
  }
  return withinBudget ? 0 : 1;
}
