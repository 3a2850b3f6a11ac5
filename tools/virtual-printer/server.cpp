#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace vp {
namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;
constexpr std::size_t MAX_IMAGE = 64u << 20;
constexpr std::size_t MAX_QUEUED = 1u << 20;  // reply bytes waiting for a reader
// Unfinished bytes kept from closed connections: more than any one command
// can hold (a command gives up at twice its longest quoted text).
constexpr std::size_t MAX_CARRY = 256u << 10;
// Input handled in one go before the loop looks at the other connections,
// the timers and the signals again.
constexpr std::size_t WORK_BUDGET = 256u << 10;
constexpr std::size_t COMPACT_AT = 64u << 10;
constexpr int EARLIER_READS = 4;  // chunks read from an earlier connection before a later one's bytes
constexpr std::size_t MAX_UNPARSED_EVENT = 64u << 10;  // bytes shown in one unparsed event
constexpr std::size_t SWALLOWED_SHOWN = 64;            // head and tail of an abandoned image in the log
// Bulk data goes out in pieces of whole kilobytes (4096 on a network
// connection, 5120 for images); a stream that stops right after such a
// piece is expected to go on, so its unfinished command is kept.
constexpr long long PIECE_UNIT = 1024;

std::chrono::milliseconds Ms(int ms) { return std::chrono::milliseconds(ms); }

bool Matches(const ReplyFault& f, const std::string& key) { return f.command == "*" || key.rfind(f.command, 0) == 0; }

}  // namespace

// ---------------------------------------------------------------- Timers

Timers::Id Timers::Add(Clock::time_point when, std::function<void()> fn) {
  Id id = next_++;
  byTime_.emplace(when, id);
  byId_.emplace(id, Entry{when, when, std::move(fn)});
  return id;
}

bool Timers::Postpone(Id id, Clock::time_point when) {
  if (id == 0) return false;
  auto it = byId_.find(id);
  if (it == byId_.end()) return false;
  Entry& e = it->second;
  if (when < e.at) {
    auto range = byTime_.equal_range(e.at);
    for (auto t = range.first; t != range.second; ++t)
      if (t->second == id) {
        byTime_.erase(t);
        break;
      }
    e.at = when;
    byTime_.emplace(when, id);
  }
  e.due = when;
  return true;
}

void Timers::Cancel(Id& id) {
  if (id == 0) return;
  auto it = byId_.find(id);
  if (it != byId_.end()) {
    auto range = byTime_.equal_range(it->second.at);
    for (auto t = range.first; t != range.second; ++t)
      if (t->second == id) {
        byTime_.erase(t);
        break;
      }
    byId_.erase(it);
  }
  id = 0;
}

// False when no timer is set; Run then sleeps until a descriptor wakes it.
bool Timers::Next(Clock::time_point& when) const {
  if (byTime_.empty()) return false;
  when = byTime_.begin()->first;
  return true;
}

void Timers::RunDue(Clock::time_point now) {
  while (!byTime_.empty() && byTime_.begin()->first <= now) {
    Id id = byTime_.begin()->second;
    byTime_.erase(byTime_.begin());
    auto it = byId_.find(id);
    if (it == byId_.end()) continue;
    Entry& e = it->second;
    if (e.due > e.at) {  // postponed: it waits on
      e.at = e.due;
      byTime_.emplace(e.at, id);
      continue;
    }
    std::function<void()> fn = std::move(e.fn);
    byId_.erase(it);
    fn();
  }
}

// ---------------------------------------------------------------- Server

Server::Server(ServerOptions options, PrinterState& state, EventLog& log)
    : opt_(std::move(options)), state_(state), log_(log), printer_(state, log) {}

Server::~Server() {
  for (auto& [id, c] : conns_)
    if (c->fd >= 0 && id != 0) ::close(c->fd);
  if (listenFd_ >= 0) ::close(listenFd_);
  if (signalFd_ >= 0) ::close(signalFd_);
  if (epollFd_ >= 0) ::close(epollFd_);
}

// The order matters: signals are blocked first, then the port is bound, then the pty opened. The
// port and pty path are printed last, so a program that reads them can rely on both existing.
bool Server::Start(std::string& error) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR1);
  // signalfd only delivers blocked signals; unblocked, SIGTERM would end the process without the
  // dump and the stop event.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  // Writing to a connection whose peer is gone then gives an error that FlushOut handles, instead
  // of ending the process.
  signal(SIGPIPE, SIG_IGN);
  signalFd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalFd_ < 0) {
    error = std::string("signalfd: ") + std::strerror(errno);
    return false;
  }
  if (!Listen(error)) return false;
  if (opt_.pty && !OpenPty(error)) return false;

  std::printf("%d\n", port_);
  if (opt_.pty) std::printf("%s\n", ptyPath_.c_str());
  // Into a pipe stdout is fully buffered, and the reader would wait for the port number.
  std::fflush(stdout);

  nlohmann::json start = {{"event", "start"}, {"port", port_}, {"pid", static_cast<int>(::getpid())}};
  if (opt_.pty) start["pty"] = ptyPath_;
  log_.Write(start);

  if (state_.faults.slowReadBytes > 0 && state_.faults.slowReadIntervalMs > 0)
    timers_.Add(Clock::now() + Ms(state_.faults.slowReadIntervalMs), [this] { SlowReadTick(); });
  return true;
}

