// TCP client sockets on Linux: POSIX sockets, connects and receives bounded
// with poll, sends that never raise SIGPIPE, the send queue read with
// SIOCOUTQ (bytes the peer has not acknowledged).
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "platform/network_address.h"

namespace tagwright::linux_platform {
namespace {

// Carries one TCP connection at a time over a single descriptor, with waits measured against a
// steady clock that changes to the system time cannot move. Create must come before Connect, which
// resolves the host and then tries its addresses in turn, each on a fresh socket, within one
// deadline. Send and Receive move the data; Unacknowledged, ShutdownSend and WaitPeerEnd then show
// whether the peer took it and how it ended the connection. The methods share fd_, the last errno
// in lastError_ and the remembered failure in failed_.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class PosixTcpSocket : public TcpSocket {
 public:
  // An empty lookup falls back to the system's getaddrinfo; a given one must keep the same
  // signature and give results that freeaddrinfo can free.
  PosixTcpSocket(int sendBufferBytes, HostLookup lookup)
      : sendBufferBytes_(sendBufferBytes), lookup_(lookup ? std::move(lookup) : HostLookup(::getaddrinfo)) {}
  ~PosixTcpSocket() override { Close(); }

  // Drops any earlier connection first. The IPv4 socket made here only holds the place: ConnectTo
  // replaces it with one of the address's own family.
  bool Create() override {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    lastError_ = fd_ >= 0 ? 0 : errno;
    return fd_ >= 0;
  }

  int LastError() const override { return lastError_; }

  // BadAddress covers a missing Create, a port outside 0 to 65535 and a host that normalizes to
  // nothing; lastError_ is then 0, since no system call failed.
  ConnectResult Connect(const std::string& address, int port, int timeoutMs) override {
    lastError_ = 0;
    if (fd_ < 0 || port < 0 || port > 65535) return ConnectResult::BadAddress;
    const std::string host = NormalizePrinterHost(address);
    if (host.empty()) return ConnectResult::BadAddress;
    // One bound for the name's lookup and the connects together.
    const int64_t deadline = NowMs() + std::max(timeoutMs, 0);
    std::vector<Endpoint> endpoints;
    const ConnectResult found = Resolve(host, port, deadline, endpoints);
    // From Resolve, Connected means only that there are addresses to try.
    if (found != ConnectResult::Connected) return found;
    // Each address in turn (a name may stand for ::1 and 127.0.0.1), until
    // one takes the connection or the time is up.
    ConnectResult result = ConnectResult::Refused;
    for (const Endpoint& e : endpoints) {
      // Each address gets what the earlier ones left: with 2000 ms in all and a refusal after 300,
      // the next has about 1700. When all fail, the last one's result is returned.
      const int64_t left = deadline - NowMs();
      if (left <= 0) {
        lastError_ = ETIMEDOUT;
        return ConnectResult::TimedOut;
      }
      result = ConnectTo(e, static_cast<int>(left));
      if (result == ConnectResult::Connected) return result;
    }
    return result;
  }

  // Returns count or -1, never a part. After -1 some bytes may already be on their way, so sending
  // the same buffer again could repeat them. A timeout of zero still sends what fits at once.
  long Send(const char* data, size_t count, int timeoutMs) override {
    if (fd_ < 0) return -1;
    // One deadline for the whole buffer: a peer that keeps taking a little
    // cannot stretch it.
    const int64_t deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    size_t done = 0;
    while (done < count) {
      // The socket itself is blocking, so MSG_DONTWAIT is what keeps a full buffer from holding
      // the call beyond the deadline.
      ssize_t n = ::send(fd_, data + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN means that the send buffer is full, which is worth waiting for; other errors end
      // the send.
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

  // Gives the number of bytes read, or -1 on failure. Zero stands both for nothing arriving in
  // time and for a peer that has ended its side. A negative timeout waits without limit.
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
      // The queue is read at least once, even with no settle time, and a failure ends the wait
      // early because no more acknowledgements will come.
      if (queue.failed || queue.unacknowledged == 0 || NowMs() >= deadline) return queue;
      std::this_thread::sleep_for(step);
      // The steps run 20, 40, 80, 160, 320 and 640 microseconds and then stay at 640.
      if (step < std::chrono::microseconds(500)) step *= 2;
    }
  }

  // Ends only the sending side: queued bytes still go out and the peer's answer can still be read,
  // which WaitPeerEnd relies on to see the peer close.
  bool ShutdownSend() override { return fd_ >= 0 && ::shutdown(fd_, SHUT_WR) == 0; }

  // Throws away whatever the peer still sends, so replies that matter must be received first.
  // Closed means an orderly end, Open that none came in time, and Reset a failed connection or no
  // socket at all.
  PeerEnd WaitPeerEnd(int settleMs) override {
    if (fd_ >= 0 && Reset()) return PeerEnd::Reset;
    if (fd_ < 0) return PeerEnd::Reset;
    const int64_t deadline = NowMs() + (settleMs > 0 ? settleMs : 0);
    for (;;) {
      const int64_t left = deadline - NowMs();
      pollfd p{fd_, POLLIN, 0};
      // Once the time is used up this polls with zero, so an end that has already arrived is still
      // noticed.
      const int ready = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return PeerEnd::Reset;
      if (ready == 0) return PeerEnd::Open;
      char drop[512];
      const ssize_t n = ::recv(fd_, drop, sizeof drop, MSG_DONTWAIT);
      if (n == 0) return PeerEnd::Closed;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return PeerEnd::Reset;
      // Without this check a peer that keeps sending would hold the loop past its deadline.
      if (NowMs() >= deadline) return PeerEnd::Open;
    }
  }

  // May be called repeatedly. It clears failed_ so that the next connection does not inherit this
  // one's failure, and leaves lastError_ readable.
  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    failed_ = false;
  }

