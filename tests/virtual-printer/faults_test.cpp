// Each injected fault behaves as described. Pauses are checked as lower
// bounds, from the log's time stamps.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// How much earlier than the gap the second of two stamped sends may look.
constexpr long long STAMP_SLACK_US = 1000;

// Returns copies in log order, so the result stays usable when the log passed in is a temporary,
// as it is in several tests here.
std::vector<nlohmann::json> EventsOf(const VirtualPrinterLog& log, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (const auto& e : log.events)
    if (e["event"] == kind) out.push_back(e);
  return out;
}

// Gives the time stamp, in microseconds, of the first command with this key, or -1 when the log
// has none.
long long CommandTime(const VirtualPrinterLog& log, const std::string& key) {
  for (const auto& c : log.commands)
    if (c["key"] == key) return c["us"];
  return -1;
}

TEST(ReplyFaultTest, NoReply) {
  VirtualPrinter printer(Quick({}, {"--fault", "no-reply@^PI0"}));
  ASSERT_TRUE(printer.Start());
  // Where no reply is due, the query can end only by its time limit, so it is kept to 300 ms.
  EXPECT_EQ(printer.Query("^PI0", 1, 300), "");
  EXPECT_EQ(printer.Query("^PI1", 10), "VL-4200T\r\n") << "the fault names one command only";
  VirtualPrinterLog log = printer.ReadLog();
  // A withheld reply is still recorded among the replies, marked with its fault. What it lacks is
  // an entry in sent.
  ASSERT_EQ(log.replies.size(), 2u);
  EXPECT_EQ(log.replies[0]["fault"], "no-reply");
  EXPECT_EQ(log.sent.count(1), 0u);
}

TEST(ReplyFaultTest, ShortReplyKeepsItsFirstBytes) {
  VirtualPrinter printer(Quick({}, {"--fault", "short@^PI5:bytes=2"}));
  ASSERT_TRUE(printer.Start());
  // Four bytes are asked for although two are due, so a reply that was not cut would show up as a
  // longer string.
  EXPECT_EQ(printer.Query("^PI5,2\r\n", 4, 300), "24") << "a prefix names every ^PI5 query";
}

TEST(ReplyFaultTest, ShortReplyOfTheMeasurementByDefaultHalf) {
  VirtualPrinter printer(Quick({}, {"--fault", "short@^MXd"}));
  ASSERT_TRUE(printer.Start());
  // The whole measurement reply has 64 bytes. With no bytes= in the fault, half of them, 32, are
  // sent.
  EXPECT_EQ(printer.Query("^MXd,1200,G\r", 64, 300).size(), 32u);
}

TEST(ReplyFaultTest, SplitReplyComesInTwoPiecesWithAGap) {
  VirtualPrinter printer(Quick({}, {"--fault", "split@^PI0:bytes=2:gap-ms=120"}));
  ASSERT_TRUE(printer.Start());
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, "^PI0"));
  // One read, as the program makes it, sees the first piece only.
  EXPECT_EQ(ReadFor(fd, 2, 3000), "VL");
  EXPECT_EQ(ReadFor(fd, 7, 3000), "-4200\r\n");
  close(fd);
  // The client can have the bytes before the log shows the send, so the log is waited for before
  // its stamps are compared.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return EventsOf(log, "send").size() == 2; }));
  auto sends = EventsOf(printer.ReadLog(), "send");
  // Each send is stamped just after it is written, and the gap runs from the
  // first write; allow for the stamping itself.
  EXPECT_GE(sends[1]["us"].get<long long>() - sends[0]["us"].get<long long>(), 120000 - STAMP_SLACK_US);
}

TEST(ReplyFaultTest, DelayedReply) {
  VirtualPrinter printer(Quick({}, {"--fault", "delay@^SA:ms=150"}));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Query("^SA\r\n", 6), "+000\r\n");
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !EventsOf(log, "send").empty(); }));
  VirtualPrinterLog log = printer.ReadLog();
  auto sends = EventsOf(log, "send");
  ASSERT_EQ(sends.size(), 1u);
  // The delay is measured from the stamp of the command to that of the send: 150 ms are 150000
  // microseconds.
  EXPECT_GE(sends[0]["us"].get<long long>() - CommandTime(log, "^SA"), 150000);
}

TEST(ReplyFaultTest, CloseAfterPartOfTheReply) {
  VirtualPrinter printer(Quick({}, {"--fault", "close@>RFI,3:bytes=1"}));
  ASSERT_TRUE(printer.Start());
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, ">RFI,3\r"));
  // Five bytes are asked for, but the connection ends after the first, which ends the read early.
  EXPECT_EQ(ReadFor(fd, 5, 3000), "6");
  char c;
  // A read of 0 bytes is an orderly end of the connection. A reset would give -1 instead.
  EXPECT_EQ(read(fd, &c, 1), 0) << "the printer closed the connection";
  close(fd);
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !EventsOf(log, "close").empty(); }));
  auto closes = EventsOf(printer.ReadLog(), "close");
  EXPECT_EQ(closes[0]["by"], "printer");
}

