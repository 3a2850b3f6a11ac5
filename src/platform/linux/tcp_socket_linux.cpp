// TCP client sockets on Linux: POSIX sockets, connects and receives bounded
// with poll, sends that never raise SIGPIPE, the send queue read with
// SIOCOUTQ (bytes the peer has not acknowledged).
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {
namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class PosixTcpSocket : public TcpSocket {
 public:
  explicit PosixTcpSocket(int sendBufferBytes) : sendBufferBytes_(sendBufferBytes) {}
  ~PosixTcpSocket() override { Close(); }

  bool Create() override {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    lastError_ = fd_ >= 0 ? 0 : errno;
    return fd_ >= 0;
  }

  int LastError() const override { return lastError_; }

  ConnectResult Connect(const std::string& address, int port, int timeoutMs) override {
    lastError_ = 0;
    if (fd_ < 0 || port < 0 || port > 65535) return ConnectResult::BadAddress;
    sockaddr_storage storage{};
    socklen_t length = 0;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
      v4.sin_family = AF_INET;
      v4.sin_port = htons(static_cast<uint16_t>(port));
      std::memcpy(&storage, &v4, sizeof v4);
      length = sizeof v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
      ::close(fd_);
      fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd_ < 0) {
        lastError_ = errno;
        return ConnectResult::Refused;
      }
      v6.sin6_family = AF_INET6;
      v6.sin6_port = htons(static_cast<uint16_t>(port));
      std::memcpy(&storage, &v6, sizeof v6);
      length = sizeof v6;
    } else {
      return ConnectResult::BadAddress;
    }
    if (sendBufferBytes_ > 0) ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes_, sizeof sendBufferBytes_);
    int flags = ::fcntl(fd_, F_GETFL, 0);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd_, reinterpret_cast<sockaddr*>(&storage), length);
    if (r != 0 && errno != EINPROGRESS) {
      lastError_ = errno;
      return ConnectResult::Refused;
    }
    if (r != 0) {
      pollfd p{fd_, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&p, 1, timeoutMs);
      } while (ready < 0 && errno == EINTR);
      if (ready == 0) {
        lastError_ = ETIMEDOUT;
        return ConnectResult::TimedOut;
      }
      int error = 0;
      socklen_t size = sizeof error;
      if (ready < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        lastError_ = error != 0 ? error : errno;
        return ConnectResult::Refused;
      }
    }
    ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return ConnectResult::Connected;
  }

  long Send(const char* data, size_t count, int timeoutMs) override {
    if (fd_ < 0) return -1;
    // One deadline for the whole buffer: a peer that keeps taking a little
    // cannot stretch it.
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::send(fd_, data + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      const int64_t left = deadline - NowMs();
      if (left <= 0) return -1;
      pollfd p{fd_, POLLOUT, 0};
      int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno != EINTR) return -1;
      if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return -1;
    }
    return static_cast<long>(done);
  }

  long Receive(char* buffer, size_t maximum, int timeoutMs) override {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    if (ready < 0) return -1;
    ssize_t n;
    do {
      n = ::recv(fd_, buffer, maximum, 0);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
  }

  SendQueue Unacknowledged(int settleMs) override {
    // The acknowledgements of a healthy peer come within microseconds on a
    // local network; the settle time looks again in short, growing steps.
    const int64_t deadline = NowMs() + (settleMs > 0 ? settleMs : 0);
    std::chrono::microseconds step(20);
    for (;;) {
      const SendQueue queue = ReadQueue();
      if (queue.failed || queue.unacknowledged == 0 || NowMs() >= deadline) return queue;
      std::this_thread::sleep_for(step);
      if (step < std::chrono::microseconds(500)) step *= 2;
    }
  }

  bool ShutdownSend() override { return fd_ >= 0 && ::shutdown(fd_, SHUT_WR) == 0; }

  PeerEnd WaitPeerEnd(int settleMs) override {
    if (fd_ >= 0 && Reset()) return PeerEnd::Reset;
    if (fd_ < 0) return PeerEnd::Reset;
    const int64_t deadline = NowMs() + (settleMs > 0 ? settleMs : 0);
    for (;;) {
      const int64_t left = deadline - NowMs();
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return PeerEnd::Reset;
      if (ready == 0) return PeerEnd::Open;
      char drop[512];
      const ssize_t n = ::recv(fd_, drop, sizeof drop, MSG_DONTWAIT);
      if (n == 0) return PeerEnd::Closed;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return PeerEnd::Reset;
      if (NowMs() >= deadline) return PeerEnd::Open;
    }
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    failed_ = false;
  }

 private:
  // Whether the connection failed: an error pending on the socket (a
  // reset leaves ECONNRESET there), read once and so remembered.
  bool Reset() {
    if (failed_) return true;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) failed_ = true;
    return failed_;
  }

  // A connection gone to CLOSED: after a reset, but also after an orderly
  // close by both sides, so it tells only together with bytes outstanding.
  bool Closed() {
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE;
  }

  SendQueue ReadQueue() {
    SendQueue queue;
    if (fd_ < 0) return {0, true};
    int outstanding = 0;
    if (::ioctl(fd_, SIOCOUTQ, &outstanding) != 0) return {0, true};
    queue.unacknowledged = outstanding;
    queue.failed = Reset() || (outstanding > 0 && Closed());
    return queue;
  }

  bool failed_ = false;
  int sendBufferBytes_;
  int fd_ = -1;
  int lastError_ = 0;
};

}  // namespace

std::unique_ptr<TcpSocket> NewPosixTcpSocket(int sendBufferBytes) {
  return std::make_unique<PosixTcpSocket>(sendBufferBytes);
}

bool PrepareProcessForSockets() { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }

}  // namespace tagwright::linux_platform
