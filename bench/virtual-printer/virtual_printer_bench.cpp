// What the virtual printer costs beside a plain server doing the same
// work, timed in the same run, in alternating rounds.
//
// The floor is this program run with --floor-server: a process of its own
// with one epoll loop that accepts the same connections, reads the same
// bytes, finds the same queries in them and writes replies of the same
// sizes (and drops what is no query). Both servers run from the start of
// the run to its end; each round gives its clients to one of them, and the
// next round first to the other.
//
// The measure is the CPU time of the server's process over a round (read
// from its process CPU clock), the lower quartile of the rounds: on a busy
// machine it moves far less than the wall time, and it holds only what the
// server itself does. Cases:
//  - kept:        50 clients on connections kept open, each asking one
//                 query after the other (6 kinds, replies of 1 to 64 bytes);
//  - connection:  one query a connection, connect to close, as the program
//                 asks over Ethernet, one client after the other, while
//                 the 50 kept connections stay open and quiet;
//  - labels:      the same, with a label job on a connection of its own
//                 before each query, as a tester's print and a settings
//                 page interleave;
//  - junk:        4 MB of bytes that are no command ("^", "^P", "^PI9"),
//                 then a query, on one connection.
// Verdicts: the printer's own cost (its CPU time beyond the floor's) in
// floors, each at most its budget, set a little above this machine's
// figures: a doubled own cost misses on the kept connections (0.05-0.08
// today) and through the junk (1.4-1.7). One query or a label job a
// connection costs the printer hardly more than the floor (0.03-0.12, and
// from -0.2 to 0.2 on a machine busy with other work): those budgets catch
// a cost that grows with the open connections (polling each of them at
// every turn cost 0.6) or a cost per connection several times today's.
// For the kept connections also the throughput, the floor's wall time over
// the printer's (goal at least GOAL_THROUGHPUT).
// Exit 1 on a miss, 2 when a server cannot run.
//
//   build/bench/virtual-printer/virtual_printer_bench [--rounds N] [--cpu N] [--only CASE]
// (N rounds a case instead of its own number; both servers on processor
// N, by default the idlest this program may use, the clients on the
// others; CASE: the start of a case's name, kept, connection, labels or
// junk).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_judge.h"
#include "virtual_printer_harness.h"

