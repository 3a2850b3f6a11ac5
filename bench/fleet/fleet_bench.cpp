// tagwright-cli --printers on many virtual printers, against a plain
// client timed in the same run.
//
// 1. `status` on 200 printers with --jobs 64, beside a plain C++ program
//    that makes the same status exchanges (the open's connect, then each
//    page's query on a fresh connection, its pause and one read) with 64
//    threads, one printer each at a time: within 1.3 times its time.
// 2. The resident memory per concurrent printer: the fleet run's peak above
//    an idle run (one printer's query), over 64: at most 0.5 MB.
// 3. One silent printer among them adds no more than its own bound to the
//    whole run (three pages of two 5 s reads, and 2 s of slack).
// Prints the printers per second. Exits 1 on a miss or a failed run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calibration/core/calibration_operations.h"
#include "plain_transfer.h"
#include "virtual_printer_harness.h"

namespace {

using Steady = std::chrono::steady_clock;
using namespace tagwright;

constexpr double TIME_RATIO = 1.3;
constexpr double MEMORY_PER_PRINTER_KB = 512;
// Comes to 32000 ms, and is allowed on top of the fleet's median time.
constexpr double SILENT_BOUND_MS = 3 * 2 * 5000 + 2000;

// The defaults describe a run that never started: a status of -1 can't be mistaken for an exit
// code, so callers that test for 0 or 1 treat it as failed.
struct Run {
  int status = -1;
  double ms = 0;
  long maxRssKb = 0;
  std::string out;
};

// Forks and execs the program with its standard output on a pipe and its errors discarded, gathers
// the output, then reaps it for its exit code and peak size. The time covers fork to reaping.
Run RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // execv wants non-const pointers. They point into args, whose strings must stay unchanged until
  // the exec.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  const auto start = Steady::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Run r;
  char buffer[65536];
  // The pipe is drained before the wait: a child that filled it would block in write and never
  // exit. End of file comes only when no write end is left open, hence the parent's close of its
  // own copy first.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  // A child ended by a signal gives -1; one whose exec failed gives 127.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.maxRssKb = usage.ru_maxrss;
  return r;
}

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// The status exchanges of one printer over Ethernet, plainly.
bool PlainStatus(int port) {
  int fd = ConnectTo(port);
  if (fd < 0) return false;
  ::close(fd);
  for (StatusQuery q : STATUS_PAGE_ORDER) {
    const StatusQueryInfo& info = StatusQueryOf(q);
    // These exchanges go over Ethernet, so pages marked for serial only are not asked.
    if (info.serialOnly) continue;
    fd = ConnectTo(port);
    if (fd < 0) return false;
    const std::string command = info.command;
    if (::send(fd, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size())) return false;
    ::usleep(static_cast<useconds_t>(info.pauseMs) * 1000);
    pollfd p{fd, POLLIN, 0};
    char reply[32];
    // Waits up to 5 s for the first bytes, then reads once, at most the smaller of 32 and the
    // page's replyBytes. A time-out, an error or a connection closed without data all count as no
    // reply.
    const bool got =
        ::poll(&p, 1, 5000) == 1 && ::recv(fd, reply, std::min<size_t>(sizeof reply, info.replyBytes), 0) > 0;
    ::close(fd);
    if (!got) return false;
  }
  return true;
}

