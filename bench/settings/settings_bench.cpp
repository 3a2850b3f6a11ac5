// What a settings query costs beyond a plain client doing the same work,
// over a real Ethernet connection on loopback to the virtual printer. Each
// exchange is one fresh TCP connection, the command, the pause and one
// read; the floor is a few lines of POSIX sockets making the same exchange,
// timed in turn with the program's path in the same run, so a busy machine
// slows both alike. The fixed pause is the same for both and only adds the
// system's oversleeping to each, so neither sleeps it: the program's port
// gets a clock that records the pause without sleeping, and both reads wait
// for the reply instead. The budget: the program's 99th
// percentile at most 0.3 ms over the floor's. The program exits 1 when any
// query is over budget or fails.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "settings/core/settings_commands.h"
#include "port/memory_bank.h"
#include "port/settings_exchange.h"
#include "virtual_printer_harness.h"

namespace {

using namespace tagwright;

class QuietAlerts : public PortAlerts {
 public:
  void Alert(const std::string& text, const std::string&, AlertIcon) override {
    std::fprintf(stderr, "port alert: %s\n", text.c_str());
  }
};

struct Case {
  const char* name;
  std::string command;
  int pauseMs;
  int capacity;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// The floor: connect, send, one read of at most capacity bytes once the
// reply is there, close.
bool PlainExchange(int tcpPort, const std::string& command, int capacity) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(tcpPort));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            send(fd, command.data(), command.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(command.size());
  if (ok) {
    pollfd p{fd, POLLIN, 0};
    std::string buffer(static_cast<size_t>(capacity), '\0');
    ok = poll(&p, 1, 5000) == 1 && recv(fd, buffer.data(), buffer.size(), 0) > 0;
  }
  close(fd);
  return ok;
}

// Real time, pauses skipped.
class NoSleepClock : public Clock {
 public:
  void SleepMs(int) override {}
  int64_t NowMs() override { return SystemClock().NowMs(); }
};

template <class F>
double TimeMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  tagwright::testing::VirtualPrinter vp;
  std::string error;
  if (!vp.Start(&error)) {
    std::fprintf(stderr, "virtual printer did not start: %s\n", error.c_str());
    return 2;
  }
  linux_platform::PrepareProcessForSockets();
  linux_platform::LinuxPlatform linux;
  Platform platform = linux.Get();
  NoSleepClock noSleep;
  platform.clock = &noSleep;
  QuietAlerts alerts;
  PrinterPort port(platform, alerts);
  port.SetPortName("ETHERNET");
  port.SetNetworkParameters("127.0.0.1", vp.Port());
  if (!port.Open()) return 2;

  const Case cases[] = {
      {"paper width ^PI5,0", GetNumberRow(PAPER_WIDTH).getCommand, NUMBER_ROW_PAUSE_MS, NUMBER_ROW_CAPACITY},
      {"print offset ^SA", OFFSET_QUERY, NUMBER_ROW_PAUSE_MS, POSITION_CAPACITY},
      {"model name ^PI0", MODEL_NAME_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY},
      {"bank 4 ^MBR4,2", MemoryBankReadCommand(4, PortKind::Ethernet), PRINT_PAGE_BANK_PAUSE_MS, 1},
      {"bank 1 ^MBR1,2 (Language)", MemoryBankReadCommand(1, PortKind::Ethernet), LANGUAGE_PAUSE_MS, 1},
      {"serial number ^MBX1", IdentityGetCommand(1), IDENTITY_GET_PAUSE_MS, 18},
  };

  constexpr double BUDGET_MS = 0.3;
  bool withinBudget = true;
  std::printf("%-28s %8s %10s %10s %10s %10s %6s\n", "query", "pause", "median", "p99", "floor p99", "over", "fails");
  for (const Case& c : cases) {
    std::vector<double> program, floor;
    int fails = 0;
    for (int i = 0; i < rounds; ++i) {
      program.push_back(TimeMs([&] {
        if (!Query(port, c.command, c.pauseMs, c.capacity).Ok()) ++fails;
      }));
      floor.push_back(TimeMs([&] {
        if (!PlainExchange(vp.Port(), c.command, c.capacity)) ++fails;
      }));
    }
    const double p99 = Percentile(program, 0.99);
    const double floorP99 = Percentile(floor, 0.99);
    std::printf("%-28s %6d ms %7.3f ms %7.3f ms %7.3f ms %7.3f ms %6d\n", c.name, c.pauseMs,
                Percentile(program, 0.5), p99, floorP99, p99 - floorP99, fails);
    if (p99 > floorP99 + BUDGET_MS || fails > 0) withinBudget = false;
  }
  std::printf("%s\n", withinBudget ? "within 0.3 ms of the plain client at the 99th percentile" : "OVER BUDGET");
  return withinBudget ? 0 : 1;
}
