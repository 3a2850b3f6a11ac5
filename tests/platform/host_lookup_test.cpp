// Printer addresses as typed, and connects by name or IPv6 number. Names
// are looked up through a stand-in resolver (or /etc/hosts for localhost),
// so nothing but loopback is ever asked or reached.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>

#include "doubles/loopback.h"
#include "platform/linux/linux_platform.h"
#include "platform/network_address.h"

namespace tagwright::linux_platform {
namespace {

TEST(NetworkAddress, HostsAsTyped) {
  struct Case {
    const char* typed;
    const char* host;  // "" when refused
  } cases[] = {
      {"192.168.100.185", "192.168.100.185"},
      {" 127.0.0.1 ", "127.0.0.1"},
      {"::1", "::1"},
      {"[::1]", "::1"},
      {"fe80::1:2", "fe80::1:2"},
      {"localhost", "localhost"},
      {"printer-3.example.com.", "printer-3.example.com."},
      {"192.168.100.300", ""},  // numbers only: a mistyped IPv4 address
      {"1.2.3", ""},
      {"printer..local", ""},
      {"-printer", ""},
      {"printer-", ""},
      {"print er", ""},
      {"printer\n", ""},
      {"[localhost]", ""},
      {":::1", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePrinterHost(c.typed), c.host) << c.typed;
  EXPECT_EQ(NormalizePrinterHost(std::string(64, 'a')), "");
  EXPECT_EQ(NormalizePrinterHost(std::string(63, 'a') + ".b"), std::string(63, 'a') + ".b");
}

TEST(NetworkAddress, TargetsAsTypedAndShown) {
  struct Case {
    const char* typed;
    const char* host;  // "" when refused
    int port;
    const char* shown;
  } cases[] = {
      {"127.0.0.1:9100", "127.0.0.1", 9100, "127.0.0.1:9100"},
      {"[::1]:9100", "::1", 9100, "[::1]:9100"},
      {"localhost:9101", "localhost", 9101, "localhost:9101"},
      {"printer-3.example.com:1", "printer-3.example.com", 1, "printer-3.example.com:1"},
      {"::1:9100", "", 0, ""},  // a bare IPv6 number would lose its last group
      {"127.0.0.1", "", 0, ""},
      {"127.0.0.1:", "", 0, ""},
      {"127.0.0.1:0", "", 0, ""},
      {"127.0.0.1:65536", "", 0, ""},
      {"127.0.0.1:+9100", "", 0, ""},
      {"127.0.0.1:999999", "", 0, ""},
      {":9100", "", 0, ""},
      {"[::1:9100", "", 0, ""},
      {"bad..name:9100", "", 0, ""},
      {" 127.0.0.1:9100", "", 0, ""},
  };
  for (const Case& c : cases) {
    const auto target = ParseNetworkTarget(c.typed);
    ASSERT_EQ(target.has_value(), *c.host != '\0') << c.typed;
    if (!target) continue;
    EXPECT_EQ(target->host, c.host) << c.typed;
    EXPECT_EQ(target->port, c.port) << c.typed;
    EXPECT_EQ(FormatNetworkTarget(target->host, target->port), c.shown) << c.typed;
  }
}

// A listener on loopback, IPv4 or IPv6; -1 when the machine has no such loopback.
int ListenOn(int family, int* port) {
  if (family == AF_INET) {
    const int fd = test::BindLoopback(port);
    if (fd >= 0) ::listen(fd, 4);
    return fd;
  }
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  socklen_t length = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0 || ::listen(fd, 4) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  *port = ntohs(a.sin6_port);
  return fd;
}

// A resolver that knows a few names, each standing for loopback numbers,
// and counts what it was asked.
struct NameTable {
  std::map<std::string, std::string> names;  // name -> number
  std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);
  HostLookup Lookup() const {
    return [names = names, asked = asked](const char* host, const char* service, const addrinfo* hints,
                                          addrinfo** result) {
      ++*asked;
      if ((hints->ai_flags & AI_NUMERICSERV) == 0) return EAI_BADFLAGS;
      auto it = names.find(host);
      if (it == names.end()) return EAI_NONAME;
      addrinfo numeric = *hints;
      numeric.ai_flags |= AI_NUMERICHOST;
      return ::getaddrinfo(it->second.c_str(), service, &numeric, result);
    };
  }
};

TEST(ConnectByName, NamesAndIpv6NumbersReachTheirPrinter) {
  int port4 = 0;
  const int listener4 = ListenOn(AF_INET, &port4);
  ASSERT_GE(listener4, 0);
  NameTable table;
  table.names["printer-3"] = "127.0.0.1";
  auto socket = NewPosixTcpSocket(0, table.Lookup());
  ASSERT_TRUE(socket->Create());
  EXPECT_EQ(socket->Connect("printer-3", port4, 5000), ConnectResult::Connected);
  EXPECT_EQ(*table.asked, 1);
  ASSERT_TRUE(socket->Create());
  EXPECT_EQ(socket->Connect("127.0.0.1", port4, 5000), ConnectResult::Connected);
  EXPECT_EQ(*table.asked, 1);  // numbers are never looked up
  ASSERT_TRUE(socket->Create());
  EXPECT_EQ(socket->Connect("printer-4", port4, 5000), ConnectResult::UnknownHost);
  ASSERT_TRUE(socket->Create());
  EXPECT_EQ(socket->Connect("printer..4", port4, 5000), ConnectResult::BadAddress);
  EXPECT_EQ(*table.asked, 2);

  // localhost from the system's own table: ::1 and 127.0.0.1 are tried in
  // turn until one listens.
  auto system = NewPosixTcpSocket();
  ASSERT_TRUE(system->Create());
  EXPECT_EQ(system->Connect("localhost", port4, 5000), ConnectResult::Connected);
  ::close(listener4);

  int port6 = 0;
  const int listener6 = ListenOn(AF_INET6, &port6);
  if (listener6 < 0) GTEST_SKIP() << "no IPv6 loopback here";
  for (const char* typed : {"::1", "[::1]"}) {
    ASSERT_TRUE(system->Create());
    EXPECT_EQ(system->Connect(typed, port6, 5000), ConnectResult::Connected) << typed;
  }
  ::close(listener6);
  ASSERT_TRUE(system->Create());
  EXPECT_EQ(system->Connect("::1", port6, 5000), ConnectResult::Refused);
}

// A resolver that does not answer costs the connect its bound and no more:
// the connect gives up, the lookup finishes later on its own.
TEST(ConnectByName, AResolverThatDoesNotAnswerEndsInTheConnectsBound) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> lookupDone = finished->get_future();
  auto socket = NewPosixTcpSocket(0, [released, finished](const char*, const char*, const addrinfo*, addrinfo** r) {
    released.wait();
    *r = nullptr;
    finished->set_value();
    return EAI_AGAIN;
  });
  ASSERT_TRUE(socket->Create());
  EXPECT_EQ(socket->Connect("printer-3", 9100, 20), ConnectResult::TimedOut);
  EXPECT_EQ(socket->LastError(), ETIMEDOUT);
  release->set_value();
  lookupDone.wait();
}

}  // namespace
}  // namespace tagwright::linux_platform
