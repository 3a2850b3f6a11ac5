// "File Transfer": choosing a file, its streamed transfer on every kind of
// connection with the port's time-outs and keep-open handled around it,
// the progress, and a transfer that fails or a file that changed.
#include "download/file_transfer_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "download/transfer_progress.h"
#include "download_fixture.h"
#include "ui/widgets.h"

namespace tagwright {
namespace {

using test::DownloadFixture;
using test::PatternBytes;

// Drives the transfer window through its buttons and compares what the user sees with what a
// scripted port received. A test connects a port, builds the window on it, queues the file
// dialog's answer with Answer or Cancel, and clicks "...", which takes that answer. The click on
// "DownLoad" returns when the transfer is over, so anything that holds only in mid-transfer is
// sampled from an OnWrite hook, set before the click. Connect gives a null script for Ethernet,
// whose traffic is scripted through printer.tcp instead.
class FileTransferWindowTest : public DownloadFixture {};

TEST_F(FileTransferWindowTest, StartsEmptyAndChoosingTakesNamePathAndSize) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  EXPECT_EQ(w.windowTitle(), "File Transfer");
  EXPECT_EQ(ValueOf(w, "File Name"), "None");
  EXPECT_EQ(ValueOf(w, "File Size"), "0 Byte");
  EXPECT_EQ(Find<QLineEdit>(w, "File path")->text(), "");

  const QString path = MakeFile("labels.txt", PatternBytes(1234));
  Answer(path);
  Click(w, "...");
  ASSERT_EQ(services.files.requests.size(), 1u);
  EXPECT_FALSE(services.files.requests[0].save);
  EXPECT_EQ(services.files.requests[0].filter,
            "All files(*.*)|*.*|Text files(*.txt)|*.txt|Binary files(*.bin)|*.bin||");
  EXPECT_EQ(ValueOf(w, "File Name"), "labels.txt");
  EXPECT_EQ(ValueOf(w, "File Size"), "1234 Bytes");
  EXPECT_EQ(Find<QLineEdit>(w, "File path")->text(), path);
  EXPECT_TRUE(w.GetValues().fileChosen);

  // A dismissed dialog drops the earlier choice and puts the start values back. A file that can't
  // be opened, by contrast, leaves the earlier choice in place.
  Cancel();
  Click(w, "...");
  EXPECT_EQ(ValueOf(w, "File Name"), "None");
  EXPECT_EQ(ValueOf(w, "File Size"), "0 Byte");
  EXPECT_EQ(Find<QLineEdit>(w, "File path")->text(), "");
  EXPECT_FALSE(w.GetValues().fileChosen);
  EXPECT_TRUE(services.messages.messages.empty());
  EXPECT_TRUE(script->Writes().empty());
}

// The window has to look at what kind of thing the path names, as all but one of these paths
// exist.
TEST_F(FileTransferWindowTest, WhatIsNoRegularFileCannotBeOpened) {
  Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  const QString chosen = MakeFile("first.bin", "abc");
  Answer(chosen);
  Click(w, "...");
  const QString fifo = folder.filePath("pipe");
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here. A window that opened first and checked later could hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // A kernel file of unknown size would send nothing, or wait for ever.
  for (const QString& path : {folder.path(), fifo, folder.filePath("missing"), QStringLiteral("/dev/zero"),
                              QStringLiteral("/proc/self/status")}) {
    services.messages.Clear();
    Answer(path);
    Click(w, "...");
    ASSERT_EQ(services.messages.messages.size(), 1u) << path.toStdString();
    EXPECT_EQ(services.messages.Last().text, "Can't open file!");
    EXPECT_EQ(services.messages.Last().title, "Warning");
    EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
    // The file chosen before stays chosen.
    EXPECT_EQ(w.GetValues().path, chosen);
    EXPECT_EQ(ValueOf(w, "File Size"), "3 Bytes");
  }
}

// The refusal must leave the port alone: no bytes go out, and keep-open isn't left on for a
// transfer that never began.
TEST_F(FileTransferWindowTest, DownLoadWithoutAFileAsksForOne) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  Click(w, "DownLoad");
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Please,\n\nSelect binary files!");
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_TRUE(script->Writes().empty());
  EXPECT_FALSE(printer.port->KeepOpen());
}

