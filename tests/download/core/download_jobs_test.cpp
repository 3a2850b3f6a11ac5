// The download windows' jobs without a window: a file transfer and an
// image store with their messages, progress and cancel, the port put back
// on every way out; and the image commands with their empty-name notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "download/core/file_transfer.h"
#include "download/core/image_jobs.h"

namespace tagwright {
namespace {

using test::DeviceEvent;
using test::FakePrinter;

// 5120 is a multiple of 256, so i * 7 alone would make all pieces of 5120 bytes alike. Adding i /
// 5120 shifts each piece by one: byte 0 is 0 and byte 5120 is 1. A piece sent twice or out of
// order therefore shows in a comparison.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 5120);
  return s;
}

class MemoryReader : public PieceReader {
 public:
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(char* buffer, int64_t count) override {
    // Gives at most what is left, and 0 once the bytes are used up. Asked for 5120 at a time,
    // 15460 bytes come as three full pieces and one of 100.
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes_.size() - at_));
    bytes_.copy(buffer, static_cast<size_t>(n), at_);
    at_ += static_cast<size_t>(n);
    return n;
  }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

// The prefix puts the kind of notice into the string, so one comparison of the list checks kind,
// text, order and number.
struct RecordedNotices : DownloadNotices {
  void Information(const std::string& text) override { shown.push_back("i:" + text); }
  void Warning(const std::string& text) override { shown.push_back("w:" + text); }
  std::vector<std::string> shown;
};

// Records the progress and cancels after cancelAfter reports.
struct CancellingWatch : TransferWatch {
  explicit CancellingWatch(int after) : cancelAfter(after) {}
  void Progress(int64_t bytesSent) override { reports.push_back(bytesSent); }
  // Counts reports, not bytes: with cancelAfter 2 the answer turns true at the second report and
  // stays so. A value of 0 would cancel before anything was reported.
  bool CancelRequested() override { return static_cast<int>(reports.size()) >= cancelAfter; }
  int cancelAfter;
  std::vector<int64_t> reports;
};

TEST(FileTransferJob, CompletesFailsOrIsCancelledWithItsMessageAndThePortPutBack) {
  struct Case {
    const char* name;
    // Taken by the device's writes in turn: 5120 accepts a full piece, -1 refuses. An empty list
    // lets the writes succeed.
    std::deque<long> writeResults;  // serial device write results
    int cancelAfter;                // pieces; 0 never
    size_t writes;
    std::string message;
  };
  // Three full pieces and a short one, 15460 bytes, so the last write differs in size from the
  // others.
  const std::string file = Pattern(5120 * 3 + 100);
  for (const Case& c : {Case{"Completed", {}, 0, 4, "i:Binary file download is completed."},
                        Case{"SecondPieceRefused",
                             {5120, -1, -1, -1, -1},
                             0,
                             2,
                             "w:Binary file download failed: 5120 of 15460 bytes were sent."},
                        Case{"CancelledAfterTwoPieces",
                             {},
                             2,
                             2,
                             "w:Binary file download was cancelled: 10240 of 15460 bytes were sent."}}) {
    FakePrinter printer;
    auto script = printer.ConnectSerial();
    script->writeResults = c.writeResults;
    MemoryReader reader(file);
    RecordedNotices notices;
    // The table's 0 means never, but the watch would cancel at once on it. 1000 is far more
    // reports than four pieces can give.
    CancellingWatch watch(c.cancelAfter > 0 ? c.cancelAfter : 1000);
    const TransferOutcome outcome =
        RunFileTransfer(*printer.port, reader, static_cast<int64_t>(file.size()), notices, &watch);
    EXPECT_EQ(outcome.completed, c.writeResults.empty() && c.cancelAfter == 0) << c.name;
    EXPECT_EQ(outcome.cancelled, c.cancelAfter > 0) << c.name;
    EXPECT_EQ(notices.shown, std::vector<std::string>{c.message}) << c.name;
    // After a refused write only a lower bound holds, so further attempts do not fail the case.
    // Where writes succeed the next check makes the number exact: four for the whole file, two
    // when cancelled after the second piece.
    EXPECT_GE(script->Writes().size(), c.writes) << c.name;
    if (c.writeResults.empty()) EXPECT_EQ(script->Writes().size(), c.writes) << c.name;
    // Put back as after any transfer: the normal time-outs, the port open.
    EXPECT_EQ(script->timeouts.writeTotalTimeoutConstant, NORMAL_COMM_TIMEOUTS.writeTotalTimeoutConstant) << c.name;
    EXPECT_TRUE(printer.port->HasHandle()) << c.name;
    EXPECT_FALSE(printer.port->KeepOpen()) << c.name;
  }
}

TEST(FileTransferJob, AStreamOfUnknownLengthGoesInTheSamePieces) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  const std::string input = Pattern(5120 + 7);
  MemoryReader reader(input);
  RecordedNotices notices;
  CancellingWatch watch(1000);
  // A size of -1 says that the length is not known, so the end shows only when the reader has no
  // more to give.
  const TransferOutcome outcome = TransferFile(*printer.port, reader, -1, watch);
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.sent, 5127);
  EXPECT_EQ(script->Written(), input);
  // The last 7 bytes count in sent but bring no report of their own; only the full piece before
  // them does.
  EXPECT_EQ(watch.reports, std::vector<int64_t>{5120});
}

