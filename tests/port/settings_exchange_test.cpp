// The exchange conventions over a real PrinterPort on fake devices and a
// fake clock: one write, the pause, exactly one read, the capacity.
#include "port/settings_exchange.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "doubles/fake_platform.h"
#include "port/memory_bank.h"
#include "port/strict_query.h"

namespace tagwright {
namespace {

using namespace std::string_literals;
using test::DeviceEvent;
using test::DeviceScript;
using test::FakePrinter;

// Checks how settings queries and memory bank commands use a connected port, going by what the
// fake devices log. A test queues its replies in the script first, since the read inside a call
// finds only what is already waiting. It then makes the call and looks at the logged writes and
// reads. A pause is the difference on the fake clock between the last write and the read after it.
// The serial fixtures work on a DeviceScript and the Ethernet one on a TcpScript; the strict query
// tests also record failure notices and clock sleeps.
std::vector<DeviceEvent> Reads(const DeviceScript& s) {
  std::vector<DeviceEvent> out;
  for (const DeviceEvent& e : s.events)
    if (e.kind == DeviceEvent::Read) out.push_back(e);
  return out;
}

// Searches from the back, so that of several writes the newest is the one a pause is measured
// from. The reference points into the script's event list and holds only until that list grows or
// is cleared. With no write at all it throws, which fails the test.
const DeviceEvent& LastWrite(const DeviceScript& s) {
  for (auto it = s.events.rbegin(); it != s.events.rend(); ++it)
    if (it->kind == DeviceEvent::Write) return *it;
  throw std::runtime_error("no write");
}

class SerialExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    script = printer.ConnectSerial();
    // Whatever connecting logged is dropped here, so that the tests can count their own writes and
    // reads exactly.
    script->events.clear();
  }
  FakePrinter printer;
  std::shared_ptr<DeviceScript> script;
  PrinterPort& port() { return *printer.port; }
};

TEST_F(SerialExchange, QueryWritesPausesAndReadsOnceWithinCapacity) {
  script->replies.push_back("203\r\n");
  const QueryReply reply = Query(port(), "^PI5,0\r\n", 10, 32);
  EXPECT_EQ(reply.count, 5);
  // One byte more than the capacity, 32 + 1, which leaves room for a zero after even a full reply.
  EXPECT_EQ(reply.buffer.size(), 33u);
  EXPECT_EQ(SettingsExchange::ReplyText(reply), "203");
  EXPECT_EQ(reply.AsReceived(), "203\r\n");
  EXPECT_EQ(script->Written(), "^PI5,0\r\n");
  const auto reads = Reads(*script);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].maximum, 32);
  EXPECT_EQ(reads[0].timeMs - LastWrite(*script).timeMs, 10);  // the pause, and only it
}

TEST_F(SerialExchange, ReplyFillingTheCapacityStopsThere) {
  const std::string full(32, 'A');
  script->replies.push_back(full + "BEYOND");
  const QueryReply reply = Query(port(), "^PI0", 10, 32);
  // 38 bytes are waiting but the read asks for at most 32, so six are left over.
  EXPECT_EQ(reply.count, 32);
  EXPECT_EQ(SettingsExchange::ReplyText(reply), full);
  EXPECT_EQ(reply.AsReceived(), full);
  // What did not fit stays with the connection for the next read.
  const QueryReply next = Query(port(), "^PI1", 10, 32);
  EXPECT_EQ(SettingsExchange::ReplyText(next), "BEYOND");
}

// Each queued entry is what one read brings. Query does not read on for the rest, so the second
// call gets the tail of the first reply although it sent another command: replies are not matched
// to commands.
TEST_F(SerialExchange, SplitReplyIsSeenAsItsFirstPiece) {
  script->replies.push_back("MODEL");
  script->replies.push_back("-X\r\n");
  EXPECT_EQ(SettingsExchange::ReplyText(Query(port(), "^PI0", 10, 32)), "MODEL");
  EXPECT_EQ(Reads(*script).size(), 1u);
  EXPECT_EQ(SettingsExchange::ReplyText(Query(port(), "^PI1", 10, 32)), "-X");
}

