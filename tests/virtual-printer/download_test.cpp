// File transfers and image stores: what the log keeps of them, a size in
// IS that does not match the data, and the faults that cut a transfer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// The same seed gives the same bytes on every run and platform, since the standard fixes the
// output of mt19937. All 256 values can occur, zero and carriage return among them.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

// 10000 bytes make pieces of 4096, 4096 and 1808, so three connections close. Joined in order,
// their bytes must equal the file.
TEST(FileTransferTest, EveryByteOfEveryPieceIsInTheLog) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  const std::string file = RandomBytes(10000, 7);
  // The program's pieces: 4096 bytes, each on a connection of its own.
  for (std::size_t at = 0; at < file.size(); at += 4096) ASSERT_TRUE(printer.Send(file.substr(at, 4096)));
  // Send can return before the printer has read the data; the third close shows that the log is
  // complete.
  ASSERT_TRUE(printer.WaitForLog([&](const VirtualPrinterLog& log) { return log.Events("close").size() == 3; }));
  VirtualPrinterLog log = printer.ReadLog();
  EXPECT_EQ(Hex(log.ReceivedOverTcp()), Hex(file));
  std::vector<long long> sizes;
  for (const auto& e : log.Events("close")) sizes.push_back(e["bytes"].get<long long>());
  EXPECT_EQ(sizes, (std::vector<long long>{4096, 4096, 1808}));
}

// The size that IS names and the number of data bytes that really follow. sent must be at least 4,
// because the data starts with four fixed bytes and the rest is sent - 4.
struct WrongSizeCase {
  const char* name;
  std::size_t announced;
  std::size_t sent;
  const char* logged;  // a word of the event that shows it
};
void PrintTo(const WrongSizeCase& c, std::ostream* os) { *os << c.name; }

class WrongImageSizeTest : public ::testing::TestWithParam<WrongSizeCase> {};

// Sends the header, the data and a tail of 22 bytes with the next commands, then waits for an
// event that tells of the mismatch.
TEST_P(WrongImageSizeTest, IsVisibleInTheLog) {
  const WrongSizeCase& c = GetParam();
  VirtualPrinter printer(Quick({}, {"--image-ms", "200"}));
  ASSERT_TRUE(printer.Start());
  std::string data = "\x0A\x05\x01\x01" + RandomBytes(c.sent - 4, 3);
  std::string tail = "\r\rIR100,100,'logo'\rP1\r";
  ASSERT_TRUE(printer.Send("IS" + std::to_string(c.announced) + ",'logo'"));
  ASSERT_TRUE(printer.Send(data));
  ASSERT_TRUE(printer.Send(tail));
  // The words are searched in the whole text of each event, so it does not matter which kind of
  // event or which field carries them.
  ASSERT_TRUE(printer.WaitForLog([&](const VirtualPrinterLog& log) {
    for (const auto& e : log.events)
      if (e.dump().find(c.logged) != std::string::npos) return true;
    return false;
  })) << c.logged;
}

// With 120 announced and 100 sent, the image swallows 20 bytes of the tail and leaves only "1" and
// a carriage return. With 200, data and tail give just 122 bytes, so the image ends only when its
// 200 ms are over. With 80, the last 20 data bytes are left to be read as commands.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WrongImageSizeTest,
    ::testing::Values(WrongSizeCase{"Larger", 120, 100, "the size in IS is probably larger than the image"},
                      WrongSizeCase{"LargerAndNeverEnds", 200, 100, "the size in IS is probably larger than the image"},
                      WrongSizeCase{"Smaller", 80, 100, "the size in IS is probably smaller than the image"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageDeadlineTest, AnUnfinishedImageEndsOnItsOwnTimeAndItsBytesAreLogged) {
  // Each write on a connection of its own after the one before closed: they
  // go on with the image, until its bytes stop for the image time.
  VirtualPrinter printer(Quick({}, {"--image-ms", "300", "--stale-ms", "100000"}));
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("IS67108864,'x'"));
  ASSERT_TRUE(printer.Send("^PI0"));  // swallowed as image data
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(printer.Send("\r"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.Events("image-abandoned").empty(); }));
  nlohmann::json ev = printer.ReadLog().Events("image-abandoned")[0];
  EXPECT_EQ(ev["hex"], Hex("^PI0\r\r\r"));
  EXPECT_EQ(ev["size"], 67108864);
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n") << "commands are commands again";
}