TEST(FileTransferJob, APrinterThatResetsTheLastConnectionFailsItWithoutItsBytes) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.peerEnds = {PeerEnd::Reset};
  const std::string file = Pattern(4096 + 10);
  MemoryReader reader(file);
  RecordedNotices notices;
  const TransferOutcome outcome = RunFileTransfer(*printer.port, reader, static_cast<int64_t>(file.size()), notices);
  EXPECT_FALSE(outcome.completed);
  // The 10 bytes after the first 4096 are left out of the count, because the connection that
  // carried them was reset and their arrival is not certain.
  EXPECT_EQ(notices.shown, std::vector<std::string>{"w:Binary file download failed: 4096 of 4106 bytes were sent."});
  EXPECT_TRUE(printer.tcp.script.connections.back().halfClosed);
}

// The whole stream of a successful store, spelled out here instead of built with ImageStoreHeader
// and ImageStoreTrailer, so a change in either shows up as a difference. The size in front counts
// the image bytes alone.
std::string StoreBytes(const std::string& image) {
  return "IS" + std::to_string(image.size()) + ",'logo'" + image + "\r\rIR100,100,'logo'\rP1\r";
}

// A refused header must keep the image from being sent, and a cancel must keep the trailer from
// following an incomplete image.
TEST(ImageStoreJob, HeaderPiecesAndTrailerOrNothingAfterWhatFailed) {
  struct Case {
    const char* name;
    std::deque<long> writeResults;
    int cancelAfter;
    std::string written;  // of the image bytes below
    std::string message;
  };
  // 5153 bytes: one full piece and 33 more, so a cancel after the first report leaves part of the
  // image unsent.
  const std::string image = Pattern(5120 + 33);
  const std::string header = "IS5153,'logo'";
  for (const Case& c :
       {Case{"Stored", {}, 0, StoreBytes(image), "i:PCX file download is completed."},
        Case{"HeaderRefused", {-1, -1, -1, -1}, 0, "", "w:PCX file download failed: 0 of 5153 bytes were sent."},
        Case{"CancelledAfterThePiece",
             {},
             1,
             header + image.substr(0, 5120),
             "w:PCX file download was cancelled: 5120 of 5153 bytes were sent."}}) {
    FakePrinter printer;
    auto script = printer.ConnectSerial();
    script->writeResults = c.writeResults;
    MemoryReader reader(image);
    RecordedNotices notices;
    CancellingWatch watch(c.cancelAfter > 0 ? c.cancelAfter : 1000);
    StoreImage(*printer.port, reader, static_cast<int64_t>(image.size()), "logo", notices, &watch);
    EXPECT_EQ(script->Written(), c.written) << c.name;
    // The counts in the messages are image bytes only: the cancelled case has also sent the 13
    // bytes of the header, yet reports 5120.
    EXPECT_EQ(notices.shown, std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(printer.port->HasHandle()) << c.name;
    EXPECT_FALSE(printer.port->KeepOpen()) << c.name;
  }
}

TEST(ImageStoreJob, AResetAfterTheTrailerFailsTheStore) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.peerEnds = {PeerEnd::Reset};
  const std::string image = Pattern(100);
  MemoryReader reader(image);
  RecordedNotices notices;
  EXPECT_FALSE(StoreImage(*printer.port, reader, 100, "logo", notices).completed);
  // All 100 image bytes count as sent and the store still fails, so success must be read from
  // completed, never from the count matching the size.
  EXPECT_EQ(notices.shown, std::vector<std::string>{"w:PCX file download failed: 100 of 100 bytes were sent."});
}

TEST(ImageCommands, NamedCommandsNeedANameAndEveryCommandSaysWhetherItWent) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  RecordedNotices notices;
  EXPECT_EQ(RecallImage(*printer.port, "", "0", "0", notices), ImageCommandResult::NoName);
  EXPECT_EQ(DeleteImage(*printer.port, "", notices), ImageCommandResult::NoName);
  EXPECT_EQ(notices.shown, std::vector<std::string>(2, "w:Please,\n\ntype image name!"));
  // The missing name is caught before the port is used, so the device sees no part of either
  // command.
  EXPECT_TRUE(script->Writes().empty());

  EXPECT_EQ(RecallImage(*printer.port, "logo", "10", "20", notices), ImageCommandResult::Sent);
  EXPECT_EQ(DeleteImage(*printer.port, "logo", notices), ImageCommandResult::Sent);
  EXPECT_EQ(DeleteAllImages(*printer.port), ImageCommandResult::Sent);
  EXPECT_EQ(RequestImageInformation(*printer.port), ImageCommandResult::Sent);
  // Each command goes out as one write. The delete of a single image carries the information
  // request II behind it, as does the delete of all.
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"IR10,20,'logo'\rP1\r", "ID'logo'II", "ID*II", "II"}));

  FakePrinter ethernet;
  ethernet.ConnectEthernet();
  // The failed send shows in the result alone: this command is called without notices, so its
  // caller has to look at what it returns.
  ethernet.tcp.script.sendResults = {-1};
  EXPECT_EQ(RequestImageInformation(*ethernet.port), ImageCommandResult::NotDelivered);
}

}  // namespace
}  // namespace tagwright
