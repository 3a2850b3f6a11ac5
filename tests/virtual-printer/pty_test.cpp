// The serial side: the printer on a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_folder.h"
#include "vp_test_util.h"

namespace tagwright::test {
namespace {

class PtyTest : public ::testing::Test {
 protected:
  // Each test calls this itself, because the options differ. It starts the printer and opens the
  // terminal in raw mode, so that there is no echo, line buffering or CR and LF translation, and
  // control bytes such as 0x03 pass as data.
  void Open(VirtualPrinterOptions options = Quick()) {
    options.pty = true;
    printer_ = std::make_unique<VirtualPrinter>(std::move(options));
    std::string error;
    ASSERT_TRUE(printer_->Start(&error)) << error;
    ASSERT_FALSE(printer_->PtyPath().empty());
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    fd_ = ::open(printer_->PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd_, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(fd_, TCSANOW, &t), 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Ask(const std::string& bytes, std::size_t expected, int waitMs = 3000) {
    EXPECT_TRUE(WriteAll(fd_, bytes));
    return ReadFor(fd_, expected, waitMs);
  }

  std::unique_ptr<VirtualPrinter> printer_;
  // Stays -1 when Open fails early, which tells TearDown that there is nothing to close.
  int fd_ = -1;
};

TEST_F(PtyTest, AnswersQueriesWithTheSerialChannel) {
  Open(Quick({{"banks", {1, 2, 3, 0x80}}}));
  EXPECT_EQ(Ask("^PI0", 9), "VL-4200\r\n");
  EXPECT_EQ(Ask("^MBR4,1", 1), "\x80");
  EXPECT_EQ(Ask("^MBR4,2", 1, 300), "") << "channel 2 is the network's";
  EXPECT_EQ(Ask("^ee\r", 4), "00\r\n");
  VirtualPrinterLog log = printer_->ReadLog();
  // The pty is connection 0 in the log; network connections count from 1. The unanswered query for
  // channel 2 is recorded like the others.
  EXPECT_EQ(log.received[0], "^PI0^MBR4,1^MBR4,2^ee\r");
}

TEST_F(PtyTest, SetsSplitAcrossWritesAndZeroAndFfBytesPass) {
  Open();
  ASSERT_TRUE(WriteAll(fd_, "^MBS3,"));
  ASSERT_TRUE(WriteAll(fd_, "\xFF"));
  ASSERT_TRUE(WriteAll(fd_, "^MBA\x03\r"));
  EXPECT_EQ(Ask("^MBR3,1", 1), "\xFF");
  EXPECT_EQ(Ask("^MBS2,\0^MBA\x02\r^MBR2,1"s, 1), "\0"s);
  // The size of 3 covers 0x00, 0xFF and the CR, so the CR is image data here and not a line end.
  ASSERT_TRUE(WriteAll(fd_, "IS3,'z'\0\xFF\r"s));
  nlohmann::json dump = printer_->Stop();
  ASSERT_EQ(dump["images"].size(), 1u);
  EXPECT_EQ(dump["images"][0]["data"], "00FF0D");
}

TEST_F(PtyTest, LastLineWithoutLineEndPrintsOnceTheLineGoesQuiet) {
  Open();
  const std::string bytes = "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\nP1";
  ASSERT_TRUE(WriteAll(fd_, bytes));
  ASSERT_TRUE(printer_->WaitForLog([](const VirtualPrinterLog& log) { return !log.labels.empty(); }, 30000));
  VirtualPrinterLog log = printer_->ReadLog();
  ASSERT_EQ(log.labels.size(), 1u);
  EXPECT_EQ(log.labels[0]["conn"], 0);
  EXPECT_EQ(log.CommandKeys(), (std::vector<std::string>{"T", "P"}));
  // Completed by the quiet time, not by a next byte: nothing came after the
  // "1", and the label follows the read that brought it by the printer's
  // idle time (30 ms) at least, on the printer's own clock, however long the
  // machine took to run it.
  EXPECT_EQ(log.received[0], bytes);
  long long lastRead = -1;
  for (const auto& e : log.Events("recv"))
    if (e["conn"] == 0) lastRead = e["us"];
  ASSERT_GE(lastRead, 0);
  EXPECT_GE(log.labels[0]["us"].get<long long>() - lastRead, 30000);
}

TEST_F(PtyTest, FaultsApplyToThePtyToo) {
  Open(Quick({}, {"--fault", "short@^PI2:bytes=1"}));
  EXPECT_EQ(Ask("^PI2", 6, 300), "1");
}

// A pty has no modem lines: the program's serial layer takes CTS and DSR
// from its modem-status double when it talks to this printer.
TEST_F(PtyTest, HasNoModemLines) {
  Open();
  int lines = 0;
  // Cleared so that the value checked below comes from this ioctl.
  errno = 0;
  EXPECT_EQ(ioctl(fd_, TIOCMGET, &lines), -1);
  EXPECT_EQ(errno, ENOTTY);
}

TEST(PtyLinkTest, LinkNamesThePtyAndGoesAwayAtTheEnd) {
  const tagwright::test::TempFolder dir("tagwright-vp-link");
  std::string link = dir.Path("printer");
  VirtualPrinterOptions o = Quick({}, {"--pty-link", link});
  o.pty = true;
  VirtualPrinter printer(o);
  ASSERT_TRUE(printer.Start());
  char target[256] = {0};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), printer.PtyPath());
  printer.Stop();
  struct stat st {};
  EXPECT_NE(lstat(link.c_str(), &st), 0);
}

}  // namespace
}  // namespace tagwright::test