// One transfer and how it is cut up. A piece is 5120 bytes, or 4096 on Ethernet, and the transfer
// ends with the first piece shorter than that, even an empty one: 12800 bytes go as 5120, 5120 and
// 2560, while 5120 bytes go as 5120 and then 0.
struct KindCase {
  const char* name;
  PortKind kind;
  size_t size;
  std::vector<size_t> writes;
  // Whole pieces in the file, but at least 1: 12800 / 5120 gives 2, and 700 / 5120 gives 0, which
  // is raised to 1.
  int maximum;
};

class FileTransferKinds : public DownloadFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FileTransferKinds, SendsTheFileUnchangedInPiecesAndRestoresThePort) {
  const KindCase& c = GetParam();
  auto script = Connect(c.kind);
  FileTransferWindow w(*printer.port);
  w.show();
  const std::string bytes = PatternBytes(c.size);
  Answer(MakeFile("data.bin", bytes));
  Click(w, "...");

  auto* bar = Find<QProgressBar>(w, "Progress");
  std::vector<int> barAtWrite;
  std::vector<bool> cursorAtWrite, keptOpen;
  std::vector<uint32_t> writeTimeouts;
  OnWrite(script, [&] {
    barAtWrite.push_back(bar->value());
    cursorAtWrite.push_back(WaitCursorShown());
    keptOpen.push_back(printer.port->KeepOpen());
    // The time-outs are back to normal when the click returns, so the longer ones can only be seen
    // from here. Ethernet has no script to read them from.
    if (script) writeTimeouts.push_back(script->timeouts.writeTotalTimeoutConstant);
  });
  // The result message must come after the clean-up: while it waits for the user, the port isn't
  // held open, the cursor is normal and the bar is empty.
  services.messages.onShow = [&](const ui::RecordedMessage&) {
    EXPECT_FALSE(WaitCursorShown());
    EXPECT_FALSE(printer.port->KeepOpen());
    EXPECT_EQ(bar->value(), 0);
  };
  Click(w, "DownLoad");

  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Binary file download is completed.");
  EXPECT_EQ(services.messages.Last().title, "Information");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Information);
  const std::vector<std::string> writes = Writes(script);
  EXPECT_EQ(AllWritten(script), bytes);
  ASSERT_EQ(writes.size(), c.writes.size());
  if (script) {
    for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].size(), c.writes[i]) << i;
  }
  // The bar stands at the pieces done before each write.
  std::vector<int> expectedBar;
  for (size_t i = 0; i < c.writes.size(); ++i) expectedBar.push_back(static_cast<int>(i));
  EXPECT_EQ(barAtWrite, expectedBar);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), c.maximum);
  EXPECT_EQ(bar->value(), 0);
  // A bar of range 0 to 0 is drawn full and moving, as if still busy.
  EXPECT_LT(bar->minimum(), bar->maximum());
  for (bool shown : cursorAtWrite) EXPECT_TRUE(shown);
  for (bool open : keptOpen) EXPECT_TRUE(open);
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_FALSE(printer.port->KeepOpen());
  EXPECT_EQ(ValueOf(w, "File Size"), QString::number(c.size) + " Bytes");

  // During the transfer a write may take 20000 ms. Afterwards reads and writes stand at 3000 ms,
  // so a later command doesn't inherit the long wait.
  if (c.kind == PortKind::Serial) {
    for (uint32_t t : writeTimeouts) EXPECT_EQ(t, 20000u);
    EXPECT_EQ(script->timeouts.readTotalTimeoutConstant, 3000u);
    EXPECT_EQ(script->timeouts.writeTotalTimeoutConstant, 3000u);
  }
  // Serial and parallel are open again for the next window; USB is closed
  // and opens for each write again.
  EXPECT_EQ(printer.port->HasHandle(), c.kind == PortKind::Serial || c.kind == PortKind::Parallel);
  EXPECT_TRUE(printer.alerts.entries.empty());
}

