// Start-up: from exec until the main window is mapped on the X server, the
// CPU time the program's threads took by then, and its resident memory
// then, against a Qt Widgets hello-world measured in turn in the same run
// (each goes first in every other round). The program's own cost, its
// median minus the hello-world's, is judged in hello-worlds: its CPU time
// and its memory each at most a budget a little above this machine's
// figure; the wall time until mapped is printed (it waits on the X server
// as much as it works). Exits 1 on a miss, 2 when it cannot measure.
// Needs an X server (run it under xvfb-run), for example:
//   xvfb-run -a build/bench/startup/tagwright_startup_bench [ROUNDS]
// It watches the root window for the first top-level window mapped, so the
// programs are measured as they ship, with no hook of their own.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_judge.h"

namespace {

namespace bench = tagwright::bench;

struct Sample {
  double mappedMs = 0;
  double cpuMs = 0;
  long rssKb = 0;
};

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

// Starts program, waits (at most 20 s) for a window of it to be mapped,
// samples its memory, ends it.
bool Measure(xcb_connection_t* x, const char* program, Sample& out) {
  // Drain anything left from the previous run.
  while (xcb_generic_event_t* e = xcb_poll_for_event(x)) free(e);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // On the X server, whatever platform the caller's tests chose.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool mapped = false;
  const int fd = xcb_get_file_descriptor(x);
  while (!mapped) {
    const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (waited > 20000) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 100000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        out.mappedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        mapped = true;
      }
      free(e);
    }
    if (xcb_connection_has_error(x)) break;
  }
  if (mapped) {
    out.rssKb = ResidentKb(pid);
    out.cpuMs = CpuMs(pid);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return mapped && out.rssKb > 0;
}

}  // namespace

// The program's own cost, in hello-worlds.
constexpr double CPU_BUDGET = 0.3;
constexpr double MEMORY_BUDGET = 0.15;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "no X server (run under xvfb-run)\n");
    return 2;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  std::vector<double> appMs, appCpu, appKb, floorMs, floorCpu, floorKb;
  for (int i = 0; i < runs; ++i) {
    Sample a, f;
    bool measured = true;
    bench::Alternate(
        i, [&] { measured = Measure(x, TAGWRIGHT_BINARY, a) && measured; },
        [&] { measured = Measure(x, HELLO_WORLD_BINARY, f) && measured; });
    if (!measured) {
      std::fprintf(stderr, "a program did not map its window\n");
      return 2;
    }
    appMs.push_back(a.mappedMs);
    appCpu.push_back(a.cpuMs);
    appKb.push_back(static_cast<double>(a.rssKb));
    floorMs.push_back(f.mappedMs);
    floorCpu.push_back(f.cpuMs);
    floorKb.push_back(static_cast<double>(f.rssKb));
  }
  xcb_disconnect(x);

  std::printf("%-44s %10.1f ms, hello-world %10.1f ms (%.2fx)\n", "mapped after (median)", bench::Median(appMs),
              bench::Median(floorMs), bench::Median(appMs) / bench::Median(floorMs));
  bool ok = bench::JudgeOwnShare("CPU time until mapped (median)", bench::Median(appCpu), bench::Median(floorCpu),
                                 CPU_BUDGET, "ms");
  ok = bench::JudgeOwnShare("resident memory when mapped (median)", bench::Median(appKb) / 1024,
                            bench::Median(floorKb) / 1024, MEMORY_BUDGET, "MB") &&
       ok;
  std::printf("%s\n", ok ? "within budget" : "OVER BUDGET");
  return ok ? 0 : 1;
}
