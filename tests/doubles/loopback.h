#pragma once
// Loopback sockets for tests that play the printer's end of a TCP
// connection. Everything binds to 127.0.0.1 only.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tagwright::test {

// A TCP socket bound to 127.0.0.1 on a free port (not yet listening); the
// port goes into *port. -1 on failure.
inline int BindLoopback(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// A loopback port where nothing listens: bound once, then released.
inline int ClosedLoopbackPort() {
  int port = 0;
  int fd = BindLoopback(&port);
  if (fd >= 0) ::close(fd);
  return port;
}

// A printer on 127.0.0.1 whose connections (numbered from 1 in the order
// they were accepted) each read to their end and close, unless a rule says
// otherwise: read at most so many bytes, then stop reading, or then reset
// the connection. The receive buffer is the smallest the system gives, set
// before any handshake, so that what the printer does not read is not
// acknowledged either.
class LoopbackPrinter {
 public:
  struct Rule {
    long readLimit = 0;  // bytes read, then no more
    bool reset = false;  // at the limit the connection is reset
  };

  explicit LoopbackPrinter(std::map<int, Rule> rules = {}) : rules_(std::move(rules)) {
    fd_ = BindLoopback(&port_);
    int smallest = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);  // the accepted sockets inherit it
    ::listen(fd_, 16);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackPrinter() {
    stop_ = true;
    thread_.join();
    for (Conn& c : conns_)
      if (c.fd >= 0) ::close(c.fd);
    ::close(fd_);
  }
  int Port() const { return port_; }
  // What each connection carried, in order.
  std::vector<std::string> Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const Conn& c : conns_) out.push_back(c.bytes);
    return out;
  }
  size_t Received() {
    size_t total = 0;
    for (const std::string& c : Connections()) total += c.size();
    return total;
  }
  // What the printer's TCP had taken of a connection that it reset: the
  // bytes read and those waiting unread (-1 when it was not reset).
  long TakenAtReset(int connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t i = static_cast<size_t>(connection - 1);
    return i < conns_.size() ? conns_[i].takenAtReset : -1;
  }

 private:
  struct Conn {
    int fd = -1;
    std::string bytes;
    long takenAtReset = -1;
  };

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{fd_, POLLIN, 0}};
      std::vector<size_t> which;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < conns_.size(); ++i) {
          if (conns_[i].fd < 0 || Stalled(i)) continue;
          fds.push_back({conns_[i].fd, POLLIN, 0});
          which.push_back(i);
        }
      }
      if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t k = 1; k < fds.size(); ++k) {
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Serve(which[k - 1]);
      }
      if (fds[0].revents & POLLIN) conns_.push_back({::accept(fd_, nullptr, nullptr), {}, -1});
    }
  }

  // A connection at its read limit that is not reset is left unread.
  bool Stalled(size_t i) const {
    auto it = rules_.find(static_cast<int>(i) + 1);
    return it != rules_.end() && static_cast<long>(conns_[i].bytes.size()) >= it->second.readLimit;
  }

  void Serve(size_t i) {
    Conn& c = conns_[i];
    auto it = rules_.find(static_cast<int>(i) + 1);
    size_t want = 8192;
    if (it != rules_.end()) want = static_cast<size_t>(it->second.readLimit) - c.bytes.size();
    char buffer[8192];
    const ssize_t n = want > 0 ? ::recv(c.fd, buffer, want < sizeof buffer ? want : sizeof buffer, 0) : 0;
    if (n > 0) c.bytes.append(buffer, static_cast<size_t>(n));
    const bool atLimit = it != rules_.end() && static_cast<long>(c.bytes.size()) >= it->second.readLimit;
    if (atLimit && it->second.reset) {
      int unread = 0;
      ::ioctl(c.fd, SIOCINQ, &unread);
      c.takenAtReset = static_cast<long>(c.bytes.size()) + unread;
      linger now{1, 0};
      ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
      ::close(c.fd);
      c.fd = -1;
    } else if (n <= 0 && !atLimit) {
      ::close(c.fd);  // the sender's end: close ours too
      c.fd = -1;
    }
  }

  std::map<int, Rule> rules_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Conn> conns_;
};

}  // namespace tagwright::test
