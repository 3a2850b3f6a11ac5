// Start-up: the time from exec until the main window is mapped on the X
// server, and the resident memory then, against a Qt Widgets hello-world
// measured in turn in the same run. Budget: both within 1.3 times the
// hello-world's (medians of the runs). Exits 1 on a miss, 2 when it cannot
// measure. Needs an X server (run it under xvfb-run), for example:
//   xvfb-run -a build/bench/startup/tagwright_startup_bench
// It watches the root window for the first top-level window mapped, so the
// programs are measured as they ship, with no hook of their own.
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

namespace {

struct Sample {
  double mappedMs = 0;
  long rssKb = 0;
};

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
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool mapped = false;
  const int fd = xcb_get_file_descriptor(x);
  while (!mapped) {
    const double waited =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (waited > 20000) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 100000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        out.mappedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        mapped = true;
      }
      free(e);
    }
    if (xcb_connection_has_error(x)) break;
  }
  if (mapped) out.rssKb = ResidentKb(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return mapped && out.rssKb > 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "no X server (run under xvfb-run)\n");
    return 2;
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  std::vector<double> appMs, appKb, floorMs, floorKb;
  for (int i = 0; i < runs; ++i) {
    Sample a, f;
    if (!Measure(x, TAGWRIGHT_BINARY, a) || !Measure(x, HELLO_WORLD_BINARY, f)) {
      std::fprintf(stderr, "a program did not map its window\n");
      return 2;
    }
    appMs.push_back(a.mappedMs);
    appKb.push_back(static_cast<double>(a.rssKb));
    floorMs.push_back(f.mappedMs);
    floorKb.push_back(static_cast<double>(f.rssKb));
  }
  xcb_disconnect(x);

  const double timeRatio = Median(appMs) / Median(floorMs);
  const double memoryRatio = Median(appKb) / Median(floorKb);
  std::printf("%-12s %12s %12s\n", "", "mapped", "resident");
  std::printf("%-12s %9.1f ms %9.0f kB\n", "tagwright", Median(appMs), Median(appKb));
  std::printf("%-12s %9.1f ms %9.0f kB\n", "hello-world", Median(floorMs), Median(floorKb));
  std::printf("%-12s %11.2fx %11.2fx   (budget 1.30x each)\n", "ratio", timeRatio, memoryRatio);
  const bool ok = timeRatio <= 1.3 && memoryRatio <= 1.3;
  std::printf("%s\n", ok ? "within budget" : "OVER BUDGET");
  return ok ? 0 : 1;
}
