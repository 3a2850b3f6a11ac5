#pragma once
// The floor of an Ethernet exchange: what the program's port does, in a few
// lines of sockets. The last exchange's connection is closed first, the
// connect is waited on with poll (as the program's is), the command goes
// out, and one read of at most capacity bytes follows once the reply is
// there; the connection is kept for the next exchange to close. Like the
// program, it counts what it sent once the peer acknowledged it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace tagwright::bench {

// Waits until the peer has acknowledged every byte sent on fd (the send
// queue empty), looking again in short, growing steps as the program does;
// false when the connection failed.
inline bool WaitAcknowledged(int fd) {
  useconds_t step = 20;
  for (int tries = 0; tries < 100000; ++tries) {
    int outstanding = 0, error = 0;
    socklen_t size = sizeof error;
    if (::ioctl(fd, SIOCOUTQ, &outstanding) != 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
        error != 0)
      return false;
    if (outstanding == 0) return true;
    ::usleep(step);
    if (step < 500) step *= 2;
  }
  return false;
}

// The bytes read, or -1; -2 once connected when command is empty.
inline long PlainExchange(int port, const std::string& command, size_t capacity, int& open) {
  if (open >= 0) ::close(open);
  open = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (open < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const int flags = ::fcntl(open, F_GETFL, 0);
  ::fcntl(open, F_SETFL, flags | O_NONBLOCK);
  if (::connect(open, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    pollfd p{open, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (errno != EINPROGRESS || ::poll(&p, 1, 5000) != 1 ||
        ::getsockopt(open, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
      return -1;
  }
  ::fcntl(open, F_SETFL, flags);
  const int one = 1;
  ::setsockopt(open, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (command.empty()) return -2;
  if (::send(open, command.data(), command.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
          static_cast<ssize_t>(command.size()) ||
      !WaitAcknowledged(open))
    return -1;
  pollfd p{open, POLLIN, 0};
  std::string buffer(std::max<size_t>(capacity, 1), '\0');
  if (::poll(&p, 1, 5000) != 1) return -1;
  return static_cast<long>(::recv(open, buffer.data(), capacity, 0));
}

}  // namespace tagwright::bench