TEST_F(SerialExchange, NoReplyIsAFailureWithAnEmptyText) {
  const QueryReply reply = Query(port(), "^PI4,0", 10, 32);
  EXPECT_FALSE(reply.Ok());
  EXPECT_EQ(reply.count, 0);
  EXPECT_EQ(SettingsExchange::ReplyText(reply), "");
  EXPECT_EQ(reply.Bytes(), "");
}

TEST_F(SerialExchange, CommandWithZeroBytesIsWrittenWhole) {
  ASSERT_EQ(MemoryBankWrite(port(), 1, 0x00, false), 1);
  const auto writes = script->Writes();
  ASSERT_EQ(writes.size(), 2u);
  // The s suffix keeps the zero in the expected string, 7 bytes in all; as a plain C string it
  // would end after the comma. With the line end flag off the set command has no CR, while the
  // apply command still ends in one.
  EXPECT_EQ(writes[0], "^MBS1,\0"s);
  EXPECT_EQ(writes[1], "^MBA\x01\r"s);
}

// The text is cut at the first zero before line ends are trimmed; trimming first would stop at a
// closing zero and remove nothing. Only CR and LF at the end go: the CR inside "a\rb" and the
// spaces of " x " stay.
TEST(ReplyText, TrimsEveryTrailingLineEndAndStopsAtZero) {
  struct Case {
    std::string buffer, text;
  } cases[] = {
      {"\r\n\0"s, ""},         {"abc\r\n\r\r\n\0"s, "abc"}, {"abc\n\r\0"s, "abc"},
      {"a\rb\r\n\0"s, "a\rb"}, {"ab\0cd\r\n"s, "ab"},       {"\0\r\n"s, ""},
      {" x \0"s, " x "},       {"\n\n\n\0"s, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsExchange::ReplyText(c.buffer), c.text) << c.text;
}

struct ChannelCase {
  PortKind kind;
  char digit;
  std::string command;
};
class ReplyChannelByKind : public ::testing::TestWithParam<ChannelCase> {};
// The read command ends in the reply channel's digit, so each case checks both. Parallel and
// Ethernet share '2'.
TEST_P(ReplyChannelByKind, DigitAndReadCommand) {
  EXPECT_EQ(ReplyChannel(GetParam().kind), GetParam().digit);
  EXPECT_EQ(MemoryBankReadCommand(4, GetParam().kind), GetParam().command);
}
INSTANTIATE_TEST_SUITE_P(Kinds, ReplyChannelByKind,
                         ::testing::Values(ChannelCase{PortKind::Serial, '1', "^MBR4,1"},
                                           ChannelCase{PortKind::Parallel, '2', "^MBR4,2"},
                                           ChannelCase{PortKind::Usb, '3', "^MBR4,3"},
                                           ChannelCase{PortKind::Ethernet, '2', "^MBR4,2"}));

TEST(MemoryBankCommands, SetAndApplyBytes) {
  EXPECT_EQ(MemoryBankSetCommand(3, 0x40, true), "^MBS3,\x40\r"s);
  EXPECT_EQ(MemoryBankSetCommand(3, 0x40, false), "^MBS3,\x40"s);
  EXPECT_EQ(MemoryBankSetCommand(2, 0x0D, false), "^MBS2,\r"s);  // a raw CR value, no line end
  // Six characters and the value as one raw byte make 7; written as decimal digits, 255 would make
  // it 9.
  EXPECT_EQ(MemoryBankSetCommand(1, 0xFF, false).size(), 7u);
  // The bank goes as a raw byte here, 0x03, whereas the set command names it with the digit '3'.
  EXPECT_EQ(MemoryBankApplyCommand(3), "^MBA\x03\r"s);
  EXPECT_EQ(MemoryBankApplyCommand(4), "^MBA\x04\r"s);
}

TEST_F(SerialExchange, MemoryBankReadTakesOneRawByte) {
  script->replies.push_back("\x47\r\n");
  const BankByte b = MemoryBankRead(port(), 3, 10);
  EXPECT_TRUE(b.Ok());
  EXPECT_EQ(b.value, 0x47);
  EXPECT_EQ(script->Written(), "^MBR3,1");
  const auto reads = Reads(*script);
  ASSERT_EQ(reads.size(), 1u);
  // Asking for a single byte leaves the CR LF behind it unread.
  EXPECT_EQ(reads[0].maximum, 1);
  EXPECT_EQ(reads[0].timeMs - LastWrite(*script).timeMs, 10);
}

TEST_F(SerialExchange, MemoryBankReadPauseIsTheCallers) {
  script->replies.push_back("\x05"s);
  MemoryBankRead(port(), 1, 50);
  const auto reads = Reads(*script);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].timeMs - LastWrite(*script).timeMs, 50);
}

