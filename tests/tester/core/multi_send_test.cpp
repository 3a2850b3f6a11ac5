// "Multi Send" without the window, on a fake printer: the whole text as one
// write, count times, stopping at the first write that does not go out.
#include "tester/core/multi_send.h"

#include <gtest/gtest.h>

#include "doubles/fake_platform.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;

TEST(MultiSendJob, WritesTheWholeTextCountTimesAndCountsEachDeliveredWrite) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  script->events.clear();
  printer.clock.sleeps.clear();
  const std::string text = "N\r\nA10,10,0,3,1,1,N,'Zero\0byte'\r\nP1\r\n"s;
  std::vector<int> seen;
  const MultiSendResult r = MultiSend(*printer.port, text, 3, [&](int completed) { seen.push_back(completed); });
  EXPECT_EQ(r.completed, 3);
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(script->Writes(), std::vector<std::string>(3, text));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(printer.clock.sleeps.empty()) << "no pause between the sends";

  script->events.clear();
  for (int count : {0, -4}) EXPECT_EQ(MultiSend(*printer.port, text, count).completed, 0);
  EXPECT_TRUE(script->Writes().empty());
}

TEST(MultiSendJob, AWriteThatDoesNotGoOutStopsTheSending) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.sendResults = {100, 100, -1};  // the third write fails
  const std::string text(100, 'x');
  const size_t before = printer.tcp.script.connections.size();
  const MultiSendResult r = MultiSend(*printer.port, text, 5);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.completed, 2);
  EXPECT_EQ(printer.tcp.script.connections.size() - before, 3u) << "one connection a write, none after the failure";
}

}  // namespace
}  // namespace tagwright::test