namespace {

using tagwright::bench::Alternate;
using tagwright::bench::JudgeOwnShare;
using tagwright::bench::Percentile;
using tagwright::test::ReadFor;
using tagwright::test::VirtualPrinter;
using tagwright::test::VirtualPrinterOptions;
using tagwright::test::WriteAll;
using Clock = std::chrono::steady_clock;

struct Query {
  std::string_view bytes;
  std::size_t replySize;
};

// Queries the printer answers at once, with replies of these sizes.
constexpr Query QUERIES[] = {{"^PI5,0\r\n", 5}, {"^MBR4,2", 1}, {"^MXd,1200,G\r", 64},
                             {">RFI,3\r", 5},   {"^PI0", 9},    {"^cp\r", 2}};
constexpr std::size_t QUERY_KINDS = sizeof QUERIES / sizeof QUERIES[0];

const char* const LABEL_JOB =
    "SW812\r\nSL1219,24,G\r\nT100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\n"
    "B1100,100,0,2,7,100,0,1,'123456789'\r\nBD100,100,800,120,O\r\nP1\r\n";

const std::string& Junk() {
  static const std::string junk = [] {
    std::string s;
    const char* const BITS[] = {"^", "^P", "^PI9"};  // refused at a glance, and one nearly a command
    for (int i = 0; s.size() < (4u << 20); ++i) s += BITS[i % 3];
    return s;
  }();
  return junk;
}

// ------------------------------------------------------------- the floor

// Finds the queries at the front of a connection's input and the replies
// they take; skips to the next byte that may start one otherwise. Returns
// the bytes of replies due; `pos` moves past what was dealt with.
std::string FloorReplies(std::string_view in, std::size_t& pos, bool atEnd) {
  std::string out;
  while (pos < in.size()) {
    std::string_view rest = in.substr(pos);
    bool prefix = false;
    const Query* found = nullptr;
    for (const Query& q : QUERIES) {
      if (rest.size() >= q.bytes.size() && rest.compare(0, q.bytes.size(), q.bytes) == 0) {
        found = &q;
        break;
      }
      if (rest.size() < q.bytes.size() && q.bytes.compare(0, rest.size(), rest) == 0) prefix = true;
    }
    if (found) {
      out.append(found->replySize, 'r');
      pos += found->bytes.size();
      continue;
    }
    if (prefix && !atEnd) break;
    std::size_t next = rest.find_first_of("^>", 1);
    pos = next == std::string_view::npos ? in.size() : pos + next;
  }
  return out;
}

volatile sig_atomic_t g_floorStop = 0;

// The floor's process: prints its port, serves until SIGTERM.
int RunFloorServer() {
  signal(SIGTERM, [](int) { g_floorStop = 1; });
  signal(SIGPIPE, SIG_IGN);
  int listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listenFd, 128) != 0 || ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return 2;
  std::printf("%d\n", ntohs(a.sin_port));
  std::fflush(stdout);
  int ep = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event lev{EPOLLIN, {.fd = listenFd}};
  ::epoll_ctl(ep, EPOLL_CTL_ADD, listenFd, &lev);
  struct In {
    std::string bytes;
    std::size_t pos = 0;
  };
  std::vector<In> ins;
  std::vector<char> buf(64 * 1024);
  epoll_event events[64];
  while (!g_floorStop) {
    int n = ::epoll_wait(ep, events, 64, 200);
    for (int i = 0; i < n; ++i) {
      int fd = events[i].data.fd;
      if (fd == listenFd) {
        while (true) {
          int c = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (c < 0) break;
          int one = 1;
          ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          if (static_cast<std::size_t>(c) >= ins.size()) ins.resize(static_cast<std::size_t>(c) + 1);
          ins[static_cast<std::size_t>(c)] = In{};
          epoll_event cev{EPOLLIN, {.fd = c}};
          ::epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
        }
        continue;
      }
      In& in = ins[static_cast<std::size_t>(fd)];
      ssize_t got = ::read(fd, buf.data(), buf.size());
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      const bool atEnd = got <= 0;
      if (got > 0) in.bytes.append(buf.data(), static_cast<std::size_t>(got));
      std::string out = FloorReplies(in.bytes, in.pos, atEnd);
      if (!out.empty()) WriteAll(fd, out);
      if (in.pos > 0) {
        in.bytes.erase(0, in.pos);
        in.pos = 0;
      }
      if (atEnd) {
        ::close(fd);  // also leaves the epoll set
        in = In{};
      }
    }
  }
  return 0;
}

// The floor server as a child process.
class FloorProcess {
 public:
  bool Start() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      char self[] = "/proc/self/exe", flag[] = "--floor-server";
      char* argv[] = {self, flag, nullptr};
      ::execv(self, argv);
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line = ReadFor(out[0], 6, 10000);
    ::close(out[0]);
    port_ = std::atoi(line.c_str());
    return pid_ > 0 && port_ > 0;
  }
  ~FloorProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// ------------------------------------------------------------- the clients

