// The floor of tagwright-cli's start-up: a plain C++ client that makes the
// same exchange as `tagwright-cli --ethernet 127.0.0.1:PORT query
// '^PI5,0\r\n'`: the connect that opening the port makes, then a fresh
// connection with the query, the 10 ms pause and one read of at most 32
// bytes, printed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return fd;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int port = std::atoi(argv[1]);
  int fd = ConnectTo(port);
  if (fd < 0) return 1;
  ::close(fd);
  fd = ConnectTo(port);
  if (fd < 0) return 1;
  const char query[] = "^PI5,0\r\n";
  if (::send(fd, query, sizeof query - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof query - 1)) return 1;
  ::usleep(10000);
  pollfd p{fd, POLLIN, 0};
  char reply[32];
  if (::poll(&p, 1, 5000) != 1) return 1;
  const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
  if (n <= 0) return 1;
  std::fwrite(reply, 1, static_cast<size_t>(n), stdout);
  ::close(fd);
  return 0;
}
