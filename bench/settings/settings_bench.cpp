// What a settings query costs beyond its fixed pause, over a real Ethernet
// connection on loopback to the virtual printer. Each exchange is one
// fresh TCP connection, the command, the pause and one read. The budget is
// 2 ms beyond the pause, judged on the 99th percentile of each query: a
// lone slow round is the system oversleeping the pause on a busy machine,
// not a cost of the exchange (the maximum is printed all the same). The
// program exits 1 when any query is over budget or fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "settings/core/settings_commands.h"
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

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  tagwright::testing::VirtualPrinter vp;
  std::string error;
  if (!vp.Start(&error)) {
    std::fprintf(stderr, "virtual printer did not start: %s\n", error.c_str());
    return 2;
  }
  linux_platform::PrepareProcessForSockets();
  linux_platform::LinuxPlatform linux;
  Platform platform = linux.Get();
  QuietAlerts alerts;
  PrinterPort port(platform, alerts);
  port.SetPortName("ETHERNET");
  port.SetNetworkParameters("127.0.0.1", vp.Port());
  if (!port.Open()) return 2;

  const Case cases[] = {
      {"paper width ^PI5,0", GetNumberRow(PAPER_WIDTH).getCommand, NUMBER_ROW_PAUSE_MS, NUMBER_ROW_CAPACITY},
      {"print offset ^SA", OFFSET_QUERY, NUMBER_ROW_PAUSE_MS, POSITION_CAPACITY},
      {"model name ^PI0", MODEL_NAME_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY},
      {"bank 4 ^MBR4,2", MemoryBankReadCommand(4, Ethernet), PRINT_PAGE_BANK_PAUSE_MS, 1},
      {"bank 1 ^MBR1,2 (Language)", MemoryBankReadCommand(1, Ethernet), LANGUAGE_PAUSE_MS, 1},
      {"serial number ^MBX1", IdentityGetCommand(1), IDENTITY_GET_PAUSE_MS, 18},
  };

  bool withinBudget = true;
  std::printf("%-28s %8s %10s %10s %10s %8s\n", "query", "pause", "median+", "p99+", "max+", "fails");
  for (const Case& c : cases) {
    std::vector<double> over;
    int fails = 0;
    for (int i = 0; i < rounds; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const ExchangeReply reply = SettingsExchange::Query(port, c.command, c.pauseMs, c.capacity);
      const auto end = std::chrono::steady_clock::now();
      if (!reply.Ok()) ++fails;
      over.push_back(std::chrono::duration<double, std::milli>(end - start).count() - c.pauseMs);
    }
    const double median = Percentile(over, 0.5);
    const double p99 = Percentile(over, 0.99);
    std::printf("%-28s %6d ms %7.3f ms %7.3f ms %7.3f ms %8d\n", c.name, c.pauseMs, median, p99,
                Percentile(over, 1.0), fails);
    if (p99 > 2.0 || fails > 0) withinBudget = false;
  }
  std::printf("%s\n", withinBudget ? "within 2 ms of every pause" : "OVER BUDGET");
  return withinBudget ? 0 : 1;
}
