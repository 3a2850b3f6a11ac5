// How soon a reply leaves the virtual printer after its query's last byte
// arrived, and how that holds at 100 connections a second.
//
// "printer" figures come from the printer's own log: the time stamp of the
// reply's send minus that of the read that brought the query's last byte.
// "rtt" figures are what the client sees: connect, write, first reply byte.
// The budget is 1 ms; "over_1ms" counts replies beyond it.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "virtual_printer_harness.h"

namespace {

using tagwright::testing::ReadFor;
using tagwright::testing::VirtualPrinter;
using tagwright::testing::VirtualPrinterLog;
using tagwright::testing::WriteAll;
using Clock = std::chrono::steady_clock;

struct Query {
  std::string bytes;
  std::size_t replySize;
};

const std::vector<Query>& Queries() {
  static const std::vector<Query> q = {
      {"^PI5,0\r\n", 5}, {"^MBR4,2", 1}, {"^MXd,1200,G\r", 64}, {">RFI,3\r", 5}, {"^PI0", 9}, {"^cp\r", 2}};
  return q;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

// Per reply: send time minus the time of the last read before it on the
// same connection.
std::vector<double> PrinterLatencies(const VirtualPrinterLog& log) {
  std::map<int, long long> lastRecv;
  std::vector<double> out;
  for (const auto& e : log.events) {
    const std::string kind = e.value("event", "");
    if (kind == "recv") lastRecv[e["conn"]] = e["us"];
    else if (kind == "send") out.push_back(static_cast<double>(e["us"].get<long long>() - lastRecv[e["conn"]]));
  }
  return out;
}

void Report(benchmark::State& state, VirtualPrinter& printer, const std::vector<double>& rtt) {
  std::vector<double> lat = PrinterLatencies(printer.ReadLog());
  state.counters["printer_p50_us"] = Percentile(lat, 0.50);
  state.counters["printer_p99_us"] = Percentile(lat, 0.99);
  state.counters["printer_max_us"] = lat.empty() ? 0 : *std::max_element(lat.begin(), lat.end());
  state.counters["over_1ms"] = static_cast<double>(std::count_if(lat.begin(), lat.end(), [](double us) { return us > 1000; }));
  state.counters["replies"] = static_cast<double>(lat.size());
  state.counters["rtt_p50_us"] = Percentile(rtt, 0.50);
  state.counters["rtt_p99_us"] = Percentile(rtt, 0.99);
}

// One exchange as the program makes it over Ethernet; returns the client's
// round trip in microseconds (or -1 on a wrong reply).
double Exchange(const VirtualPrinter& printer, const Query& q) {
  Clock::time_point t0 = Clock::now();
  int fd = printer.Connect();
  if (fd < 0) return -1;
  std::string reply;
  if (WriteAll(fd, q.bytes)) reply = ReadFor(fd, q.replySize, 2000);
  Clock::time_point t1 = Clock::now();
  ::close(fd);
  if (reply.size() != q.replySize) return -1;
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// Queries, one per connection, `intervalMs` apart (0: back to back); with a
// `job`, that label job goes out on a connection of its own before each.
void RunQueries(benchmark::State& state, int intervalMs, const std::string& job = "") {
  VirtualPrinter printer;
  if (!printer.Start()) {
    state.SkipWithError("the virtual printer did not start");
    return;
  }
  std::vector<double> rtt;
  std::size_t i = 0;
  Clock::time_point next = Clock::now();
  for (auto _ : state) {
    if (intervalMs > 0) {
      std::this_thread::sleep_until(next);
      next += std::chrono::milliseconds(intervalMs);
    }
    if (!job.empty()) printer.Send(job);
    double us = Exchange(printer, Queries()[i++ % Queries().size()]);
    if (us < 0) {
      state.SkipWithError("wrong reply");
      break;
    }
    rtt.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  printer.Stop();
  Report(state, printer, rtt);
}

void BM_QueryBackToBack(benchmark::State& state) { RunQueries(state, 0); }
BENCHMARK(BM_QueryBackToBack)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A new connection every 10 ms, each with a query, for several seconds.
void BM_Query100ConnectionsPerSecond(benchmark::State& state) { RunQueries(state, 10); }
BENCHMARK(BM_Query100ConnectionsPerSecond)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

// The same rate while writes without replies (label jobs) arrive on other
// connections in between, as a tester and a settings page would interleave.
void BM_QueryAmidLabelTraffic(benchmark::State& state) {
  RunQueries(state, 10,
             "SW812\r\nSL1219,24,G\r\nT100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\n"
             "B1100,100,0,2,7,100,0,1,'123456789'\r\nBD100,100,800,120,O\r\nP1\r\n");
}
BENCHMARK(BM_QueryAmidLabelTraffic)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