TEST(ReplyFaultTest, TimesLimitsTheFaultAndTheDumpShowsWhatIsLeft) {
  // With no @command the fault applies to whatever comes next: ^PI0 uses up the first of its two
  // times and ^cu the second. The third query is answered, and the spent fault is gone from the
  // dump.
  VirtualPrinter printer(Quick({}, {"--fault", "no-reply:times=2"}));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Query("^PI0", 1, 300), "");
  nlohmann::json mid = printer.Snapshot();
  ASSERT_TRUE(mid.is_object());
  EXPECT_EQ(mid["faults"]["replies"][0]["times"], 1);
  EXPECT_EQ(printer.Query("^cu\r", 1, 300), "");
  // The expected reply is one zero byte, which needs the s suffix: a plain "\0" would compare as
  // an empty string and could not tell an answer from silence.
  EXPECT_EQ(printer.Query("^cu\r", 1), "\0"s);
  EXPECT_TRUE(printer.Stop()["faults"]["replies"].empty());
}

TEST(ReplyFaultTest, FaultsFromTheStateFile) {
  // The additional pair of braces around the fault makes "replies" an array with one object in it.
  nlohmann::json state = {
      {"faults", {{"replies", {{{"kind", "split"}, {"command", "^MBX"}, {"bytes", 1}, {"gapMs", 60}}}}}}};
  VirtualPrinter printer(Quick(state));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Query("^MBX0\r", 4), "A1\r\n");
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return EventsOf(log, "send").size() == 2; }));
  auto sends = EventsOf(printer.ReadLog(), "send");
  ASSERT_EQ(sends.size(), 2u);
  // The reply is "A1" with CR LF. With bytes set to 1, "A" goes first and the other three bytes
  // follow after the 60 ms gap.
  EXPECT_EQ(sends[0]["hex"], Hex("A"));
  EXPECT_GE(sends[1]["us"].get<long long>() - sends[0]["us"].get<long long>(), 60000 - STAMP_SLACK_US);
}

TEST(ConnectionFaultTest, RefusedConnections) {
  VirtualPrinter printer(Quick({}, {"--refuse-connections"}));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Connect(), -1);
}

TEST(ConnectionFaultTest, RefusedForAWhileThenAccepted) {
  VirtualPrinter printer(Quick({}, {"--refuse-connections=200"}));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Connect(), -1);
  // Waiting for the event, and not for a fixed time, keeps the query from coming before the port
  // is open.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return HasEvent(log, "listening"); }));
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n");
}

TEST(ConnectionFaultTest, ResetConnections) {
  VirtualPrinter printer(Quick({}, {"--reset-connections", "1"}));
  ASSERT_TRUE(printer.Start());
  // The fault covers one connection: this one is reset without a reply, and the next is served.
  EXPECT_EQ(printer.Query("^PI0", 9, 500), "");
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n");
  EXPECT_TRUE(HasEvent(printer.ReadLog(), "reset"));
}

TEST(ConnectionFaultTest, CloseAfterBytesStopsReadingThere) {
  VirtualPrinter printer(Quick({}, {"--close-after-bytes", "6"}));
  ASSERT_TRUE(printer.Start());
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, "^PI0^PI1"));
  EXPECT_EQ(ReadFor(fd, 64, 3000), "VL-4200\r\n");  // ends early: the connection closes
  close(fd);
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return HasEvent(log, "close"); }));
  VirtualPrinterLog log = printer.ReadLog();
  // Six of the eight bytes are read: the whole of ^PI0 and two bytes of ^PI1. The second command
  // never becomes complete, so one key is logged.
  EXPECT_EQ(log.received[1], "^PI0^P");
  EXPECT_EQ(log.CommandKeys(), std::vector<std::string>{"^PI0"});
}

TEST(ConnectionFaultTest, SlowReadingTakesSmallPiecesAtIntervals) {
  VirtualPrinter printer(Quick({}, {"--slow-read", "4:20"}));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Query("^PI5,0\r\n", 5), "832\r\n");
  auto recvs = EventsOf(printer.ReadLog(), "recv");
  // The query has eight bytes, so pieces of four make two reads. The check on their distance
  // allows 1 ms less than the 20 ms asked for.
  ASSERT_EQ(recvs.size(), 2u);
  EXPECT_EQ(recvs[0]["hex"], Hex("^PI5"));
  EXPECT_EQ(recvs[1]["hex"], Hex(",0\r\n"));
  EXPECT_GE(recvs[1]["us"].get<long long>() - recvs[0]["us"].get<long long>(), 19000);
}

}  // namespace
}  // namespace tagwright::test
