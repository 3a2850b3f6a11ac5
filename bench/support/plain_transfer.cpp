/*
 * Sends a file with bare POSIX calls, over loopback TCP or a pty, and makes a file to send. Both
 * senders cut the file into pieces and start the next one only once the last is acknowledged or
 * drained. A piece shorter than the rest ends the loop, so piece must be above zero. The functions
 * share no state.
 */
#include "plain_transfer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace tagwright::bench {

bool PlainEthernet(int port, const std::string& file, size_t piece) {
  auto connectOne = [port]() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0) return -1;
    // A connect that is waited on, as the program's, with its bound.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // A non-blocking connect normally reports EINPROGRESS; poll then waits up to 5 s, and SO_ERROR
    // tells whether the connection was made, since a refused one wakes poll too.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      if (errno != EINPROGRESS || ::poll(&p, 1, 5000) != 1 ||
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        ::close(fd);
        return -1;
      }
    }
    ::fcntl(fd, F_SETFL, flags);
    const int one = 1;  // as the program's socket
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
  };
  int fd = connectOne();
  if (fd < 0) return false;
  // 10240 bytes in pieces of 5120 take three passes: two full ones and an empty one, which still
  // opens a connection.
  for (size_t at = 0;; at += piece) {
    const size_t n = std::min(piece, file.size() - at);
    ::close(fd);
    fd = connectOne();
    if (fd < 0) return false;
    for (size_t done = 0; done < n;) {
      const ssize_t w = ::send(fd, file.data() + at + done, n - done, MSG_NOSIGNAL);
      if (w <= 0) return false;
      done += static_cast<size_t>(w);
    }
    // A piece counts once the printer's TCP has acknowledged it.
    for (int outstanding = 1; outstanding > 0;) {
      // Counts the bytes not yet acknowledged; outstanding starts at 1 so that the queue is asked
      // at least once.
      if (::ioctl(fd, SIOCOUTQ, &outstanding) != 0) return false;
      if (outstanding > 0) ::usleep(20);
    }
    if (n < piece) break;
  }
  // The end of the transfer: half-close, and the printer's end.
  ::shutdown(fd, SHUT_WR);
  pollfd p{fd, POLLIN, 0};
  char drop[512];
  // Ends at the printer's close or after a second of silence; either way the transfer counts as
  // done.
  while (::poll(&p, 1, 1000) == 1 && ::recv(fd, drop, sizeof drop, 0) > 0) {
  }
  ::close(fd);
  return true;
}

// The floor over the pty: the same 5120-byte writes, each drained.
bool PlainPty(const std::string& path, const std::string& file, size_t piece) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  ::cfsetspeed(&tio, B115200);
  ::tcsetattr(fd, TCSANOW, &tio);
  bool ok = true;
  for (size_t at = 0; ok; at += piece) {
    const size_t n = std::min(piece, file.size() - at);
    for (size_t done = 0; done < n && ok;) {
      const ssize_t w = ::write(fd, file.data() + at + done, n - done);
      ok = w > 0;
      if (ok) done += static_cast<size_t>(w);
    }
    ok = ok && ::tcdrain(fd) == 0;
    if (n < piece) break;
  }
  ::close(fd);
  return ok;
}

// Sorts its own copy. v must not be empty; an even count gives the upper middle value, 3 for 1, 2,
// 3, 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool MakeStoreFile(const std::string& path, long long size) {
  std::string header = "IS";
  long long dataSize = size;
  // The header's own length counts against the file's size.
  for (int i = 0; i < 3; ++i) {
    // For size 1000 the passes write 1000, 986 and 987; the last header has 13 bytes, and 13 + 987
    // = 1000.
    header = "IS" + std::to_string(dataSize) + ",'bench'";
    dataSize = size - static_cast<long long>(header.size());
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok =
      ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size()) && ::ftruncate(fd, size) == 0;
  ::close(fd);
  return ok;
}

}  // namespace tagwright::bench