// The CPU time, in seconds, that process `pid` has used so far; -1 when
// it cannot be read.
double CpuSeconds(pid_t pid) {
  clockid_t id;
  timespec t{};
  if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One server as the clients see it.
struct Server {
  const char* name;
  int port;
  pid_t pid;
  std::vector<int> kept;  // its kept connections
};

constexpr int KEPT_CLIENTS = 50;
constexpr int KEPT_THREADS = 5;
constexpr int KEPT_EXCHANGES = 40;  // per client and round

// Drives some kept connections, each through `exchanges` queries, one
// after the other; false on a wrong reply or a wait beyond its bound.
bool DriveKept(const std::vector<int>& fds, std::size_t first, int exchanges) {
  struct State {
    int fd;
    std::size_t kind;
    std::size_t got = 0;
    int left;
  };
  std::vector<State> clients;
  int ep = ::epoll_create1(EPOLL_CLOEXEC);
  if (ep < 0) return false;
  for (std::size_t i = 0; i < fds.size(); ++i) clients.push_back({fds[i], (first + i) % QUERY_KINDS, 0, exchanges});
  bool ok = true;
  for (std::size_t i = 0; i < clients.size() && ok; ++i) {
    epoll_event ev{EPOLLIN, {.u64 = i}};
    ok = ::epoll_ctl(ep, EPOLL_CTL_ADD, clients[i].fd, &ev) == 0 &&
         WriteAll(clients[i].fd, std::string(QUERIES[clients[i].kind].bytes));
  }
  std::size_t active = clients.size();
  char buf[256];
  epoll_event events[64];
  // The clients look without waiting: a server's reply never has to wake
  // a sleeping client, which would put the cost of a wake-up (more than the
  // rest of a reply, and larger the sooner the reply comes) on the server.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  unsigned spins = 0;
  while (ok && active > 0) {
    int n = ::epoll_wait(ep, events, 64, 0);
    if (n < 0 || (n == 0 && ++spins % 4096 == 0 && Clock::now() > deadline)) ok = false;
    for (int e = 0; ok && e < n; ++e) {
      State& c = clients[events[e].data.u64];
      ssize_t got = ::read(c.fd, buf, sizeof buf);
      if (got <= 0) {
        ok = false;
        break;
      }
      c.got += static_cast<std::size_t>(got);
      const std::size_t want = QUERIES[c.kind].replySize;
      if (c.got < want) continue;
      if (c.got > want) ok = false;
      c.got = 0;
      if (--c.left == 0) {
        --active;
        continue;
      }
      c.kind = (c.kind + 1) % QUERY_KINDS;
      ok = ok && WriteAll(c.fd, std::string(QUERIES[c.kind].bytes));
    }
  }
  ::close(ep);
  return ok;
}

bool KeptRound(Server& s) {
  std::atomic<bool> ok{true};
  std::vector<std::thread> threads;
  const std::size_t per = s.kept.size() / KEPT_THREADS;
  for (int t = 0; t < KEPT_THREADS; ++t)
    threads.emplace_back([&, t] {
      std::vector<int> mine(s.kept.begin() + static_cast<long>(t * per),
                            s.kept.begin() + static_cast<long>((t + 1) * per));
      if (!DriveKept(mine, t * per, KEPT_EXCHANGES)) ok = false;
    });
  for (auto& th : threads) th.join();
  return ok;
}

// One query on a connection of its own; the round trip in microseconds,
// -1 on a wrong reply.
double QueryOnItsOwn(int port, const Query& q) {
  Clock::time_point t0 = Clock::now();
  int fd = ConnectLoopback(port);
  if (fd < 0) return -1;
  std::string reply;
  if (WriteAll(fd, std::string(q.bytes))) reply = ReadFor(fd, q.replySize, 5000);
  ::close(fd);
  if (reply.size() != q.replySize) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

bool SendOnItsOwn(int port, const std::string& bytes) {
  int fd = ConnectLoopback(port);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ::close(fd);
  return ok;
}

// A few hundred connections a round: tens of thousands in TIME_WAIT would
// run the loopback ports short.
constexpr int CONNECTION_QUERIES = 300;
constexpr int LABEL_QUERIES = 150;

bool ConnectionRound(Server& s, bool withLabels, std::vector<double>& rtt) {
  const int n = withLabels ? LABEL_QUERIES : CONNECTION_QUERIES;
  for (int i = 0; i < n; ++i) {
    if (withLabels && !SendOnItsOwn(s.port, LABEL_JOB)) return false;
    double us = QueryOnItsOwn(s.port, QUERIES[static_cast<std::size_t>(i) % QUERY_KINDS]);
    if (us < 0) return false;
    rtt.push_back(us);
  }
  return true;
}

bool JunkRound(Server& s) {
  int fd = ConnectLoopback(s.port);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, Junk() + "^PI0") && ReadFor(fd, 9, 60000).size() == 9;
  ::close(fd);
  return ok;
}

// ------------------------------------------------------------- the verdicts

// The printer's own cost in floors, a little above this machine's figures
// (a 15-core machine with other builds running); a doubled own cost of the
// printer comes out at least twice as high.
struct Case {
  const char* name;
  double budget;
  int rounds;
  std::function<bool(Server&)> round;
};

struct Times {
  std::vector<double> cpu, wall;
};

// One round for one server: its CPU time and the wall time.
bool TimedRound(const Case& c, Server& s, Times& t) {
  const double cpu0 = CpuSeconds(s.pid);
  const Clock::time_point w0 = Clock::now();
  if (!c.round(s)) return false;
  const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
  const double cpu1 = CpuSeconds(s.pid);
  if (cpu0 < 0 || cpu1 < 0) return false;
  t.cpu.push_back(cpu1 - cpu0);
  t.wall.push_back(wall);
  return true;
}

double Quartile(const std::vector<double>& v) { return Percentile(v, 0.25); }

// The idle time of each processor so far, from /proc/stat (clock ticks).
std::vector<long long> IdleTicks() {
  std::vector<long long> idle;
  std::FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return idle;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    int n = -1;
    long long v[5] = {};
    if (std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld", &n, &v[0], &v[1], &v[2], &v[3], &v[4]) == 6 && n >= 0) {
      if (static_cast<std::size_t>(n) >= idle.size()) idle.resize(static_cast<std::size_t>(n) + 1, 0);
      idle[static_cast<std::size_t>(n)] = v[3] + v[4];  // idle and waiting for I/O
    }
  }
  std::fclose(f);
  return idle;
}