// Success depends on a byte having come, not on its value, so a zero must not be taken for
// silence. Without the s suffix the queued reply would be an empty string.
TEST_F(SerialExchange, MemoryBankReadOfAZeroByteSucceeds) {
  script->replies.push_back("\0"s);
  const BankByte b = MemoryBankRead(port(), 4, 10);
  EXPECT_TRUE(b.Ok());
  EXPECT_EQ(b.value, 0x00);
  EXPECT_FALSE(MemoryBankRead(port(), 4, 10).Ok());  // nothing more came
}

TEST_F(SerialExchange, MemoryBankWriteWithLineEndSendsBothCommands) {
  ASSERT_EQ(MemoryBankWrite(port(), 3, 0x40, true), 1);
  const auto writes = script->Writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], "^MBS3,\x40\r"s);
  EXPECT_EQ(writes[1], "^MBA\x03\r"s);
  EXPECT_TRUE(Reads(*script).empty());
}

class EthernetExchange : public ::testing::Test {
 protected:
  void SetUp() override { printer.ConnectEthernet(); }
  FakePrinter printer;
  test::TcpScript& tcp() { return printer.tcp.script; }
};

TEST_F(EthernetExchange, MemoryBankQueryCarriesChannelTwo) {
  tcp().replies.push_back("\x20"s);
  const BankByte b = MemoryBankRead(*printer.port, 4, 10);
  EXPECT_TRUE(b.Ok());
  EXPECT_EQ(b.value, 0x20);
  EXPECT_EQ(tcp().connections.back().sends.back().second, "^MBR4,2");
}

TEST_F(EthernetExchange, MemoryBankWriteIsJudgedByTheApplyWrite) {
  // The set command goes out; the connection for the apply command fails.
  tcp().sendResults = {7, -1};
  // With 0x35 the set command is "^MBS2,5", 7 bytes, so the first send is complete and the failed
  // apply command alone gives the 0.
  EXPECT_EQ(MemoryBankWrite(*printer.port, 2, 0x35, false), 0);
  // Now the set command fails and the 6 bytes of the apply command go out. A result of 1 therefore
  // says nothing about whether the set command was sent.
  tcp().sendResults = {-1, 6};
  EXPECT_EQ(MemoryBankWrite(*printer.port, 2, 0x35, false), 1);
}

TEST_F(EthernetExchange, LargeCapacityStillReadsAtMostThirtyTwo) {
  tcp().replies.push_back(std::string(40, 'z'));
  const QueryReply reply = Query(*printer.port, "^MXd,400,0\r", 10, 64);
  // Of 40 waiting bytes 32 come, and Query does not read again to fill its 64. A count below the
  // capacity is thus no proof of a complete reply.
  EXPECT_EQ(reply.count, 32);
  EXPECT_EQ(SettingsExchange::ReplyText(reply), std::string(32, 'z'));
}

class StrictQueryTest : public SerialExchange {
 protected:
  std::vector<std::string> notices;
  FailureNotice notify = [this](const std::string& t) { notices.push_back(t); };
  std::vector<int>& clockSleeps() { return printer.clock.sleeps; }
};

