#pragma once
// Loopback sockets for tests that play the printer's end of a TCP
// connection. Everything binds to 127.0.0.1 only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

}  // namespace tagwright::test