// Of the processors in `allowed`, the one idle the longest over a fifth of
// a second; -1 when none can be told.
int IdlestProcessor(const cpu_set_t& allowed) {
  const std::vector<long long> before = IdleTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<long long> after = IdleTicks();
  int best = -1;
  long long most = -1;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (CPU_ISSET(i, &allowed) && after[i] - before[i] >= most) {
      most = after[i] - before[i];
      best = static_cast<int>(i);
    }
  return best;
}

// The floor's throughput over kept connections that the printer reaches
// at least (its wall time at most 1/GOAL of the floor's).
constexpr double GOAL_THROUGHPUT = 0.95;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--floor-server") == 0) return RunFloorServer();
  int rounds = 0;  // each case's own
  std::string only;
  int cpu = -1;  // the servers' processor: the idlest this program may use
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--cpu") == 0 && i + 1 < argc) {
      cpu = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--cpu N] [--only kept|connection|labels|junk]\n", argv[0]);
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);

  VirtualPrinterOptions options;
  options.log = false;  // as `scripts/run.sh` and the tests' bench runs keep it: no log
  VirtualPrinter printer(options);
  std::string error;
  if (!printer.Start(&error)) {
    std::printf("the virtual printer did not start: %s\n", error.c_str());
    return 2;
  }
  FloorProcess floor;
  if (!floor.Start()) {
    std::printf("the floor server did not start\n");
    return 2;
  }
  // Both servers on one processor, the idlest there is: neither gets a
  // faster one, or one that shares its core with a busier neighbour, for
  // the whole run. The clients run on the others, so that a spinning client
  // never takes turns with a server.
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) cpu = -2;
  if (cpu == -1) cpu = IdlestProcessor(mine);
  if (cpu >= 0 && CPU_COUNT(&mine) > 1) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    cpu_set_t others = mine;
    CPU_CLR(cpu, &others);
    if (sched_setaffinity(printer.Pid(), sizeof one, &one) != 0 ||
        sched_setaffinity(floor.Pid(), sizeof one, &one) != 0 || sched_setaffinity(0, sizeof others, &others) != 0)
      std::printf("cannot keep both servers on processor %d: they run where the system puts them\n", cpu);
  }
  Server servers[2] = {{"printer", printer.Port(), printer.Pid(), {}}, {"floor", floor.Port(), floor.Pid(), {}}};
  // The kept connections are opened for their case and stay open, quiet,
  // through the others: a server that looks at every open connection at
  // every turn pays for them there.
  auto openKept = [&] {
    for (Server& s : servers)
      for (int i = 0; i < KEPT_CLIENTS; ++i) {
        int fd = ConnectLoopback(s.port);
        if (fd < 0) return false;
        s.kept.push_back(fd);
      }
    return true;
  };

  std::vector<double> rttPrinter, rttFloor;
  std::vector<double>* rtt = nullptr;
  const Case cases[] = {
      {"kept: 50 clients, 40 queries each", 0.09, 101, [](Server& s) { return KeptRound(s); }},
      {"connection: 300 queries, one each", 0.25, 21, [&](Server& s) { return ConnectionRound(s, false, *rtt); }},
      {"labels: 150 label jobs and queries", 0.25, 21, [&](Server& s) { return ConnectionRound(s, true, *rtt); }},
      {"junk: 4 MB, then a query", 2.0, 21, [](Server& s) { return JunkRound(s); }},
  };

  int result = 0;
  for (const Case& c : cases) {
    if (!only.empty() && std::string_view(c.name).substr(0, only.size()) != only) continue;
    Times t[2];
    const bool kept = &c == &cases[0];
    bool ok = !kept || openKept();
    // A first round each, not counted: buffers and caches settle.
    const int n = rounds > 0 ? rounds : c.rounds;
    for (int r = -1; ok && r < n; ++r) {
      Times scratch[2];
      Times* into = r < 0 ? scratch : t;
      Alternate(
          r + 1,
          [&] {
            rtt = &rttPrinter;
            ok = ok && TimedRound(c, servers[0], into[0]);
          },
          [&] {
            rtt = &rttFloor;
            ok = ok && TimedRound(c, servers[1], into[1]);
          });
    }
    if (!ok) {
      std::printf("%-44s a server gave a wrong reply or none: MISSED\n", c.name);
      result = 1;
      continue;
    }
    // The lower quartile of each side: the rounds least disturbed by the
    // rest of the machine, which only ever adds to a round's time.
    const double p = Quartile(t[0].cpu) * 1000, f = Quartile(t[1].cpu) * 1000;
    if (!JudgeOwnShare(c.name, p, f, c.budget, "ms CPU")) result = std::max(result, 1);
    std::printf("%-44s wall %8.2f ms, floor %8.2f ms (lower quartiles of %d rounds)\n", "", Quartile(t[0].wall) * 1000,
                Quartile(t[1].wall) * 1000, n);
    if (kept) {
      const double share = Quartile(t[1].wall) / Quartile(t[0].wall);
      std::printf("%-44s throughput %.3f of the floor's (goal %.2f) %s\n", "", share, GOAL_THROUGHPUT,
                  share >= GOAL_THROUGHPUT ? "reached" : "not reached");
    }
  }
  if (!rttPrinter.empty())
    std::printf("round trips, a connection each: printer p50 %.0f us p99 %.0f us, floor p50 %.0f us p99 %.0f us\n",
                Percentile(rttPrinter, 0.5), Percentile(rttPrinter, 0.99), Percentile(rttFloor, 0.5),
                Percentile(rttFloor, 0.99));
  for (Server& s : servers)
    for (int fd : s.kept) ::close(fd);
  if (printer.Stop(20000).is_null()) {
    std::printf("the printer did not stop cleanly\n");
    result = std::max(result, 1);
  }
  return result;
}
