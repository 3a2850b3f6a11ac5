// How soon a reply leaves the virtual printer after its query's last byte
// arrived, and how that holds at 100 connections a second.
//
// "printer" figures come from the printer's own log: the time stamp of the
// reply's send minus that of the read that brought the query's last byte.
// "rtt" figures are what the client sees: connect, write, first reply byte.
//
// The floor, timed in the same run: a trivial loopback server in this
// process that answers every query at once with as many bytes, through the
// same exchange. Verdicts at the end:
//  - each query benchmark: the printer's own cost, its median round trip
//    beyond the floor's, in floors (budgets a little above this machine's
//    figures); the 99th percentiles are printed;
//  - junk: a stream of bytes that are no command ("^", "^P", "^PI9") goes
//    through the printer at no less than 1/150 of the rate at which the
//    floor's sink takes the same stream (the printer logs every byte, in
//    hexadecimal, and parses what it can).
// Exits 1 when a verdict fails, 2 when a floor or the printer cannot run.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "virtual_printer_harness.h"

namespace {

using tagwright::test::ReadFor;
using tagwright::test::VirtualPrinter;
using tagwright::test::VirtualPrinterLog;
using tagwright::test::WriteAll;
using Clock = std::chrono::steady_clock;

struct Query {
  std::string bytes;
  std::size_t replySize;
};

const std::vector<Query>& Queries() {
  static const std::vector<Query> q = {{"^PI5,0\r\n", 5}, {"^MBR4,2", 1}, {"^MXd,1200,G\r", 64},
                                       {">RFI,3\r", 5},   {"^PI0", 9},    {"^cp\r", 2}};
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
    if (kind == "recv")
      lastRecv[e["conn"]] = e["us"];
    else if (kind == "send")
      out.push_back(static_cast<double>(e["us"].get<long long>() - lastRecv[e["conn"]]));
  }
  return out;
}

// The figures the verdicts judge, by benchmark name.
struct Figures {
  double rttP50 = -1, rttP99 = -1, mbPerS = -1;
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> r;
  return r;
}
// A benchmark that could not finish: 1 when the printer answered wrongly
// or not at all (a miss), 2 when a server could not be set up.
std::map<std::string, int>& Failures() {
  static std::map<std::string, int> f;
  return f;
}
void Fail(benchmark::State& state, const std::string& name, const char* why, int code) {
  Failures()[name] = code;
  std::printf("%s: %s\n", name.c_str(), why);
  state.SkipWithError(why);
}

void Report(benchmark::State& state, const std::string& name, VirtualPrinter& printer, const std::vector<double>& rtt) {
  Results()[name] = {Percentile(rtt, 0.50), Percentile(rtt, 0.99), -1};
  std::vector<double> lat = PrinterLatencies(printer.ReadLog());
  state.counters["printer_p50_us"] = Percentile(lat, 0.50);
  state.counters["printer_p99_us"] = Percentile(lat, 0.99);
  state.counters["printer_max_us"] = lat.empty() ? 0 : *std::max_element(lat.begin(), lat.end());
  state.counters["over_1ms"] =
      static_cast<double>(std::count_if(lat.begin(), lat.end(), [](double us) { return us > 1000; }));
  state.counters["replies"] = static_cast<double>(lat.size());
  state.counters["rtt_p50_us"] = Percentile(rtt, 0.50);
  state.counters["rtt_p99_us"] = Percentile(rtt, 0.99);
}

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The floor: a loopback server on its own thread. In echo mode it answers
// each query (one read) at once with as many bytes as the printer would;
// in sink mode it reads and drops what comes.
class FloorServer {
 public:
  explicit FloorServer(bool sink) : sink_(sink) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 128) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FloorServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    std::vector<char> buf(64 * 1024);
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      while (!stop_) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        if (sink_) continue;
        std::string q(buf.data(), static_cast<std::size_t>(n));
        std::size_t size = 1;
        for (const Query& k : Queries())
          if (k.bytes == q) size = k.replySize;
        WriteAll(fd, std::string(size, 'r'));
      }
      ::close(fd);
    }
  }
  bool sink_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One exchange as the program makes it over Ethernet; returns the client's
