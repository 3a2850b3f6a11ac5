// What tagwright-cli costs, against plain clients timed in the same run.
//
// 1. Start-up: `tagwright-cli --ethernet ... query '^PI5,0\r\n'` as a whole
//    process, beside a plain C++ client that makes the same exchange
//    (bench/cli/plain_query.cpp): within 1.5 times its time and 20 ms
//    beyond it (medians of alternating runs).
// 2. `send` of a 50 MB file over loopback Ethernet and over the printer's
//    pty, beside the plain writes of the same pieces: at most 0.2 ms a
//    piece beyond them, as the download benchmark allows the window; and
//    the resident memory at most 16 MB above an idle run (a query),
//    whatever the file's size.
// Exits 1 on a miss or a failed run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "plain_transfer.h"
#include "virtual_printer_harness.h"

namespace {

using Steady = std::chrono::steady_clock;
using tagwright::bench::Median;

constexpr double STARTUP_RATIO = 1.5;
constexpr double STARTUP_EXTRA_MS = 20;
constexpr double PIECE_BUDGET_MS = 0.2;
constexpr long MEMORY_BUDGET_KB = 16 * 1024;

struct Run {
  int status = -1;
  double ms = 0;
  long maxRssKb = 0;
};

// Runs a program with its output to /dev/null; its status, time and peak
// resident size.
Run RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Steady::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run r;
  r.ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.maxRssKb = usage.ru_maxrss;
  return r;
}

double Timed(const std::function<bool()>& f) {
  const auto start = Steady::now();
  return f() ? std::chrono::duration<double, std::milli>(Steady::now() - start).count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  long long sendMb = 50;
  int rounds = 3, startupRuns = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--send-mb") sendMb = std::atoll(argv[i + 1]);
    if (a == "--rounds") rounds = std::atoi(argv[i + 1]);
    if (a == "--runs") startupRuns = std::atoi(argv[i + 1]);
  }
  const std::string cli = TAGWRIGHT_CLI, plainQuery = TAGWRIGHT_PLAIN_QUERY;
  bool ok = true;
  tagwright::test::VirtualPrinterOptions options;
  options.pty = true;
  tagwright::test::VirtualPrinter printer(options);
  std::string error;
  if (!printer.Start(&error)) {
    std::fprintf(stderr, "virtual printer: %s\n", error.c_str());
    return 1;
  }
  const std::string port = std::to_string(printer.Port());
  const std::vector<std::string> query = {cli, "--ethernet", "127.0.0.1:" + port, "query", "^PI5,0\\r\\n"};

  // ---- Start-up -------------------------------------------------------------
  std::vector<double> program, floor;
  long idleKb = 0;
  for (int i = 0; i < startupRuns; ++i) {
    const Run a = i % 2 ? RunProgram(query) : RunProgram({plainQuery, port});
    const Run b = i % 2 ? RunProgram({plainQuery, port}) : RunProgram(query);
    const Run& c = i % 2 ? a : b;
    const Run& p = i % 2 ? b : a;
    if (c.status != 0 || p.status != 0) {
      std::printf("start-up: FAILED (tagwright-cli %d, plain client %d)\n", c.status, p.status);
      return 1;
    }
    program.push_back(c.ms);
    floor.push_back(p.ms);
    idleKb = std::max(idleKb, c.maxRssKb);
  }
  const double cliMs = Median(program), plainMs = Median(floor);
  const bool startupOk = cliMs <= plainMs * STARTUP_RATIO && cliMs - plainMs <= STARTUP_EXTRA_MS;
  std::printf(
      "start-up  query: tagwright-cli %.2f ms, plain client %.2f ms (medians of %d): %.2fx, %+.2f ms "
      "(budget %.1fx and %.0f ms) %s\n",
      cliMs, plainMs, startupRuns, cliMs / plainMs, cliMs - plainMs, STARTUP_RATIO, STARTUP_EXTRA_MS,
      startupOk ? "ok" : "MISS");
  ok = ok && startupOk;

  // ---- send 50 MB -----------------------------------------------------------
  char folderName[] = "/tmp/tagwright-cli-bench-XXXXXX";
  const std::string folder = ::mkdtemp(folderName);
  const std::string file = folder + "/big.bin";
  if (!tagwright::bench::MakeStoreFile(file, sendMb * 1024 * 1024)) return 1;
  // The memory first, while this process holds nothing of the file: a
  // child's peak size counts what it shared with its parent until exec.
  std::vector<long> sendPeakKb;
  for (const std::vector<std::string>& connection : {std::vector<std::string>{"--ethernet", "127.0.0.1:" + port},
                                                     std::vector<std::string>{"--serial", printer.PtyPath()}}) {
    std::vector<std::string> send = {cli};
    send.insert(send.end(), connection.begin(), connection.end());
    send.insert(send.end(), {"--quiet", "send", file});
    const Run c = RunProgram(send);
    if (c.status != 0) {
      std::printf("send: FAILED (tagwright-cli %d)\n", c.status);
      return 1;
    }
    sendPeakKb.push_back(c.maxRssKb);
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Kind {
    const char* name;
    std::vector<std::string> connection;
    size_t piece;
    std::function<bool()> plain;
  };
  const std::vector<Kind> kinds = {{"Ethernet",
                                    {"--ethernet", "127.0.0.1:" + port},
                                    4096,
                                    [&] { return tagwright::bench::PlainEthernet(printer.Port(), bytes, 4096); }},
                                   {"pty", {"--serial", printer.PtyPath()}, 5120, [&] {
                                      return tagwright::bench::PlainPty(printer.PtyPath(), bytes, 5120);
                                    }}};
  for (size_t k = 0; k < kinds.size(); ++k) {
    const Kind& kind = kinds[k];
    std::vector<std::string> send = {cli};
    send.insert(send.end(), kind.connection.begin(), kind.connection.end());
    send.insert(send.end(), {"--quiet", "send", file});
    std::vector<double> p, f;
    const long peakKb = sendPeakKb[k];
    for (int r = 0; r < rounds; ++r) {
      Run c;
      double plain = 0;
      if (r % 2) {
        plain = Timed(kind.plain);
        c = RunProgram(send);
      } else {
        c = RunProgram(send);
        plain = Timed(kind.plain);
      }
      if (c.status != 0 || plain < 0) {
        std::printf("send %s: FAILED (tagwright-cli %d, plain client %s)\n", kind.name, c.status,
                    plain < 0 ? "failed" : "ok");
        return 1;
      }
      p.push_back(c.ms);
      f.push_back(plain);
    }
    const long pieces = static_cast<long>(bytes.size() / kind.piece) + 1;
    const double perPiece = (Median(p) - Median(f)) / static_cast<double>(pieces);
    const bool timeOk = perPiece <= PIECE_BUDGET_MS;
    const bool memoryOk = peakKb - idleKb <= MEMORY_BUDGET_KB;
    std::printf(
        "send %-8s %lld MB, %ld pieces: tagwright-cli %.0f ms, plain client %.0f ms (medians of %d): "
        "%+.4f ms a piece (budget %.1f) %s; peak %ld kB, idle %ld kB, %+ld kB (budget %ld) %s\n",
        kind.name, sendMb, pieces, Median(p), Median(f), rounds, perPiece, PIECE_BUDGET_MS, timeOk ? "ok" : "MISS",
        peakKb, idleKb, peakKb - idleKb, MEMORY_BUDGET_KB, memoryOk ? "ok" : "MISS");
    ok = ok && timeOk && memoryOk;
  }
  std::remove(file.c_str());
  ::rmdir(folder.c_str());
  return ok ? 0 : 1;
}