// An IS that announces the largest image and then stops: the printer stays
// deaf to nobody. Other clients are served beside it, and it is given up
// once its bytes stop for the stale time, however much it announced.
TEST(ImageDeadlineTest, AnImageThatStopsIsGivenUpByItsQuietAndOthersAreServed) {
  VirtualPrinter printer(Quick());  // stale time 300 ms, no image time of its own
  ASSERT_TRUE(printer.Start());
  const int announcer = printer.Connect();
  ASSERT_GE(announcer, 0);
  ASSERT_TRUE(tagwright::test::WriteAll(announcer, "IS67108864,'big'ABC"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return log.ReceivedOverTcp().size() == 19; }));
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n") << "another client is answered while the image waits";
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.Events("image-abandoned").empty(); }));
  const nlohmann::json ev = printer.ReadLog().Events("image-abandoned")[0];
  EXPECT_EQ(ev["name"], "big");
  EXPECT_EQ(ev["received"], 3);
  EXPECT_EQ(ev["hex"], Hex("ABC"));
  EXPECT_EQ(ev["reason"], "none of its bytes came for 300 ms");
  // Its connection's bytes are commands again.
  ASSERT_TRUE(tagwright::test::WriteAll(announcer, "^PI0\r\n"));
  EXPECT_EQ(tagwright::test::ReadFor(announcer, 9, 3000), "VL-4200\r\n");
  ::close(announcer);
}

// The connection that announced it closes, and none goes on with it: given
// up after the stale time, though the image time is far longer.
TEST(ImageDeadlineTest, AnImageWhoseConnectionClosesWithNoneGoingOnIsGivenUp) {
  VirtualPrinter printer(Quick({}, {"--image-ms", "600000"}));
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("IS67108864,'gone'\x01\x02"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.Events("image-abandoned").empty(); }));
  const nlohmann::json ev = printer.ReadLog().Events("image-abandoned")[0];
  EXPECT_EQ(ev["received"], 2);
  EXPECT_EQ(ev["reason"], "its connection 1 closed and no other went on with it for 300 ms");
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n");
}

// The header and its four bytes use connections one and two, which completes the image before the
// third is refused.
TEST(TransferFaultTest, ConnectionsAreRefusedFromTheNthOn) {
  VirtualPrinter printer(Quick({}, {"--refuse-from", "3"}));
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("IS4,'a'"));
  ASSERT_TRUE(printer.Send("\x0A\x05\x01\x01"s));
  // Connecting before the fault is in force might still succeed, so the test waits for its event.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return HasEvent(log, "fault"); }));
  // Cleared so that a value left by an earlier call cannot pass for the refusal.
  errno = 0;
  EXPECT_EQ(printer.Connect(), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  EXPECT_EQ(printer.Query("^PI0", 9, 200), "");
  nlohmann::json dump = printer.Stop();
  EXPECT_EQ(dump["faults"]["refuseFrom"], 3);
  EXPECT_EQ(dump["images"][0]["name"], "a") << "what came before the refusal counts";
}

// The same fault set by the preset instead of an option. Start must still succeed, though no
// client can ever connect.
TEST(TransferFaultTest, RefuseFromTheFirstConnection) {
  VirtualPrinter printer(Quick({{"faults", {{"refuseFrom", 1}}}}));
  ASSERT_TRUE(printer.Start());
  EXPECT_EQ(printer.Connect(), -1);
}

// The option means a reset after 4096 bytes on connection 2; the IS header is connection 1.
TEST(TransferFaultTest, ResetInThePauseOfAPieceMakesTheSendersNextWriteFail) {
  // A 5120-byte image piece over the network goes as 4096 bytes, a pause,
  // then 1024 bytes, on one connection.
  VirtualPrinter printer(Quick({}, {"--reset-after-bytes", "4096@2"}));
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("IS10240,'big'"));
  // Send would use a connection for each call; here one socket must stay open across the pause.
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  std::string piece = RandomBytes(5120, 11);
  // Without MSG_NOSIGNAL, a write to a broken connection raises SIGPIPE, which would end the whole
  // test program.
  ASSERT_EQ(::send(fd, piece.data(), 4096, MSG_NOSIGNAL), 4096);
  // A write before the reset could still succeed into the socket buffer, so the second part waits
  // until the log shows the reset.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) {
    for (const auto& e : log.Events("close"))
      if (e["by"] == "reset") return true;
    return false;
  }));
  errno = 0;
  ssize_t n = ::send(fd, piece.data() + 4096, 1024, MSG_NOSIGNAL);
  // Saved at once, because close may change errno.
  int err = errno;
  ::close(fd);
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(err == ECONNRESET || err == EPIPE) << std::strerror(err);
  VirtualPrinterLog log = printer.ReadLog();
  // received is keyed by the connection number, counted from 1: the entry 2 holds just the part
  // before the reset.
  EXPECT_EQ(log.received.at(2).size(), 4096u);
  // Later connections are not reset.
  EXPECT_TRUE(printer.Send(piece));
  // The third connection passes 4096 bytes and still delivers all 5120, so the fault struck
  // connection 2 alone.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& l) { return l.received.count(3) == 1; }));
  EXPECT_EQ(printer.ReadLog().received.at(3).size(), 5120u);
}

}  // namespace
}  // namespace tagwright::test