// A colon in the host selects IPv6. Success means the port is bound, not that it listens: the
// refusing faults return true with listening_ still false, and Start goes on as usual.
bool Server::Listen(std::string& error) {
  bool v6 = opt_.listenHost.find(':') != std::string::npos;
  listenFd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Set on the listener before listen(), because accepted sockets inherit the buffer size from it.
  if (state_.faults.slowReadBytes > 0) {
    // A small receive window makes the sender feel the slow reading.
    int size = std::max(1024, state_.faults.slowReadBytes);
    ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<uint16_t>(opt_.listenPort));
    if (::inet_pton(AF_INET6, opt_.listenHost.c_str(), &a->sin6_addr) != 1) {
      error = "not an IPv6 address: " + opt_.listenHost;
      return false;
    }
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<uint16_t>(opt_.listenPort));
    if (::inet_pton(AF_INET, opt_.listenHost.c_str(), &a->sin_addr) != 1) {
      error = "not an IPv4 address: " + opt_.listenHost;
      return false;
    }
    len = sizeof *a;
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    error = "bind " + opt_.listenHost + ":" + std::to_string(opt_.listenPort) + ": " + std::strerror(errno);
    return false;
  }
  // getsockname reads len as the room available and reports the real port, which differs from
  // listenPort when that is 0 and the kernel chose one.
  len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
             : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  // Bound but not listening, the port refuses connections.
  if (state_.faults.refuseFrom == 1) {
    // With refuseFrom 1 not even the first connection is let in. The flag also makes
    // StartListening fail from now on.
    refusing_ = true;
    return true;
  }
  if (state_.faults.refuseConnections) {
    // With refuseForMs 0 no timer is set and the port refuses connections for the whole run.
    if (state_.faults.refuseForMs > 0)
      timers_.Add(Clock::now() + Ms(state_.faults.refuseForMs), [this] {
        state_.faults.refuseConnections = false;
        if (StartListening()) log_.Write({{"event", "listening"}, {"port", port_}});
      });
    return true;
  }
  if (!StartListening()) {
    error = std::string("listen: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Clearing listening_ takes the listener out of Run's poll set. refusing_ keeps both
// StartListening and the retry timer in Accept from bringing it back.
void Server::StopListening() {
  if (!listening_) return;
  // A listener that is shut down is bound but closed: connects are refused.
  ::shutdown(listenFd_, SHUT_RD);
  listening_ = false;
  refusing_ = true;
  log_.Write({{"event", "fault"}, {"kind", "refuse-from"}, {"from", state_.faults.refuseFrom}});
}

// listening_ is what makes Run poll the listener, so it is set only once listen() has succeeded.
bool Server::StartListening() {
  if (refusing_) return false;
  if (::listen(listenFd_, 128) != 0) return false;
  listening_ = true;
  return true;
}

bool Server::OpenPty(std::string& error) {
  int master = -1;
  char name[256] = {0};
  if (::openpty(&master, &ptySlave_, name, nullptr, nullptr) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  // Raw both ways: no echo of what the program writes, no CR to LF.
  termios t{};
  ::tcgetattr(ptySlave_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(ptySlave_, TCSANOW, &t);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(ptySlave_, F_SETFD, FD_CLOEXEC);
  // The printer keeps its own descriptor of the slave, so that the master
  // neither reports a hang-up nor loses data while the program has the
  // port closed.
  ptyPath_ = name;
  if (!opt_.ptyLink.empty()) {
    struct stat st {};
    if (::lstat(opt_.ptyLink.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(opt_.ptyLink.c_str());
    if (::symlink(ptyPath_.c_str(), opt_.ptyLink.c_str()) != 0) {
      error = "symlink " + opt_.ptyLink + ": " + std::strerror(errno);
      return false;
    }
  }
  auto c = std::make_unique<Conn>();
  c->id = 0;
  c->fd = master;
  c->port = &ptyPort_;
  order_.insert(order_.begin(), c.get());
  conns_[0] = std::move(c);
  return true;
}

// Timers keep a connection's id, not its address, and look it up here when they fire: by then it
// may be dead or erased, and null tells them to do nothing.
Server::Conn* Server::Find(int id) {
  auto it = conns_.find(id);
  return it == conns_.end() || it->second->dead ? nullptr : it->second.get();
}

void Server::Accept() {
  while (true) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the waiting connection would wake the loop at
        // once, again and again. Look at the listener again a little later.
        listening_ = false;
        log_.Write({{"event", "note"}, {"text", std::string("accept: ") + std::strerror(errno)}});
        timers_.Add(Clock::now() + Ms(100), [this] { listening_ = !refusing_; });
      }
      return;
    }
    char host[INET6_ADDRSTRLEN] = "?";
    int peerPort = 0;
    if (!log_.IsOpen()) {
      // The peer is named in the log only.
    } else if (addr.ss_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
      peerPort = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
      peerPort = ntohs(a->sin6_port);
    }
    int id = nextConnId_++;
    const std::string peer = log_.IsOpen() ? std::string(host) + ":" + std::to_string(peerPort) : std::string();
    int refuseFrom = state_.faults.refuseFrom;
    if (refuseFrom > 0 && id >= refuseFrom) {
      // Made before the listener could stop: it never reaches the printer.
      linger l{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::close(fd);
      log_.Write({{"event", "refused"}, {"conn", id}, {"peer", peer}, {"late", true}});
      StopListening();
      continue;
    }
    if (state_.faults.resetConnections > 0) {
      state_.faults.resetConnections--;
      linger l{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::close(fd);
      log_.Write({{"event", "reset"}, {"conn", id}, {"peer", peer}});
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Conn>();
    c->id = id;
    c->fd = fd;
    c->port = &tcpPort_;
    order_.push_back(c.get());  // ids only grow
    conns_[id] = std::move(c);
    if (log_.IsOpen()) log_.Write({{"event", "open"}, {"conn", id}, {"peer", peer}});
    if (Conn* added = Find(id)) ArmDrop(*added);
    if (refuseFrom > 0 && id + 1 >= refuseFrom) StopListening();
  }
}

bool Server::IsPieceBoundary(const Conn& c) const {
  return c.port->transport == Transport::Tcp && c.received > 0 && c.received % PIECE_UNIT == 0 && !c.Pending().empty();
}

void Server::ArmStale(Port& port, Clock::time_point now) {
  const Clock::time_point due = now + Ms(opt_.staleMs);
  if (timers_.Postpone(port.staleTimer, due)) return;
  Port* p = &port;
  port.staleTimer = timers_.Add(due, [this, p] {
    p->staleTimer = 0;
    ResolveStale(*p);
  });
}

void Server::ArmDrop(Conn& c, Clock::time_point now) {
  if (opt_.dropIdleMs <= 0 || c.port->transport != Transport::Tcp) return;
  const Clock::time_point due = now + Ms(opt_.dropIdleMs);
  if (timers_.Postpone(c.dropTimer, due)) return;
  int id = c.id;
  c.dropTimer = timers_.Add(due, [this, id] {
    Conn* cc = Find(id);
    if (!cc) return;
    cc->dropTimer = 0;
    log_.Write({{"event", "note"},
                {"conn", id},
                {"text", "nothing for " + std::to_string(opt_.dropIdleMs) + " ms: connection closed"}});
    cc->closeBy = "idle";
    OnPeerClosed(*cc);  // what it sent is handled as at a close by the peer
  });
}

void Server::ReadFrom(Conn& c, std::size_t max) {
  bool slow = state_.faults.slowReadBytes > 0 && state_.faults.slowReadIntervalMs > 0;
  if (c.port->transport == Transport::Tcp && !slow && (inputWaits_ || c.port->image.active)) {
    // Connections are served in the order they were made: an earlier one
    // that stopped in the middle of a command may have ended meanwhile, and
    // its end goes on in this one. A few more chunks from each (enough for
    // its close, since its sender closed it before it connected again),
    // never an open-ended loop, so that one busy sender cannot starve the
    // rest.
    for (Conn* other : order_) {
      const int id = other->id;
      if (id >= c.id) break;
      Conn& o = *other;
      for (int n = 0; n < EARLIER_READS; ++n) {
        // The carrier of an image is read to its close too, so that a later
        // connection knows whether it goes on with the image.
        const bool carrier = o.port->image.active && o.port->image.carrier == id;
        if (id == 0 || o.dead || o.peerClosed || (o.Pending().empty() && !carrier) || o.port != c.port) break;
        long long before = o.received;
        ReadOnce(o, READ_CHUNK);
        if (o.received == before) break;
      }
    }
  }
  if (c.readTurn == turn_ && !slow) return;
  ReadOnce(c, max);
}

void Server::CarryOver(Port& port, int from, std::string_view bytes) {
  port.carry.append(bytes);
  port.carryFrom = from;
  if (port.carry.size() > MAX_CARRY) {
    // Only the end can still be the start of a command.
    std::size_t drop = port.carry.size() - MAX_CARRY;
    std::string dropped = port.carry.substr(0, drop);
    port.carry.erase(0, drop);
    if (log_.IsOpen())
      log_.Write({{"event", "unparsed"},
                  {"conn", from},
                  {"hex", ToHex(dropped)},
                  {"text", Printable(dropped)},
                  {"reason", "unfinished bytes beyond " + std::to_string(MAX_CARRY) + " carried: dropped"}});
  }
}

void Server::ReadOnce(Conn& c, std::size_t max) {
  static std::vector<char> buf(READ_CHUNK);
  std::size_t want = std::min(max, buf.size());
  const Faults& f = state_.faults;
  bool tcp = c.port->transport == Transport::Tcp;
  int limit = f.closeAfterBytes;
  if (tcp && limit > 0)
    want = std::min<std::size_t>(want, static_cast<std::size_t>(std::max<long long>(0, limit - c.received)));
  bool resetHere = tcp && f.resetAfterBytes > 0 && (f.resetAfterBytesConn == 0 || f.resetAfterBytesConn == c.id);
  if (resetHere)
    want =
        std::min<std::size_t>(want, static_cast<std::size_t>(std::max<long long>(0, f.resetAfterBytes - c.received)));
  if (want == 0) return;
  c.readTurn = turn_;
  ssize_t n = ::read(c.fd, buf.data(), want);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    if (tcp) OnPeerClosed(c);
    return;
  }
  if (n == 0) {
    if (tcp) OnPeerClosed(c);
    return;
  }
  std::string_view bytes(buf.data(), static_cast<std::size_t>(n));
  // The hexadecimal text is made only for a log that is open.
  if (log_.IsOpen()) log_.Write({{"event", "recv"}, {"conn", c.id}, {"hex", ToHex(std::string(bytes))}});
  Port& port = *c.port;
  if (c.inPos > 0) {
    c.in.erase(0, c.inPos);
    c.inPos = 0;
  }
  if (!port.carry.empty()) {
    if (log_.IsOpen())
      log_.Write({{"event", "carry"}, {"from", port.carryFrom}, {"to", c.id}, {"hex", ToHex(port.carry)}});
    c.in.insert(0, port.carry);
    port.carry.clear();
  }
  c.received += n;
  c.in.append(bytes);
  // The quiet times count from this read, on one reading of the clock.
  const Clock::time_point now = Clock::now();
  // What the pty leaves unfinished goes stale a stale time after its last
  // read; on the network only bytes carried over from a closed connection
  // do (a read takes them all), and carrying them arms the time.
  if (port.transport == Transport::Pty) ArmStale(port, now);
  ArmDrop(c, now);
  const Clock::time_point idleDue = now + Ms(opt_.idleMs);
  if (!timers_.Postpone(c.idleTimer, idleDue)) {
    int id = c.id;
    c.idleTimer = timers_.Add(idleDue, [this, id] {
      Conn* cc = Find(id);
      if (!cc) return;
      cc->idleTimer = 0;
      if (!IsPieceBoundary(*cc) && !cc->moreWork) Process(*cc, true, WORK_BUDGET);
    });
  }
  // Input of an earlier connection still waiting for its turn comes first
  // (one with more work holds unhandled input).
  bool earlierWaits = false;
  for (std::size_t i = 0; inputWaits_ && i < order_.size() && order_[i]->id < c.id; ++i) {
    const Conn* other = order_[i];
    if (other->moreWork && other->port == c.port && !other->dead) earlierWaits = true;
  }
  if (earlierWaits || c.moreWork) {
    c.moreWork = true;
  } else {
    Process(c, false, WORK_BUDGET);
  }
  if (!c.Pending().empty()) inputWaits_ = true;
  if (c.dead) return;
  if (tcp && limit > 0 && c.received >= limit) {
    log_.Write({{"event", "fault"}, {"conn", c.id}, {"kind", "close-after-bytes"}, {"bytes", limit}});
    FlushOut(c);
    if (!c.dead) CloseConn(c, "printer");
  } else if (resetHere && c.received >= f.resetAfterBytes) {
    // A reset, so that the sender's next write fails.
    log_.Write({{"event", "fault"}, {"conn", c.id}, {"kind", "reset-after-bytes"}, {"bytes", f.resetAfterBytes}});
    if (!c.moreWork && !IsPieceBoundary(c)) Process(c, true, WORK_BUDGET);
    if (!c.Pending().empty() && !c.moreWork) {
      CarryOver(port, c.id, c.Pending());
      c.in.clear();
      c.inPos = 0;
      ArmStale(port);
    }
    linger l{1, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    CloseConn(c, "reset");
  }
}

void Server::StartImage(Conn& c, const Command& cmd) {
  PendingImage& img = c.port->image;
  std::size_t size = 0;
  try {
    size = std::stoull(cmd.args[0]);
  } catch (const std::exception&) {
    size = MAX_IMAGE + 1;
  }
  if (size > MAX_IMAGE) {
    log_.Write({{"event", "note"}, {"conn", c.id}, {"text", "IS size too large: image refused"}});
    return;
  }
  if (size == 0) {
    printer_.StoreImage(cmd.text, "", c.id);
    return;
  }
  // One image at a time on a port: one that another connection left
  // unfinished is given up, not silently replaced.
  AbandonImage(*c.port, "connection " + std::to_string(c.id) + " began another image");
  img.active = true;
  img.name = cmd.text;
  img.size = size;
  img.conn = c.id;
  img.carrier = c.id;
  ArmImageDeadline(*c.port, ImageQuietMs(), "none of its bytes came for " + std::to_string(ImageQuietMs()) + " ms");
}

int Server::ImageQuietMs() const { return opt_.imageMs > 0 ? opt_.imageMs : opt_.staleMs; }

// An image lives as long as its bytes keep coming: a sender that stops,
// whatever size it announced, leaves the printer deaf for one quiet time
// only.
void Server::ArmImageDeadline(Port& port, int ms, std::string why) {
  timers_.Cancel(port.image.deadline);
  Port* p = &port;
  port.image.deadline = timers_.Add(Clock::now() + std::chrono::milliseconds(ms), [this, p, why] {
    p->image.deadline = 0;
    AbandonImage(*p, why);
  });
}

// The image's bytes come on the connection that carries it. When that one
// has closed, the next connection after it goes on with the image (the
// program sends each piece on a connection of its own); a connection that
// is open beside the carrier is another client, whose bytes are commands.
bool Server::TakesImageBytes(Conn& c) {
  PendingImage& img = c.port->image;
  if (!img.active) return false;
  if (c.id == img.carrier) return true;
  if (c.id < img.carrier) return false;
  const Conn* carrier = Find(img.carrier);
  if (carrier && !carrier->dead && !(carrier->peerClosed && carrier->Pending().empty())) return false;
  img.carrier = c.id;
  return true;
}

void Server::AbandonImage(Port& port, const std::string& why) {
  PendingImage& img = port.image;
  if (!img.active) return;
  timers_.Cancel(img.deadline);
  const std::string& d = img.data;
  // The swallowed bytes were taken as image data and never read as commands.
  nlohmann::json ev = {{"event", "image-abandoned"},
                       {"conn", img.conn},
                       {"name", Printable(img.name)},
                       {"size", img.size},
                       {"received", d.size()},
                       {"reason", why},
                       {"text", "image " + Printable(img.name) + " incomplete: " + std::to_string(d.size()) + " of " +
                                    std::to_string(img.size) + " bytes; not stored"}};
  if (d.size() <= 2 * SWALLOWED_SHOWN) {
    ev["hex"] = ToHex(d);
  } else {
    ev["headHex"] = ToHex(d.substr(0, SWALLOWED_SHOWN));
    ev["tailHex"] = ToHex(d.substr(d.size() - SWALLOWED_SHOWN));
  }
  if (d.find("\r\rIR") != std::string::npos)
    ev["hint"] = "the data holds CR CR IR: the size in IS is probably larger than the image";
  log_.Write(ev);
  img = PendingImage{};
}

void Server::Process(Conn& c, bool atEnd, std::size_t budget) {
  std::string unparsed, reason;
  auto flushUnparsed = [&] {
    if (unparsed.empty()) return;
    if (log_.IsOpen())
      log_.Write({{"event", "unparsed"},
                  {"conn", c.id},
                  {"hex", ToHex(unparsed)},
                  {"text", Printable(unparsed)},
                  {"reason", reason}});
    unparsed.clear();
    reason.clear();
  };
  c.moreWork = false;
  while (c.inPos < c.in.size() && !c.dead) {
    if (budget == 0) {
      // Enough for one turn: the loop comes back after it has looked at
      // the other connections and the signals.
      c.moreWork = true;
      c.moreAtEnd = atEnd;
      break;
    }
    std::string_view rest = c.Pending();
    Port& port = *c.port;
    PendingImage& img = port.image;
    if (TakesImageBytes(c)) {
      std::size_t take = std::min(img.size - img.data.size(), rest.size());
      img.data.append(rest.substr(0, take));
      c.inPos += take;
      budget -= std::min(budget, take);
      if (take > 0 && img.data.size() < img.size)
        ArmImageDeadline(port, ImageQuietMs(), "none of its bytes came for " + std::to_string(ImageQuietMs()) + " ms");
      if (img.data.size() == img.size) {
        timers_.Cancel(img.deadline);
        printer_.StoreImage(img.name, img.data, c.id);
        if (img.data.find("\r\rIR") != std::string::npos)
          log_.Write({{"event", "note"},
                      {"conn", c.id},
                      {"text", "image " + Printable(img.name) +
                                   " holds CR CR IR: the size in IS is probably larger than the image"}});
        port.imageJustStored = img.name;
        port.imageJustStoredSize = img.size;
        img = PendingImage{};
      }
      continue;
    }
    ParseResult r = ParseCommand(rest, atEnd);
    if (r.status == ParseStatus::NeedMore) break;
    if (!port.imageJustStored.empty()) {
      // After the image data comes its CR; anything else means the size in
      // IS did not match the data.
      if (r.status != ParseStatus::Done || r.length != 1 || rest[0] != '\r')
        log_.Write({{"event", "note"},
                    {"conn", c.id},
                    {"text", "the bytes after image " + Printable(port.imageJustStored) + " (" +
                                 std::to_string(port.imageJustStoredSize) +
                                 " bytes) are not its CR: the size in IS is probably smaller than the image"}});
      port.imageJustStored.clear();
    }
    budget -= std::min(budget, std::max<std::size_t>(r.length, 64));
    if (r.status == ParseStatus::Invalid) {
      if (reason.empty()) reason = r.reason;
      if (unparsed.size() < MAX_UNPARSED_EVENT)
        unparsed.append(rest.substr(0, r.length));
      else if (reason.find("(shortened)") == std::string::npos)
        reason += " (shortened)";
      c.inPos += r.length;
      continue;
    }
    c.inPos += r.length;
    if (r.command.key.empty()) continue;  // a blank line end
    if (!unparsed.empty()) flushUnparsed();
    const Command& cmd = r.command;
    if (log_.IsOpen()) log_.Write(CommandEvent(cmd, c.id));
    if (cmd.key == "IS") {
      StartImage(c, cmd);
      continue;
    }
    std::optional<std::string> reply = printer_.Execute(cmd, c.port->transport, c.id, c.port->label);
    if (reply) SendReply(c, cmd.key, std::move(*reply));
  }
  if (!unparsed.empty()) flushUnparsed();
  if (c.inPos == c.in.size()) {
    c.in.clear();
    c.inPos = 0;
  } else if (c.inPos > COMPACT_AT) {
    c.in.erase(0, c.inPos);
    c.inPos = 0;
  }
  if (!c.moreWork && c.peerClosed && !c.dead) FinishClosed(c);
}

void Server::ContinueWork() {
  // In the order the connections were made, within one budget per turn.
  for (Conn* c : order_) {
    if (c->dead || !c->moreWork) continue;
    Process(*c, c->moreAtEnd || c->peerClosed, WORK_BUDGET);
  }
}

void Server::HardFlush(Conn& c, const char* reason) {
  std::string_view rest = c.Pending();
  if (rest.empty()) return;
  std::string bytes(rest.substr(0, MAX_UNPARSED_EVENT));
  if (log_.IsOpen())
    log_.Write({{"event", "unparsed"},
                {"conn", c.id},
                {"hex", ToHex(bytes)},
                {"text", Printable(bytes)},
                {"reason", reason},
                {"bytes", rest.size()}});
  c.in.clear();
  c.inPos = 0;
}

void Server::OnPeerClosed(Conn& c) {
  if (c.peerClosed) return;
  // Set before Process runs, which checks it at its end to call FinishClosed.
  c.peerClosed = true;
  timers_.Cancel(c.idleTimer);
  timers_.Cancel(c.dropTimer);
  if (c.moreWork) return;  // ContinueWork finishes it
  // At a piece boundary the command is not forced to an end but carried to the next connection.
  if (!IsPieceBoundary(c)) {
    Process(c, true, WORK_BUDGET);  // calls FinishClosed when it is done
    return;
  }
  FinishClosed(c);
}

void Server::FinishClosed(Conn& c) {
  if (c.dead) return;
  if (!c.Pending().empty()) {
    // Kept for the next connection: a command may go on there.
    CarryOver(*c.port, c.id, c.Pending());
    c.in.clear();
    c.inPos = 0;
    ArmStale(*c.port);
  }
  if (c.out.empty())
    CloseConn(c, c.closeBy);
  else
    c.closeWhenSent = true;
}

// Settles what nobody continued within staleMs. Bytes left by closed connections are parsed for a
// last time through a temporary Conn, and what is still incomplete is logged and dropped.
void Server::ResolveStale(Port& port) {
  if (!port.carry.empty()) {
    Conn ghost;  // the connection that carried these bytes is gone
    ghost.id = port.carryFrom;
    ghost.port = &port;
    ghost.in = std::move(port.carry);
    ghost.dead = false;
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    port.carry.clear();
    Process(ghost, true, SIZE_MAX);  // bounded: the carry is
    HardFlush(ghost, "incomplete command");
  }
  // The pty never closes, so its unfinished bytes are never carried and are settled here.
  if (port.transport == Transport::Pty) {
    if (Conn* c = Find(0)) {
      if (!c->moreWork) {
        Process(*c, true, WORK_BUDGET);
        // If the budget ran out, the rest is input not yet parsed, not an incomplete command, and
        // must stay.
        if (!c->moreWork) HardFlush(*c, "incomplete command");
      }
    }
  }
}

void Server::SendReply(Conn& c, const std::string& key, std::string bytes) {
  // The event is made only for a log that is open (Write drops a null one).
  nlohmann::json ev;
  if (log_.IsOpen()) ev = {{"event", "reply"}, {"conn", c.id}, {"key", key}, {"hex", ToHex(bytes)}};
  auto& faults = state_.faults.replies;
  auto it = std::find_if(faults.begin(), faults.end(), [&](const ReplyFault& f) { return Matches(f, key); });
  if (c.fd < 0 || c.queued > MAX_QUEUED) {  // nobody to answer, or nobody reading
    if (log_.IsOpen()) ev["dropped"] = true;
    if (log_.IsOpen()) log_.Write(std::move(ev));
    return;
  }
  if (it == faults.end()) {
    if (log_.IsOpen()) log_.Write(std::move(ev));
    if (!c.out.empty() || bytes.empty()) {
      Push(c, {AT_ONCE, std::move(bytes), false});
      FlushOut(c);
      return;
    }
    // Nothing waits before it: it leaves at once, and only what the
    // connection does not take now waits.
    const ssize_t n = WritePiece(c, bytes);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < bytes.size()) {
      Push(c, {AT_ONCE, bytes.substr(static_cast<std::size_t>(n)), false});
      c.waitingWritable = true;
      return;
    }
    c.waitingWritable = false;
    if (c.closeWhenSent && !c.dead) CloseConn(c, c.closeBy);
    return;
  }
  const Clock::time_point now = Clock::now();
  ReplyFault f = *it;
  if (it->times > 0 && --it->times == 0) faults.erase(it);
  if (log_.IsOpen()) ev["fault"] = FaultKindName(f.kind);
  if (log_.IsOpen()) log_.Write(std::move(ev));
  Clock::time_point first = now + Ms(f.delayMs);
  std::size_t half = bytes.size() / 2;
  auto clampBytes = [&](std::size_t dflt) {
    return f.bytes < 0 ? dflt : std::min(bytes.size(), static_cast<std::size_t>(f.bytes));
  };
  switch (f.kind) {
    case ReplyFault::Kind::NoReply: return;
    case ReplyFault::Kind::Short: Push(c, {first, bytes.substr(0, clampBytes(half)), false}); break;
    case ReplyFault::Kind::Split: {
      std::size_t at = clampBytes(half);
      Push(c, {first, bytes.substr(0, at), false});
      Push(c, {first + Ms(f.gapMs), bytes.substr(at), false, f.gapMs});
      break;
    }
    case ReplyFault::Kind::Delay: Push(c, {first, bytes, false}); break;
    case ReplyFault::Kind::Close: {
      std::size_t n = clampBytes(0);
      // A pty cannot be closed from this end; the reply just stops.
      Push(c, {first, bytes.substr(0, n), c.port->transport == Transport::Tcp});
      break;
    }
  }
  FlushOut(c);
}

// queued counts the bytes not yet sent; FlushOut lowers it as they leave, and SendReply compares
// it with MAX_QUEUED.
void Server::Push(Conn& c, Out out) {
  c.queued += out.bytes.size();
  c.out.push_back(std::move(out));
}

ssize_t Server::WritePiece(Conn& c, std::string_view bytes) {
  // The log holds a reply's query before the reply leaves, so a test that
  // has its reply can read the log at once.
  log_.Flush();
  ssize_t n = c.port->transport == Transport::Tcp ? ::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                                  : ::write(c.fd, bytes.data(), bytes.size());
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    c.out.clear();
    c.queued = 0;
    if (c.port->transport == Transport::Tcp) CloseConn(c, "error");
    return -1;
  }
  if (log_.IsOpen())
    log_.Write(
        {{"event", "send"}, {"conn", c.id}, {"hex", ToHex(std::string(bytes.substr(0, static_cast<std::size_t>(n))))}});
  return n;
}

void Server::FlushOut(Conn& c) {
  timers_.Cancel(c.outTimer);
  Clock::time_point now = AT_ONCE;  // read once a piece has a time to wait for
  while (!c.out.empty() && !c.dead) {
    Out& o = c.out.front();
    if (o.due != AT_ONCE && now == AT_ONCE) now = Clock::now();
    if (o.due != AT_ONCE && o.due > now) {
      int id = c.id;
      c.outTimer = timers_.Add(o.due, [this, id] {
        if (Conn* cc = Find(id)) {
          cc->outTimer = 0;
          FlushOut(*cc);
        }
      });
      return;
    }
    if (!o.bytes.empty()) {
      const ssize_t n = WritePiece(c, o.bytes);
      if (n < 0) return;
      c.queued -= static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < o.bytes.size()) {
        o.bytes.erase(0, static_cast<std::size_t>(n));
        c.waitingWritable = true;
        return;
      }
    }
    bool closeAfter = o.closeAfter;
    c.out.pop_front();
    // A gap counts from the moment the piece before it actually left.
    if (!c.out.empty() && c.out.front().gapMs > 0)
      c.out.front().due = std::max(c.out.front().due, Clock::now() + Ms(c.out.front().gapMs));
    if (closeAfter) {
      log_.Write({{"event", "fault"}, {"conn", c.id}, {"kind", "close"}});
      CloseConn(c, "printer");
      return;
    }
  }
  c.waitingWritable = false;
  if (c.out.empty() && c.closeWhenSent && !c.dead) CloseConn(c, c.closeBy);
}

void Server::CloseConn(Conn& c, const char* by) {
  if (c.dead) return;
  c.dead = true;
  closedThisTurn_ = true;
  timers_.Cancel(c.idleTimer);
  timers_.Cancel(c.outTimer);
  timers_.Cancel(c.dropTimer);
  if (c.fd >= 0) ::close(c.fd);
  c.fd = -1;
  if (log_.IsOpen()) log_.Write({{"event", "close"}, {"conn", c.id}, {"by", by}, {"bytes", c.received}});
  // The image it carried waits for the next connection one stale time at most.
  if (c.port && c.port->image.active && c.port->image.carrier == c.id) {
    const int ms = std::min(opt_.staleMs, ImageQuietMs());
    ArmImageDeadline(*c.port, ms,
                     "its connection " + std::to_string(c.id) + " closed and no other went on with it for " +
                         std::to_string(ms) + " ms");
  }
}

// In slow mode Run does not poll for POLLIN, so ordinary input is read here. 100 bytes every 50 ms
// amount to about 2000 bytes per second for each connection.
void Server::SlowReadTick() {
  for (auto& [id, c] : conns_)
    if (!c->dead && !c->peerClosed) ReadFrom(*c, static_cast<std::size_t>(state_.faults.slowReadBytes));
  timers_.Add(Clock::now() + Ms(state_.faults.slowReadIntervalMs), [this] { SlowReadTick(); });
}

// Written to a temporary file and renamed over the old dump, so a reader finds either the old or
// the new one whole. The inner block closes the file before the rename.
void Server::WriteDump() {
  if (opt_.dumpPath.empty()) return;
  std::string tmp = opt_.dumpPath + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // Strings in the state may not be valid UTF-8, on which dump() would throw by default; replace
    // substitutes the bad bytes.
    out << StateToJson(state_).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!out) return;
  }
  ::rename(tmp.c_str(), opt_.dumpPath.c_str());
  log_.Write({{"event", "dump"}, {"path", opt_.dumpPath}});
}

// Input is settled first and the dump written after it, so that it includes the effect of the last
// commands.
void Server::Shutdown() {
  // What lacks only its line end is complete now; the rest is given up.
  for (auto& [id, c] : conns_)
    if (!c->dead) {
      // The unlimited budget leaves no work behind, as the loop no longer runs. A connection whose
      // peer has closed moves its rest into the port's carry, which ResolveStale takes up below.
      Process(*c, true, SIZE_MAX);
      HardFlush(*c, "incomplete command at exit");
    }
  ResolveStale(tcpPort_);
  if (opt_.pty) ResolveStale(ptyPort_);
  AbandonImage(tcpPort_, "the printer stopped");
  AbandonImage(ptyPort_, "the printer stopped");
  WriteDump();
  log_.Write({{"event", "stop"}});
  log_.Flush();
  if (!opt_.ptyLink.empty()) ::unlink(opt_.ptyLink.c_str());
}

int Server::Run() {
  bool slow = state_.faults.slowReadBytes > 0 && state_.faults.slowReadIntervalMs > 0;
  // One epoll set holds the descriptors across turns, so that a turn costs
  // the kernel what is ready, not what is open; each turn brings it up to
  // date with what every connection waits for.
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0) {
    std::perror("epoll_create1");
    return 1;
  }
  epoll_event sev{};
  sev.events = EPOLLIN;
  sev.data.u64 = SIGNAL_KEY;
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, signalFd_, &sev) != 0) {
    std::perror("epoll_ctl");
    return 1;
  }
  bool listenWatched = false;
  std::vector<epoll_event> events;
  while (!stop_) {
    if (listening_ != listenWatched) {
      epoll_event lev{};
      lev.events = EPOLLIN;
      lev.data.u64 = LISTEN_KEY;
      ::epoll_ctl(epollFd_, listening_ ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd_, &lev);
      listenWatched = listening_;
    }
    bool work = false;
    inputWaits_ = false;
    for (Conn* c : order_) {
      if (c->dead) continue;
      work = work || c->moreWork;
      inputWaits_ = inputWaits_ || !c->Pending().empty();
      std::uint32_t ev = 0;
      if (!slow && !c->peerClosed) ev |= EPOLLIN;
      if (c->waitingWritable) ev |= EPOLLOUT;
      if (c->watched && ev == c->watchedEvents) continue;
      epoll_event cev{};
      cev.events = ev;
      cev.data.ptr = c;
      if (::epoll_ctl(epollFd_, c->watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &cev) == 0) {
        c->watched = true;
        c->watchedEvents = ev;
      }
    }
    int timeoutMs = -1;
    Clock::time_point next;
    if (work) {
      timeoutMs = 0;  // only look, and come back to the work
    } else if (timers_.Next(next)) {
      // Rounded up: a timer is never looked at before it is due.
      auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count();
      timeoutMs = wait <= 0 ? 0 : static_cast<int>(std::min<long long>((wait + 999999) / 1000000, 1 << 30));
    }
    log_.Flush();
    events.resize(order_.size() + 2);  // every ready descriptor in one turn
    int n = ::epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), timeoutMs);
    if (n < 0 && errno != EINTR) {
      std::perror("epoll_wait");
      return 1;
    }
    // The signals first, then the listener, then the connections in the
    // order they were made, whatever order the kernel gives.
    auto rank = [](const epoll_event& e) -> long long {
      if (e.data.u64 == SIGNAL_KEY || e.data.u64 == LISTEN_KEY) return static_cast<long long>(e.data.u64) - 2;
      return static_cast<const Conn*>(e.data.ptr)->id;
    };
    std::sort(events.begin(), events.begin() + std::max(n, 0),
              [&](const epoll_event& a, const epoll_event& b) { return rank(a) < rank(b); });
    for (int i = 0; i < n; ++i) {
      const std::uint32_t revents = events[i].events;
      if (events[i].data.u64 == SIGNAL_KEY) {
        signalfd_siginfo info{};
        while (::read(signalFd_, &info, sizeof info) == sizeof info) {
          if (info.ssi_signo == SIGUSR1)
            WriteDump();
          else
            stop_ = true;
        }
        continue;
      }
      if (events[i].data.u64 == LISTEN_KEY) {
        Accept();
        continue;
      }
      // Connections are let go only at the end of a turn, and a closed one
      // has left the set.
      Conn* c = static_cast<Conn*>(events[i].data.ptr);
      if (c->dead) continue;
      if (revents & EPOLLOUT) FlushOut(*c);
      if (c->dead) continue;
      if (revents & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        if (c->id == 0 && !(revents & EPOLLIN)) continue;  // the pty: we hold the slave, no hang-up
        ReadFrom(*c, READ_CHUNK);
      }
    }
    ContinueWork();
    timers_.RunDue(Clock::now());
    ++turn_;
    if (closedThisTurn_) {
      closedThisTurn_ = false;
      order_.erase(std::remove_if(order_.begin(), order_.end(), [](const Conn* c) { return c->dead; }), order_.end());
      for (auto it = conns_.begin(); it != conns_.end();) it = it->second->dead ? conns_.erase(it) : std::next(it);
    }
  }
  Shutdown();
  return 0;
}

}  // namespace vp