// The sizes sit around the piece boundary, where an end is easily missed. Exact multiples expect a
// closing empty write, so 8192 bytes on Ethernet make three writes, not two.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileTransferKinds,
    ::testing::Values(KindCase{"SerialTwoAndAHalf", PortKind::Serial, 12800, {5120, 5120, 2560}, 2},
                      KindCase{"SerialExactlyOnePiece", PortKind::Serial, 5120, {5120, 0}, 1},
                      // No whole piece: the bar never steps and stays empty.
                      KindCase{"SerialEmpty", PortKind::Serial, 0, {0}, 1},
                      KindCase{"SerialUnderOnePiece", PortKind::Serial, 700, {700}, 1},
                      KindCase{"ParallelOneByteOver", PortKind::Parallel, 5121, {5120, 1}, 1},
                      KindCase{"UsbTwoAndAHalf", PortKind::Usb, 12800, {5120, 5120, 2560}, 2},
                      KindCase{"EthernetTwoAndAHalf", PortKind::Ethernet, 10240, {4096, 4096, 2048}, 2},
                      KindCase{"EthernetExactlyTwoPieces", PortKind::Ethernet, 8192, {4096, 4096, 0}, 2}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// USB opens the device for each write unless it is kept open, so without that the five writes here
// (four whole pieces and the closing empty one) would mean five opens.
TEST_F(FileTransferWindowTest, UsbKeepsOneDeviceHandleForTheWholeFile) {
  auto script = Connect(PortKind::Usb);
  FileTransferWindow w(*printer.port);
  Answer(MakeFile("data.bin", PatternBytes(5120 * 4)));
  Click(w, "...");
  const int opensBefore = script->opens;
  Click(w, "DownLoad");
  EXPECT_EQ(script->opens, opensBefore + 1);
  EXPECT_EQ(script->Writes().size(), 5u);
  EXPECT_FALSE(printer.port->HasHandle());
}

struct FailureCase {
  const char* name;
  PortKind kind;
  // Counted from 0, which makes it the number of pieces accepted before the failure as well: 1 on
  // serial means 5120 bytes were sent.
  int failingWrite;
};

class FileTransferFailure : public DownloadFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileTransferFailure, StopsAtTheFailedPieceSaysHowFarItGotAndRestoresThePort) {
  const FailureCase& c = GetParam();
  auto script = Connect(c.kind);
  FileTransferWindow w(*printer.port);
  const size_t piece = c.kind == PortKind::Ethernet ? 4096 : 5120;
  // Three whole pieces and a short one, so failingWrite can run from 0 to 3. On serial that is
  // 15360 + 700 = 16060 bytes.
  const size_t size = piece * 3 + 700;
  Answer(MakeFile("data.bin", PatternBytes(size)));
  Click(w, "...");
  if (script) {
    // The failing piece: the first try and every retry are refused.
    for (int i = 0; i < c.failingWrite; ++i) script->writeResults.push_back(static_cast<long>(piece));
    // Results are used up in order, so the refusals follow the accepted pieces. Four cover one try
    // and three retries; with fewer, the queue would run dry and a retry could succeed.
    for (int i = 0; i < 4; ++i) script->writeResults.push_back(-1);
  } else {
    for (int i = 0; i < c.failingWrite; ++i) printer.tcp.script.sendResults.push_back(static_cast<long>(piece));
    // One result of 0 is enough on Ethernet, where a failed send isn't retried. The count of
    // failingWrite + 1 below relies on that.
    printer.tcp.script.sendResults.push_back(0);
  }
  Click(w, "DownLoad");

  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, QString("Binary file download failed: %1 of %2 bytes were sent.")
                                               .arg(piece * static_cast<size_t>(c.failingWrite))
                                               .arg(size));
  EXPECT_EQ(services.messages.Last().title, "Warning");
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
  // Nothing was tried after the failed piece.
  if (script) {
    EXPECT_EQ(script->CountOf(test::DeviceEvent::Write), c.failingWrite + 4);
  } else {
    EXPECT_EQ(static_cast<int>(Writes(nullptr).size()), c.failingWrite + 1);
  }
  EXPECT_FALSE(printer.port->KeepOpen());
  EXPECT_EQ(Find<QProgressBar>(w, "Progress")->value(), 0);
  EXPECT_EQ(printer.port->HasHandle(), c.kind == PortKind::Serial || c.kind == PortKind::Parallel);
  if (c.kind == PortKind::Serial) {
    EXPECT_EQ(script->timeouts.writeTotalTimeoutConstant, 3000u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileTransferFailure,
    ::testing::Values(FailureCase{"SerialFirst", PortKind::Serial, 0}, FailureCase{"SerialSecond", PortKind::Serial, 1},
                      FailureCase{"ParallelLast", PortKind::Parallel, 3}, FailureCase{"UsbSecond", PortKind::Usb, 1},
                      FailureCase{"EthernetFirst", PortKind::Ethernet, 0},
                      FailureCase{"EthernetThird", PortKind::Ethernet, 2}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(FileTransferWindowTest, AFileThatChangedIsSentAsItIsAtDownLoad) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  const QString path = MakeFile("data.bin", PatternBytes(100));
  Answer(path);
  Click(w, "...");
  EXPECT_EQ(ValueOf(w, "File Size"), "100 Bytes");
  const std::string grown = PatternBytes(6000, 7);
  // The same name, so this overwrites the chosen file. Going by the size noted at the choice would
  // send 100 bytes; the new content takes pieces of 5120 and 880.
  MakeFile("data.bin", grown);
  Click(w, "DownLoad");
  EXPECT_EQ(ValueOf(w, "File Size"), "6000 Bytes");
  EXPECT_EQ(script->Written(), grown);
  EXPECT_EQ(services.messages.Last().text, "Binary file download is completed.");

  // Gone, or replaced by a folder: nothing is sent.
  script->events.clear();
  QFile::remove(path);
  // The path exists again, so a check for existence alone would let it pass. The file had to be
  // removed first, or mkdir would fail on the taken name.
  ASSERT_TRUE(QDir(folder.path()).mkdir("data.bin"));
  Click(w, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "Can't open file!");
  EXPECT_TRUE(script->Writes().empty());
  EXPECT_FALSE(printer.port->KeepOpen());
}

TEST_F(FileTransferWindowTest, AFileCutShortDuringTheTransferFailsWithoutAPartialPiece) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  const QString path = MakeFile("data.bin", PatternBytes(5120 * 3));
  Answer(path);
  Click(w, "...");
  OnWrite(script, [&] {
    // The hook sees the current write already recorded, so 1 means the first piece. The file then
    // has 5130 bytes, which leaves 10 for the second piece. Sending those would look like the
    // regular short end of a transfer, so it has to fail instead.
    if (script->Writes().size() == 1) QFile::resize(path, 5120 + 10);
  });
  Click(w, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "Binary file download failed: 5120 of 15360 bytes were sent.");
  EXPECT_EQ(script->Writes().size(), 1u);
  EXPECT_TRUE(printer.port->HasHandle());
}

// Counts the bar's paints.
class PaintCounter : public QObject {
 public:
  // Returning false passes the event on to the bar, so it is still drawn while its paints are
  // counted.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

TEST_F(FileTransferWindowTest, TheBarIsPaintedAsItMovesAtMostEvery50Ms) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  w.show();
  Answer(MakeFile("data.bin", PatternBytes(5120 * 40)));
  Click(w, "...");
  auto* bar = Find<QProgressBar>(w, "Progress");
  PaintCounter counter;
  bar->installEventFilter(&counter);
  QApplication::processEvents();  // the window is on screen
  counter.paints = 0;
  // Each piece takes 20 ms of the port's clock: 40 pieces, 800 ms.
  OnWrite(script, [&] { printer.clock.Advance(20); });
  Click(w, "DownLoad");
  EXPECT_EQ(services.messages.Last().text, "Binary file download is completed.");
  // One paint at the start, one every 60 ms (three pieces) of the run, one
  // at the end; never one per piece.
  EXPECT_GE(counter.paints, 10);
  // 800 / 50 + 2 is 18. A paint for each of the 40 pieces would go well past it, and a bar painted
  // only at the start and the end would miss the lower limit of 10.
  EXPECT_LE(counter.paints, 800 / 50 + 2);
}

// The arguments are the bytes sent, the total and the elapsed milliseconds. A kB is 1000 bytes
// here: 5120 bytes in 10 ms are 512 bytes per ms, shown as 512 kB/s. With no time elapsed the rate
// is left out.
TEST(TransferFigures, BytesPercentageAndRate) {
  EXPECT_EQ(TransferFiguresText(0, 20480, 0), "0 of 20480 bytes sent (0 %)");
  EXPECT_EQ(TransferFiguresText(5120, 20480, 10), "5120 of 20480 bytes sent (25 %), 512 kB/s");
  EXPECT_EQ(TransferFiguresText(20480, 20480, 4000), "20480 of 20480 bytes sent (100 %), 5 kB/s");
  // An empty file shows no percentage, as that would divide by zero.
  EXPECT_EQ(TransferFiguresText(0, 0, 0), "0 of 0 bytes sent");
}

TEST_F(FileTransferWindowTest, CancelStopsAfterThePieceAndRestoresThePortWithATrueCount) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  w.show();
  const std::string file = PatternBytes(5120 * 40);
  Answer(MakeFile("data.bin", file));
  Click(w, "...");
  auto* cancel = Find<QPushButton>(w, "Cancel");
  auto* figures = Find<ui::ValueLabel>(w, "Bytes sent");
  EXPECT_FALSE(cancel->isEnabled());
  int writes = 0;
  bool enabledDuring = false;
  QString shownDuring;
  // Each piece takes 100 ms of the port's clock; during the third the user
  // presses Cancel with the mouse.
  OnWrite(script, [&] {
    printer.clock.Advance(100);
    if (++writes != 3) return;
    enabledDuring = cancel->isEnabled();
    // The third piece isn't counted yet: two pieces are 10240 bytes in 200 ms, which makes 51.2
    // kB/s, and 5 % of 204800.
    shownDuring = figures->text();
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  Click(w, "DownLoad");
  EXPECT_TRUE(enabledDuring);
  EXPECT_EQ(shownDuring, "10240 of 204800 bytes sent (5 %), 51 kB/s");
  EXPECT_EQ(writes, 3) << "nothing after the piece that was going out";
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Binary file download was cancelled: 15360 of 204800 bytes were sent.");
  // Cut off before the percentage and the rate, so only the count is pinned. It includes the piece
  // that was going out when Cancel was pressed.
  EXPECT_EQ(figures->text().left(25), "15360 of 204800 bytes sen");
  EXPECT_FALSE(cancel->isEnabled());
  // As after a failed transfer: normal time-outs, the port open again.
  EXPECT_EQ(script->timeouts.writeTotalTimeoutConstant, NORMAL_COMM_TIMEOUTS.writeTotalTimeoutConstant);
  EXPECT_TRUE(printer.port->HasHandle());
  EXPECT_FALSE(printer.port->KeepOpen());
}

// Cancel needs input to be handled during the transfer, which could let the other controls through
// as well. A second DownLoad inside the first would mix two transfers on one port, and closing
// would take the window away under the running transfer.
TEST_F(FileTransferWindowTest, DuringATransferOtherInputIsDroppedAndTheWindowStaysOpen) {
  auto script = Connect(PortKind::Serial);
  FileTransferWindow w(*printer.port);
  w.show();
  Answer(MakeFile("data.bin", PatternBytes(5120 * 4)));
  Click(w, "...");
  int writes = 0;
  OnWrite(script, [&] {
    printer.clock.Advance(100);
    if (++writes != 1) return;
    QTest::mouseClick(Find<QPushButton>(w, "CLOSE"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(w, "DownLoad"), Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_Escape);
    w.close();
  });
  Click(w, "DownLoad");
  EXPECT_TRUE(w.isVisible());
  // Four whole pieces and the closing empty one; a second transfer would have added to the count.
  EXPECT_EQ(writes, 5) << "one transfer, whole";
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Binary file download is completed.");
}

}  // namespace
}  // namespace tagwright