TEST_F(StrictQueryTest, ExactLengthPassesWithOneRead) {
  script->replies.push_back("AB\r\n");
  const StrictReply r = StrictQuery(port(), "^ee\r", 30, 4, "Status failed", notify);
  EXPECT_TRUE(r.passed);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.buffer, "AB\r\n\0"s);
  EXPECT_TRUE(notices.empty());
  const auto reads = Reads(*script);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].timeMs - LastWrite(*script).timeMs, 30);
}

TEST_F(StrictQueryTest, WrongLengthNotifiesAndReadsOnceMore) {
  script->replies.push_back("A");
  script->replies.push_back("CD\r\n");
  const StrictReply r = StrictQuery(port(), "^ee\r", 30, 4, "Status failed", notify);
  // The second read does bring the four expected bytes, yet the reply stays failed: it refills the
  // buffer but does not change the verdict.
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(notices, std::vector<std::string>{"Status failed"});
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.secondCount, 4);
  EXPECT_EQ(r.buffer, "CD\r\n\0"s);
  EXPECT_EQ(Reads(*script).size(), 2u);
  EXPECT_EQ(script->Writes().size(), 1u);  // the command is not repeated
}

TEST_F(StrictQueryTest, ExtraCheckFailureAlsoRereadsIntoTheSameBuffer) {
  script->replies.push_back("ABCD");
  script->replies.push_back("X");
  // The length is right, 4 of 4, so only this check can fail the reply: it wants CR LF at indexes
  // 2 and 3 and finds C and D.
  auto crLfAtEnd = [](const std::string& b, long) { return b[2] == '\r' && b[3] == '\n'; };
  const StrictReply r = StrictQuery(port(), "^ee\r", 30, 4, "bad", notify, crLfAtEnd);
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(notices.size(), 1u);
  // The re-read overwrites the start of the buffer; the rest of the first
  // reply stays. Each read's own bytes are kept apart as well.
  EXPECT_EQ(r.buffer, "XBCD\0"s);
  EXPECT_EQ(r.firstBytes, "ABCD");
  EXPECT_EQ(r.secondBytes, "X");
  EXPECT_TRUE(r.reread);
}

TEST_F(StrictQueryTest, SilentRereadKeepsWhatTheFirstReadBrought) {
  script->replies.push_back("AB");
  const StrictReply r = StrictQuery(port(), "^ee\r", 30, 4, "bad", notify);
  EXPECT_FALSE(r.passed);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.secondCount, 0);
  EXPECT_EQ(r.buffer, "AB\0\0\0"s);
  EXPECT_EQ(r.secondBytes, "");
  // The second read asks for all 4 bytes again, not just for the 2 that were missing.
  for (const DeviceEvent& e : Reads(*script)) EXPECT_EQ(e.maximum, 4);
}

TEST_F(StrictQueryTest, PauseLongerThanOneClockSleepIsSleptInFull) {
  script->replies.push_back("ABCD");
  clockSleeps().clear();
  // This is 6442450946 ms, more than an int holds, while the recorded sleeps are ints, so at least
  // four are needed. The sum below is kept in 64 bits for the same reason.
  const int64_t pause = int64_t{3} * std::numeric_limits<int>::max() + 5;
  StrictQuery(port(), "^ee\r", pause, 4, "bad", notify);
  int64_t slept = 0;
  for (int ms : clockSleeps()) slept += ms;
  EXPECT_EQ(slept, pause);
}

TEST_F(StrictQueryTest, NegativePauseIsNone) {
  script->replies.push_back("ABCD");
  clockSleeps().clear();
  StrictQuery(port(), "^ee\r", -40, 4, "bad", notify);
  // A negative pause must not reach the clock at all, not even as a sleep of 0.
  EXPECT_TRUE(clockSleeps().empty());
}

}  // namespace
}  // namespace tagwright
