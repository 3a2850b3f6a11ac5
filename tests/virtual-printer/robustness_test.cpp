// Input meant to wear the printer down: it keeps answering, stays within
// its memory limits, and stops on SIGTERM.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

#include "vp_test_util.h"

namespace tagwright::test {
namespace {

std::string Repeat(const std::string& s, std::size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

TEST(RobustnessTest, LeftoversOfManyConnectionsClosedInsideACommandStayBounded) {
  VirtualPrinter printer(Quick({}, {"--stale-ms", "100000"}));
  ASSERT_TRUE(printer.Start());
  // Whole kilobytes that end inside a command are kept for the next
  // connection; 40 of them close before the printer reads on. Each is a
  // quoted text that grows too long, so that what follows is read as
  // thousands of two-byte bits of junk.
  const std::string start = "T0,0,0,1,1,0,0,N,N,'";
  const std::string piece = start + Repeat("^P", (65536 - start.size()) / 2);
  ASSERT_EQ(piece.size(), 65536u);
  std::vector<int> fds;
  for (int i = 0; i < 40; ++i) {
    int fd = printer.Connect();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(tagwright::test::WriteAll(fd, piece));
    fds.push_back(fd);
  }
  // Every piece read, still unfinished; then they all end at once.
  ASSERT_TRUE(printer.WaitForLog(
      [&](const VirtualPrinterLog& log) { return log.ReceivedOverTcp().size() == 40 * piece.size(); }, 20000));
  for (int fd : fds) ::close(fd);
  EXPECT_EQ(printer.Query("^PI0", 9, 20000), "VL-4200\r\n");
  // What is carried on stays within its bound; the older bytes are dropped,
  // and the log says so.
  VirtualPrinterLog log = printer.ReadLog();
  std::size_t most = 0;
  for (const auto& e : log.Events("carry")) most = std::max(most, e["hex"].get<std::string>().size() / 2);
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, 256u * 1024);
  bool dropped = false;
  for (const auto& e : log.unparsed)
    dropped = dropped || e["reason"].get<std::string>().find("dropped") != std::string::npos;
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(printer.Stop(20000).is_object());
  EXPECT_EQ(printer.ExitStatus(), 0);
}

TEST(RobustnessTest, ASenderThatNeverStopsDoesNotStarveTheOthers) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  int busy = printer.Connect();
  ASSERT_GE(busy, 0);
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    const std::string junk = Repeat("^P", 8192);
    while (!stop) ::send(busy, junk.data(), junk.size(), MSG_NOSIGNAL);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string reply = printer.Query("^PI0", 9, 10000);
  stop = true;
  ::shutdown(busy, SHUT_RDWR);
  sender.join();
  ::close(busy);
  EXPECT_EQ(reply, "VL-4200\r\n");
}

// A long idle time: a busy machine may pause the sender in the middle of a
// command for longer than the tests' usual 30 ms.
const std::vector<std::string> PATIENT = {"--idle-ms", "5000"};

TEST(RobustnessTest, ALabelWithoutAPrintCommandKeepsAtMostItsLimit) {
  VirtualPrinter printer(Quick({}, PATIENT));
  ASSERT_TRUE(printer.Start());
  // The query after the print command answers once every command before it
  // on the connection has been handled, and the log holds them by then: the
  // log is read once, however slowly a loaded machine runs the printer.
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(tagwright::test::WriteAll(fd, Repeat("T0,0,0,1,1,0,0,N,N,'a'\r", 5000) + "P1\r^PI0"));
  const std::string reply = tagwright::test::ReadFor(fd, 9, 60000);
  ::close(fd);
  ASSERT_EQ(reply, "VL-4200\r\n");
  VirtualPrinterLog log = printer.ReadLog();
  ASSERT_EQ(log.labels.size(), 1u);
  EXPECT_EQ(log.labels[0]["commands"].size(), 4096u);
  EXPECT_EQ(log.labels[0]["refused"], 5000 - 4096);
  bool noted = false;
  for (const auto& e : log.Events("note")) noted = noted || e["text"].get<std::string>().find("label full") == 0;
  EXPECT_TRUE(noted);
}

TEST(RobustnessTest, TheImageStoreHasALimit) {
  VirtualPrinter printer(Quick({}, PATIENT));
  ASSERT_TRUE(printer.Start());
  std::string many;
  for (int i = 0; i <= 512; ++i) many += "IS0,'n" + std::to_string(i) + "'";
  ASSERT_TRUE(printer.Send(many));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.Events("image-refused").empty(); }));
  EXPECT_EQ(printer.Stop()["images"].size(), 512u);
}