 private:
  // A copy of one lookup result, so that it outlives the list it came from; length tells connect
  // how much of the storage is used.
  struct Endpoint {
    int family = AF_INET;
    sockaddr_storage address{};
    socklen_t length = 0;
  };

  // Numbers are taken as they are; a name is looked up on a thread of its
  // own, so that a resolver that does not answer costs no more than the
  // time left. The lookup finishes (and frees its result) on its own.
  ConnectResult Resolve(const std::string& host, int port, int64_t deadline, std::vector<Endpoint>& out) {
    // Shared by the caller and the lookup thread. Whichever lets go last frees the result, so a
    // caller that gave up leaves nothing dangling.
    struct Lookup {
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
      int status = 0;
      addrinfo* result = nullptr;
      ~Lookup() {
        if (result) ::freeaddrinfo(result);
      }
    };
    auto lookup = std::make_shared<Lookup>();
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST never asks a resolver, so this first try can run on the calling thread
    // without a time bound.
    hints.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    addrinfo* numeric = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &numeric) == 0) {
      lookup->result = numeric;
      lookup->finished = true;
    } else {
      hints.ai_flags = AI_NUMERICSERV;
      try {
        // Everything is captured by value, and not the socket object, because the thread may
        // outlive both this call and the object.
        std::thread([lookup, host, service, hints, resolve = lookup_] {
          addrinfo* result = nullptr;
          const int status = resolve(host.c_str(), service.c_str(), &hints, &result);
          std::lock_guard<std::mutex> lock(lookup->mutex);
          lookup->status = status;
          lookup->result = result;
          lookup->finished = true;
          lookup->done.notify_all();
        }).detach();
      } catch (const std::system_error&) {
        lastError_ = EAGAIN;
        return ConnectResult::Refused;
      }
      std::unique_lock<std::mutex> lock(lookup->mutex);
      const int64_t left = std::max<int64_t>(deadline - NowMs(), 0);
      // The predicate catches a lookup that finished before the wait began and ignores false
      // wake-ups.
      if (!lookup->done.wait_for(lock, std::chrono::milliseconds(left), [&] { return lookup->finished; })) {
        lastError_ = ETIMEDOUT;
        return ConnectResult::TimedOut;
      }
    }
    if (lookup->status != 0 || !lookup->result) {
      lastError_ = lookup->status == EAI_SYSTEM ? errno : 0;
      return ConnectResult::UnknownHost;
    }
    for (const addrinfo* a = lookup->result; a; a = a->ai_next) {
      if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
      Endpoint e;
      e.family = a->ai_family;
      std::memcpy(&e.address, a->ai_addr, a->ai_addrlen);
      e.length = static_cast<socklen_t>(a->ai_addrlen);
      out.push_back(e);
    }
    if (out.empty()) return ConnectResult::UnknownHost;
    return ConnectResult::Connected;
  }

  // A fresh socket for each attempt, as the next address may be of another family and a socket
  // whose connect failed is not fit for a second try.
  ConnectResult ConnectTo(const Endpoint& e, int timeoutMs) {
    ::close(fd_);
    fd_ = ::socket(e.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      lastError_ = errno;
      return ConnectResult::Refused;
    }
    if (sendBufferBytes_ > 0) ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBufferBytes_, sizeof sendBufferBytes_);
    // Non-blocking only for the connect, so that poll can bound it; the flag is cleared again on
    // success.
    int flags = ::fcntl(fd_, F_GETFL, 0);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd_, reinterpret_cast<const sockaddr*>(&e.address), e.length);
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
      // A socket turns writable when its connect fails as well, so only SO_ERROR tells success
      // from refusal.
      if (ready < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        lastError_ = error != 0 ? error : errno;
        return ConnectResult::Refused;
      }
    }
    ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    // Small writes go out at once instead of waiting for earlier ones to be acknowledged.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return ConnectResult::Connected;
  }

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
    // A failed reading also carries a count of 0, so failed must be looked at before the count is
    // taken to mean that all arrived.
    if (fd_ < 0) return {0, true};
    int outstanding = 0;
    if (::ioctl(fd_, SIOCOUTQ, &outstanding) != 0) return {0, true};
    queue.unacknowledged = outstanding;
    // With 0 bytes outstanding, a closed connection is an orderly end and no failure; with 300
    // outstanding, those bytes can no longer be acknowledged.
    queue.failed = Reset() || (outstanding > 0 && Closed());
    return queue;
  }

  bool failed_ = false;
  // Zero or less leaves the size to the kernel.
  int sendBufferBytes_;
  HostLookup lookup_;
  int fd_ = -1;
  int lastError_ = 0;
};

}  // namespace

std::unique_ptr<TcpSocket> NewPosixTcpSocket(int sendBufferBytes, HostLookup lookup) {
  return std::make_unique<PosixTcpSocket>(sendBufferBytes, std::move(lookup));
}

// Acts on the whole process: a write to a broken connection that does not pass MSG_NOSIGNAL then
// fails with EPIPE instead of ending the program.
bool PrepareProcessForSockets() { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }

}  // namespace tagwright::linux_platform