// round trip in microseconds (or -1 on a wrong reply).
double Exchange(int port, const Query& q) {
  Clock::time_point t0 = Clock::now();
  int fd = ConnectLoopback(port);
  if (fd < 0) return -1;
  std::string reply;
  if (WriteAll(fd, q.bytes)) reply = ReadFor(fd, q.replySize, 2000);
  Clock::time_point t1 = Clock::now();
  ::close(fd);
  if (reply.size() != q.replySize) return -1;
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// Queries to port, one per connection, `intervalMs` apart (0: back to
// back); before each, sendJob (when set) sends the label job on a
// connection of its own. The round trips, or false on a wrong reply.
bool PacedQueries(benchmark::State& state, int port, int intervalMs, const std::function<void()>& sendJob,
                  std::vector<double>& rtt) {
  std::size_t i = 0;
  Clock::time_point next = Clock::now();
  for (auto _ : state) {
    if (intervalMs > 0) {
      std::this_thread::sleep_until(next);
      next += std::chrono::milliseconds(intervalMs);
    }
    if (sendJob) sendJob();
    double us = Exchange(port, Queries()[i++ % Queries().size()]);
    if (us < 0) return false;
    rtt.push_back(us);
    state.SetIterationTime(us / 1e6);
  }
  return true;
}

// The queries against the virtual printer.
void RunQueries(benchmark::State& state, const std::string& name, int intervalMs, const std::string& job = "") {
  VirtualPrinter printer;
  if (!printer.Start()) {
    Fail(state, name, "the virtual printer did not start", 2);
    return;
  }
  std::vector<double> rtt;
  std::function<void()> sendJob;
  if (!job.empty()) sendJob = [&] { printer.Send(job); };
  if (!PacedQueries(state, printer.Port(), intervalMs, sendJob, rtt)) Fail(state, name, "wrong reply or none", 1);
  printer.Stop();
  Report(state, name, printer, rtt);
}

// The same exchanges against the floor server, paced the same way.
void RunFloor(benchmark::State& state, const std::string& name, int intervalMs, const std::string& job = "") {
  FloorServer floor(false);
  if (floor.Port() == 0) {
    Fail(state, name, "the floor server did not start", 2);
    return;
  }
  std::vector<double> rtt;
  std::function<void()> sendJob;
  if (!job.empty())
    sendJob = [&] {
      int fd = ConnectLoopback(floor.Port());
      if (fd >= 0) {
        WriteAll(fd, job);
        ::close(fd);
      }
    };
  if (!PacedQueries(state, floor.Port(), intervalMs, sendJob, rtt))
    Fail(state, name, "the floor server gave a wrong reply", 2);
  Results()[name] = {Percentile(rtt, 0.50), Percentile(rtt, 0.99), -1};
  state.counters["rtt_p50_us"] = Percentile(rtt, 0.50);
  state.counters["rtt_p99_us"] = Percentile(rtt, 0.99);
}

void BM_FloorBackToBack(benchmark::State& state) { RunFloor(state, "BM_FloorBackToBack", 0); }
BENCHMARK(BM_FloorBackToBack)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
void BM_FloorPaced(benchmark::State& state) { RunFloor(state, "BM_FloorPaced", 10); }
BENCHMARK(BM_FloorPaced)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_QueryBackToBack(benchmark::State& state) { RunQueries(state, "BM_QueryBackToBack", 0); }
BENCHMARK(BM_QueryBackToBack)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A new connection every 10 ms, each with a query, for several seconds.
void BM_Query100ConnectionsPerSecond(benchmark::State& state) {
  RunQueries(state, "BM_Query100ConnectionsPerSecond", 10);
}
BENCHMARK(BM_Query100ConnectionsPerSecond)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

// The same rate while writes without replies (label jobs) arrive on other
// connections in between, as a tester and a settings page would interleave.
const char* LABEL_JOB =
    "SW812\r\nSL1219,24,G\r\nT100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\n"
    "B1100,100,0,2,7,100,0,1,'123456789'\r\nBD100,100,800,120,O\r\nP1\r\n";
void BM_FloorAmidLabelTraffic(benchmark::State& state) { RunFloor(state, "BM_FloorAmidLabelTraffic", 10, LABEL_JOB); }
BENCHMARK(BM_FloorAmidLabelTraffic)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
void BM_QueryAmidLabelTraffic(benchmark::State& state) { RunQueries(state, "BM_QueryAmidLabelTraffic", 10, LABEL_JOB); }
BENCHMARK(BM_QueryAmidLabelTraffic)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// A stream of junk, then a query, on one connection: the time until the
// query's reply, which comes after every junk byte has been dealt with,
// over the stream's size.
const std::string& Junk() {
  static const std::string junk = [] {
    std::string s;
    // Bytes refused at a glance, and one that is nearly a command.
    const char* const BITS[] = {"^", "^P", "^PI9"};
    for (int i = 0; s.size() < (4u << 20); ++i) s += BITS[i % 3];
    return s;
  }();
  return junk;
}

double StreamTo(int port, const std::string& bytes, bool thenQuery) {
  Clock::time_point t0 = Clock::now();
  int fd = ConnectLoopback(port);
  if (fd < 0) return -1;
  bool ok = WriteAll(fd, thenQuery ? bytes + "^PI0" : bytes);
  if (ok && thenQuery) ok = ReadFor(fd, 9, 30000).size() == 9;
  ::close(fd);
  if (!ok) return -1;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FloorSinkJunk(benchmark::State& state) {
  FloorServer floor(true);
  double mb = 0, s = 0;
  for (auto _ : state) {
    double t = StreamTo(floor.Port(), Junk(), false);
    if (t < 0) {
      Fail(state, "BM_FloorSinkJunk", "the floor sink failed", 2);
      return;
    }
    state.SetIterationTime(t);
    mb += Junk().size() / 1e6;
    s += t;
  }
  Results()["BM_FloorSinkJunk"].mbPerS = mb / s;
  state.counters["MB_per_s"] = mb / s;
}
BENCHMARK(BM_FloorSinkJunk)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_JunkThroughPrinter(benchmark::State& state) {
  VirtualPrinter printer;
  if (!printer.Start()) {
    Fail(state, "BM_JunkThroughPrinter", "the virtual printer did not start", 2);
    return;
  }
  double mb = 0, s = 0;
  for (auto _ : state) {
    double t = StreamTo(printer.Port(), Junk(), true);
    if (t < 0) {
      Fail(state, "BM_JunkThroughPrinter", "no reply after the junk", 1);
      break;
    }
    state.SetIterationTime(t);
    mb += Junk().size() / 1e6;
    s += t;
  }
  printer.Stop();
  if (s > 0) {
    Results()["BM_JunkThroughPrinter"].mbPerS = mb / s;
    state.counters["MB_per_s"] = mb / s;
  }
}
BENCHMARK(BM_JunkThroughPrinter)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The printer's own cost of a reply (its round trip beyond the floor's, at
// the median), in floors, a little above this machine's figures.
double OwnBudget(const std::string& name) {
  if (name == "BM_QueryBackToBack") return 0.5;
  if (name == "BM_Query100ConnectionsPerSecond") return 2.5;
  return 2.5;  // amid label traffic
}
// The junk stream through the printer (which logs every byte) at no less
// than this share of the floor's rate.
constexpr double JUNK_RATIO_FLOOR = 1.0 / 150;

// 0 when every figure that ran is within its budget, 1 when one misses,
// 2 when a figure ran without its floor.
int Judge() {
  const auto& r = Results();
  int result = 0;
  for (const auto& [name, code] : Failures()) {
    std::printf("%s: did not finish: %s\n", name.c_str(), code == 1 ? "MISSED" : "set-up failed");
    result = std::max(result, code);
  }
  auto floorOf = [&](const std::string& name) -> const Figures* {
    std::string n = name;
    std::string floor = n == "BM_QueryBackToBack"         ? "BM_FloorBackToBack"
                        : n == "BM_QueryAmidLabelTraffic" ? "BM_FloorAmidLabelTraffic"
                                                          : "BM_FloorPaced";
    auto it = r.find(floor);
    return it == r.end() ? nullptr : &it->second;
  };
  for (const char* name : {"BM_QueryBackToBack", "BM_Query100ConnectionsPerSecond", "BM_QueryAmidLabelTraffic"}) {
    auto it = r.find(name);
    if (it == r.end()) continue;
    const Figures* f = floorOf(name);
    if (!f) {
      std::printf("%s: no floor timed (run its floor benchmark too)\n", name);
      result = std::max(result, 2);
      continue;
    }
    // The median judged, the 99th percentile shown: one reply in a hundred
    // meets a busy machine or disk.
    const double got = it->second.rttP50, base = f->rttP50, budget = OwnBudget(name);
    const double own = base > 0 ? (got - base) / base : 1e9;
    const bool ok = own <= budget;
    std::printf(
        "%s p50: round trip %.0f us, floor %.0f us, own cost %.2f floors (budget %.2f): %s; p99 %.0f us, "
        "floor %.0f us\n",
        name, got, base, own, budget, ok ? "ok" : "MISSED", it->second.rttP99, f->rttP99);
    if (!ok) result = std::max(result, 1);
  }
  auto junk = r.find("BM_JunkThroughPrinter");
  if (junk != r.end()) {
    auto sink = r.find("BM_FloorSinkJunk");
    if (sink == r.end() || sink->second.mbPerS <= 0) {
      std::printf("BM_JunkThroughPrinter: no floor timed (run BM_FloorSinkJunk too)\n");
      result = std::max(result, 2);
    } else {
      double ratio = junk->second.mbPerS / sink->second.mbPerS;
      bool ok = ratio >= JUNK_RATIO_FLOOR;
      std::printf("BM_JunkThroughPrinter: %.1f MB/s, floor %.1f MB/s, ratio %.4f (at least %.4f): %s\n",
                  junk->second.mbPerS, sink->second.mbPerS, ratio, JUNK_RATIO_FLOOR, ok ? "ok" : "MISSED");
      if (!ok) result = std::max(result, 1);
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return Judge();
}