TEST(RobustnessTest, CountersAtTheirMaximumStayThereAndTheDumpLoadsAgain) {
  const int MAX = INT_MAX;
  nlohmann::json preset = {
      {"labelsPrinted", MAX},
      {"sensing", {{"measurements", MAX}, {"saves", MAX}, {"cancels", MAX}}},
      {"manualCalibration", {{"executions", MAX}, {"cancels", MAX}}},
      {"status", {{"queries", MAX}}},
      {"rfid", {{"validCount", MAX}, {"voidCount", MAX}, {"calibrations", MAX}, {"printedReads", MAX}}}};
  VirtualPrinter printer(Quick(preset));
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  ASSERT_EQ(printer.Query("^MXd,8,G\r", 64).size(), 64u);
  ASSERT_EQ(printer.Query("^cu\r", 1).size(), 1u);
  for (const char* w : {"P1\r", "^MXs,1,4\r", "^MXc\r", "^MA8,16,1\r", "^MAC\r", ">RFW,H,0,1,'01'\r",
                        ">RFW,H,0,1,'0'\r", ">RFCP\r", ">RFR,H,0,1,P\r"})
    ASSERT_TRUE(printer.Send(w));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return log.commands.size() == 11; }));
  nlohmann::json dump = printer.Stop();
  for (const char* p : {"/labelsPrinted", "/sensing/measurements", "/sensing/saves", "/sensing/cancels",
                        "/manualCalibration/executions", "/manualCalibration/cancels", "/status/queries",
                        "/rfid/validCount", "/rfid/voidCount", "/rfid/calibrations", "/rfid/printedReads"})
    EXPECT_EQ(dump[nlohmann::json::json_pointer(p)], MAX) << p;
  VirtualPrinter again(Quick(dump));
  EXPECT_TRUE(again.Start(&error)) << error;
}

TEST(RobustnessTest, ExtremeFieldsSaturateAndTheDumpLoadsAgain) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(
      printer.Send(">RFS,5,-9999999999,9999999999,-9999999999\r^MXs,-9999999999,9999999999\r"
                   "^MBU0,-9999999999\rSW9999999999\r\n"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return log.commands.size() == 4; }));
  nlohmann::json dump = printer.Stop();
  EXPECT_EQ(dump["rfid"]["retries"], INT_MIN);
  EXPECT_EQ(dump["sensing"]["gapCount"], INT_MAX);
  VirtualPrinter again(Quick(dump));
  std::string error;
  EXPECT_TRUE(again.Start(&error)) << error;
}

TEST(RobustnessTest, AConnectionThatNeverSendsIsClosedAfterTheIdleLimit) {
  VirtualPrinter printer(Quick({}, {"--drop-idle-ms", "100"}));
  ASSERT_TRUE(printer.Start());
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(tagwright::test::ReadFor(fd, 1, 3000), "") << "closed by the printer";
  ::close(fd);
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) {
    for (const auto& e : log.Events("close"))
      if (e["by"] == "idle") return true;
    return false;
  }));
  // A connection that is in use is not dropped while it is busy.
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n");
}

TEST(RobustnessTest, RepliesToAReaderThatNeverReadsAreDroppedAndOthersAreServed) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  // 64 bytes a reply, never read: the printer's queue fills and it drops.
  std::string queries = Repeat("^MXd,1200,G\r", 100000);
  std::thread writer([&] { tagwright::test::WriteAll(fd, queries); });
  ASSERT_TRUE(printer.WaitForLog(
      [](const VirtualPrinterLog& log) {
        for (const auto& r : log.replies)
          if (r.value("dropped", false)) return true;
        return false;
      },
      20000));
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n");
  ::shutdown(fd, SHUT_RDWR);
  writer.join();
  ::close(fd);
}

}  // namespace
}  // namespace tagwright::test