// Returns the wall time for all ports, thread creation and joining included, or -1 if any printer
// failed. A failure does not stop the other exchanges.
double PlainFleet(const std::vector<int>& ports, int jobs) {
  std::atomic<size_t> next{0};
  std::atomic<bool> ok{true};
  const auto start = Steady::now();
  std::vector<std::thread> pool;
  for (int i = 0; i < jobs; ++i)
    pool.emplace_back([&] {
      // The shared counter hands each index to exactly one thread. Every thread stops on its first
      // index past the end, so 200 ports and 64 threads leave the counter at 264.
      for (size_t k; (k = next++) < ports.size();)
        if (!PlainStatus(ports[k])) ok = false;
    });
  for (std::thread& t : pool) t.join();
  const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  return ok ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 200, jobs = 64, rounds = 3;
  bool silent = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--printers" && i + 1 < argc) count = std::atoi(argv[++i]);
    if (a == "--jobs" && i + 1 < argc) jobs = std::atoi(argv[++i]);
    if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
    if (a == "--no-silent") silent = false;
  }
  const std::string cli = TAGWRIGHT_CLI;
  std::vector<std::unique_ptr<test::VirtualPrinter>> printers;
  std::vector<int> ports;
  // All printers are up before anything is timed, and they live until main returns.
  for (int i = 0; i < count; ++i) {
    printers.push_back(std::make_unique<test::VirtualPrinter>());
    std::string error;
    if (!printers.back()->Start(&error)) {
      std::fprintf(stderr, "virtual printer %d: %s\n", i, error.c_str());
      return 1;
    }
    ports.push_back(printers.back()->Port());
  }
  char folderName[] = "/tmp/tagwright-fleet-bench-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable array.
  const std::string folder = ::mkdtemp(folderName);
  const std::string list = folder + "/printers.txt";
  {
    // The inner scope closes the stream, so the whole list is on disk before the program reads it.
    std::ofstream out(list);
    for (int port : ports) out << "--ethernet 127.0.0.1:" << port << "\n";
  }
  // Holds the list's path, not its contents: rewriting the file later changes what this same
  // command runs on.
  const std::vector<std::string> fleet = {cli, "--printers", list, "--jobs", std::to_string(jobs), "status"};
  // The baseline for the memory figure. It takes the first port, so at least one printer is
  // needed.
  const Run idle = RunProgram({cli, "--ethernet", "127.0.0.1:" + std::to_string(ports[0]), "query", "^PI0\\r\\n"});
  std::vector<double> program, floor;
  long peakKb = 0;
  for (int r = 0; r < rounds; ++r) {
    double plain = 0;
    Run c;
    // The side that goes first changes each round, so drift in the printers or the machine doesn't
    // always fall on the same one.
    if (r % 2) {
      plain = PlainFleet(ports, jobs);
      c = RunProgram(fleet);
    } else {
      c = RunProgram(fleet);
      plain = PlainFleet(ports, jobs);
    }
    if (c.status != 0 || plain < 0) {
      std::printf("fleet: FAILED (tagwright-cli %d, plain client %s)\n%s", c.status, plain < 0 ? "failed" : "ok",
                  c.out.substr(0, 2000).c_str());
      return 1;
    }
    program.push_back(c.ms);
    floor.push_back(plain);
    // Memory is judged by the worst round, while times are judged by their medians.
    peakKb = std::max(peakKb, c.maxRssKb);
  }
  const double cliMs = bench::Median(program), plainMs = bench::Median(floor);
  const bool timeOk = cliMs <= plainMs * TIME_RATIO;
  // With 64 jobs, a peak 32768 kB above the idle run gives 512 kB each, just within the budget.
  const double perPrinterKb = static_cast<double>(peakKb - idle.maxRssKb) / jobs;
  const bool memoryOk = perPrinterKb <= MEMORY_PER_PRINTER_KB;
  std::printf(
      "status on %d printers, --jobs %d: tagwright-cli %.0f ms (%.0f printers a second), plain client %.0f ms "
      "(medians of %d): %.2fx (budget %.1fx) %s\n",
      count, jobs, cliMs, count * 1000.0 / cliMs, plainMs, rounds, cliMs / plainMs, TIME_RATIO, timeOk ? "ok" : "MISS");
  std::printf("memory: peak %ld kB, idle run %ld kB: %.0f kB per concurrent printer (budget %.0f) %s\n", peakKb,
              idle.maxRssKb, perPrinterKb, MEMORY_PER_PRINTER_KB, memoryOk ? "ok" : "MISS");
  bool ok = timeOk && memoryOk;
  if (silent) {
    test::VirtualPrinterOptions options;
    options.args = {"--fault", "no-reply"};
    test::VirtualPrinter quiet(options);
    std::string error;
    if (!quiet.Start(&error)) return 1;
    {
      // Opening the stream empties the old list. The silent printer goes first and the others
      // follow, so the run has one printer more than before.
      std::ofstream out(list);
      out << "--ethernet 127.0.0.1:" << quiet.Port() << "\n";
      for (int port : ports) out << "--ethernet 127.0.0.1:" << port << "\n";
    }
    const Run withSilent = RunProgram(fleet);
    // The exit status must be 1 here: 0 would mean the silent printer went unreported. With a
    // median of 500 ms, the run may take up to 32500 ms.
    const bool silentOk = withSilent.status == 1 && withSilent.ms <= cliMs + SILENT_BOUND_MS;
    std::printf("one silent printer among them: %.0f ms, %+.0f ms over the run without it (budget %.0f) %s\n",
                withSilent.ms, withSilent.ms - cliMs, SILENT_BOUND_MS, silentOk ? "ok" : "MISS");
    ok = ok && silentOk;
  }
  // rmdir removes only an empty folder, so the list goes first.
  std::remove(list.c_str());
  ::rmdir(folder.c_str());
  return ok ? 0 : 1;
}
