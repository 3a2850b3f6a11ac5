// Start-up: the work a program does before its main window can appear,
// against a Qt Widgets hello-world measured in turn in the same run (each
// goes first in every other round, after rounds of warm-up that are not
// counted).
//
// The benchmark is the X server's window manager: a program's request to
// map its first top-level window comes to it instead of being carried out.
// The program then waits for a window that does not appear, and once its
// CPU time stops growing everything it did to start is counted, and
// nothing it would draw afterwards: a reading taken while the program
// goes on painting would count more of it the later the benchmark got to
// run, which on a loaded machine moved the verdict by more than the
// program's own cost.
//
// Both run on one processor. The program's own cost is its CPU time over
// the hello-world's in the same round, minus one, in hello-worlds; the
// mean of the middle half of the rounds is judged against a budget a
// little above this machine's figure, and so is its resident memory then.
// The wall time until the window is asked for is printed (it waits on the
// X server as much as it works). Exits 1 on a miss, 2 when it cannot
// measure. Needs an X server without a window manager (run it under
// xvfb-run), for example:
//   xvfb-run -a build/bench/startup/tagwright_startup_bench [ROUNDS]
// The programs are measured as they ship, with no hook of their own.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_judge.h"

namespace {

namespace bench = tagwright::bench;

struct Sample {
  double requestedMs = 0;
  double cpuMs = 0;
  long rssKb = 0;
};

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The CPU time all threads of pid have run, from the scheduler's own count.
double CpuMs(pid_t pid) {
  double ms = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream stat(tasks + "/" + e->d_name + "/schedstat");
      double ns = 0;
      if (stat >> ns) ms += ns / 1e6;
    }
    closedir(dir);
  }
  return ms;
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

class WindowManager {
 public:
  // Takes the root window's map requests; false when the server has a
  // window manager already or cannot be reached.
  bool Open(std::string& error) {
    x_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x_)) {
      error = "no X server (run under xvfb-run -a)";
      return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    if (xcb_generic_error_t* e =
            xcb_request_check(x_, xcb_change_window_attributes_checked(x_, root, XCB_CW_EVENT_MASK, &mask))) {
      free(e);
      error = "this X server has a window manager already (run under xvfb-run -a)";
      return false;
    }
    const char name[] = "_NET_WM_PID";
    if (xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, sizeof name - 1, name), nullptr)) {
      pidAtom_ = r->atom;
      free(r);
    }
    return true;
  }
  ~WindowManager() {
    if (x_) xcb_disconnect(x_);
  }

  void Drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_)) free(e);
  }

  // Waits until a window of pid (by its _NET_WM_PID, where it has one) asks
  // to be mapped, at most until the deadline or until pid ends.
  bool WaitForMapRequest(pid_t pid, Clock::time_point deadline) {
    const int fd = xcb_get_file_descriptor(x_);
    while (Clock::now() < deadline && !xcb_connection_has_error(x_) && Running(pid)) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      timeval tv{0, 100000};
      select(fd + 1, &set, nullptr, nullptr, &tv);
      while (xcb_generic_event_t* e = xcb_poll_for_event(x_)) {
        const bool request = (e->response_type & 0x7f) == XCB_MAP_REQUEST &&
                             WindowOf(reinterpret_cast<xcb_map_request_event_t*>(e)->window, pid);
        free(e);
        if (request) return true;
      }
    }
    return false;
  }

 private:
  // Whether pid has not ended yet (it is not reaped here).
  static bool Running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  bool WindowOf(xcb_window_t window, pid_t pid) {
    if (pidAtom_ == XCB_ATOM_NONE) return true;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(x_, xcb_get_property(x_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!r) return false;
    const bool unnamed = xcb_get_property_value_length(r) < 4;
    const bool ours = unnamed || *static_cast<uint32_t*>(xcb_get_property_value(r)) == static_cast<uint32_t>(pid);
    free(r);
    return ours;
  }

  xcb_connection_t* x_ = nullptr;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// Waits (at most until the deadline) for pid's CPU time to stop growing:
// unchanged over a few milliseconds, the program sits in its event loop.
double SettledCpuMs(pid_t pid, Clock::time_point deadline) {
  double last = CpuMs(pid);
  while (Clock::now() < deadline) {
    usleep(3000);
    const double now = CpuMs(pid);
    if (now == last) break;
    last = now;
  }
  return last;
}

// Starts program on cpu, waits (at most 20 s) for it to ask for its window
// and settle, samples its CPU time and memory, ends it.
bool Measure(WindowManager& wm, const char* program, int cpu, Sample& out) {
  wm.Drain();
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // On the X server, whatever platform the caller's tests chose; what
    // the programs say on the way is no part of the figures.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = start + std::chrono::seconds(20);
  const bool requested = wm.WaitForMapRequest(pid, deadline);
  if (requested) {
    out.requestedMs = MsSince(start);
    out.cpuMs = SettledCpuMs(pid, std::min(deadline, Clock::now() + std::chrono::seconds(2)));
    out.rssKb = ResidentKb(pid);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return requested && out.rssKb > 0;
}

// The processor both programs run on: the last one this benchmark may use.
// Kept on one, a start's CPU time varies half as much as when its threads
// move between processors.
int ChosenCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  for (int cpu = CPU_SETSIZE - 1; cpu > 0; --cpu)
    if (CPU_ISSET(cpu, &allowed)) return cpu;
  return 0;
}

}  // namespace

// The program's own cost, in hello-worlds.
constexpr double CPU_BUDGET = 0.2;
constexpr double MEMORY_BUDGET = 0.15;
// Rounds run before the counted ones: the first starts read the programs
// and their libraries from disk.
constexpr int WARM_UP_ROUNDS = 2;

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 61;
  const int cpu = ChosenCpu();
  WindowManager wm;
  std::string error;
  if (!wm.Open(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  std::vector<double> appMs, appCpu, appKb, floorMs, floorCpu, floorKb;
  for (int i = -WARM_UP_ROUNDS; i < rounds; ++i) {
    Sample a, f;
    bool measured = true;
    bench::Alternate(
        i + WARM_UP_ROUNDS, [&] { measured = Measure(wm, TAGWRIGHT_BINARY, cpu, a) && measured; },
        [&] { measured = Measure(wm, HELLO_WORLD_BINARY, cpu, f) && measured; });
    if (!measured) {
      std::fprintf(stderr, "a program ended or did not ask for its window within 20 s\n");
      return 2;
    }
    if (i < 0) continue;
    appMs.push_back(a.requestedMs);
    appCpu.push_back(a.cpuMs);
    appKb.push_back(static_cast<double>(a.rssKb) / 1024);
    floorMs.push_back(f.requestedMs);
    floorCpu.push_back(f.cpuMs);
    floorKb.push_back(static_cast<double>(f.rssKb) / 1024);
  }

  std::printf("%-44s %10.1f ms, hello-world %10.1f ms (%.2fx)\n", "window asked for after (median)",
              bench::Median(appMs), bench::Median(floorMs), bench::Median(appMs) / bench::Median(floorMs));
  bool ok = bench::JudgeTrimmedPairedShare("CPU time until then (median)", appCpu, floorCpu, CPU_BUDGET, "ms");
  ok = bench::JudgeTrimmedPairedShare("resident memory then (median)", appKb, floorKb, MEMORY_BUDGET, "MB") && ok;
  std::printf("%s\n", ok ? "within budget" : "OVER BUDGET");
  return ok ? 0 : 1;
}
