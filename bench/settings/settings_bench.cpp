// What a settings query costs beyond a plain client doing the same work,
// over a real Ethernet connection on loopback to the virtual printer. Each
// exchange is one fresh TCP connection, the command, the pause and one
// read; the floor is a few lines of POSIX sockets making the same exchange,
// timed in turn with the program's path in the same run, so a busy machine
// slows both alike. The fixed pause is the same for both and only adds the
// system's oversleeping to each, so neither sleeps it: the program's port
// gets a clock that records the pause without sleeping, and both reads wait
// for the reply instead. The program's own cost is what its path takes of
// the calling thread's CPU time beyond the floor's (both make the same
// system calls, whose time is most of it; the wall time mostly waits for
// the printer and is printed only). Rounds alternate, medians are taken per
// query, and the verdict is on their mean over the queries: at most
// OWN_BUDGET of the floor's CPU time. Exits 1 over budget or when a query
// fails.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_judge.h"
#include "plain_exchange.h"
#include "platform/clock.h"
#include "platform/linux/linux_platform.h"
#include "port/memory_bank.h"
#include "port/printer_port.h"
#include "port/settings_exchange.h"
#include "settings/core/settings_commands.h"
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

// Real time, pauses skipped.
class NoSleepClock : public Clock {
 public:
  void SleepMs(int) override {}
  int64_t NowMs() override { return SystemClock().NowMs(); }
};

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F>
double CpuMs(F&& f) {
  const double start = ThreadCpuMs();
  f();
  return ThreadCpuMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  tagwright::test::VirtualPrinter vp;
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

  // The program's own CPU time per query, over the plain client's.
  constexpr double OWN_BUDGET = 0.19;
  int plainOpen = -1;
  bool withinBudget = true;
  double ownSum = 0;
  for (const Case& c : cases) {
    std::vector<double> program, floor, programWall, floorWall;
    int fails = 0;
    const auto programRound = [&] {
      const auto start = std::chrono::steady_clock::now();
      program.push_back(CpuMs([&] {
        if (!Query(port, c.command, c.pauseMs, c.capacity).Ok()) ++fails;
      }));
      programWall.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    const auto floorRound = [&] {
      const auto start = std::chrono::steady_clock::now();
      floor.push_back(CpuMs([&] {
        if (bench::PlainExchange(vp.Port(), c.command, static_cast<size_t>(c.capacity), plainOpen) <= 0) ++fails;
      }));
      floorWall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    };
    for (int i = 0; i < rounds; ++i) {
      bench::Alternate(i, programRound, floorRound);
    }
    const double p = bench::Median(program), f = bench::Median(floor);
    ownSum += (p - f) / f;
    std::printf(
        "%-28s CPU %.4f ms, floor %.4f ms: own %.4f floors; wall median %.3f ms (floor %.3f), p99 %.3f ms "
        "(floor %.3f); %d failed\n",
        c.name, p, f, (p - f) / f, bench::Median(programWall), bench::Median(floorWall),
        bench::Percentile(programWall, 0.99), bench::Percentile(floorWall, 0.99), fails);
    if (fails > 0) withinBudget = false;
  }
  const double own = ownSum / static_cast<double>(std::size(cases));
  const bool ownOk = own <= OWN_BUDGET;
  std::printf("own CPU cost of a query, mean over the queries: %.4f floors (budget %.4f) %s\n", own, OWN_BUDGET,
              ownOk ? "ok" : "OVER");
  withinBudget = withinBudget && ownOk;
  std::printf("%s\n", withinBudget ? "within budget" : "OVER BUDGET");
  return withinBudget ? 0 : 1;
}
