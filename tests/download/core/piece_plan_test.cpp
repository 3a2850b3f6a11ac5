// How files are cut into writes: the piece size by connection kind, the
// whole pieces, the last (possibly empty) write, the progress range and
// steps; and the transfer loop that sends them as it reads them.
#include "download/core/piece_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "download/core/piece_transfer.h"

namespace tagwright {
namespace {

struct PlanCase {
  const char* name;
  PortKind kind;
  bool pcx;  // the PCX downloader's pieces
  int64_t size;
  int64_t pieceSize;
  // The last entry is what remains after the whole pieces, and it is present even when it is 0:
  // 4096 bytes in pieces of 4096 give {4096, 0}.
  std::vector<int64_t> writes;  // the lengths of the writes, in order
  // Counts whole pieces only, so it is one less than the number of writes.
  int progressMaximum;
};

// PCX pieces ignore the connection kind: over Ethernet they are 5120 bytes, where a plain file
// transfer uses 4096.
int64_t PieceSizeFor(const PlanCase& c) { return c.pcx ? PCX_PIECE_SIZE : FileTransferPieceSize(c.kind); }

// The sizes sit on the edges of the division: nothing, exactly one piece, one byte more, and two
// and a half pieces. For example 10240 = 2 x 4096 + 2048 gives three writes and a progress maximum
// of 2.
const PlanCase PLAN_CASES[] = {
    {"EthernetEmpty", PortKind::Ethernet, false, 0, 4096, {0}, 0},
    {"EthernetOnePiece", PortKind::Ethernet, false, 4096, 4096, {4096, 0}, 1},
    {"EthernetOneByteOver", PortKind::Ethernet, false, 4097, 4096, {4096, 1}, 1},
    {"EthernetTwoAndAHalf", PortKind::Ethernet, false, 10240, 4096, {4096, 4096, 2048}, 2},
    {"SerialEmpty", PortKind::Serial, false, 0, 5120, {0}, 0},
    {"SerialOnePiece", PortKind::Serial, false, 5120, 5120, {5120, 0}, 1},
    {"SerialOneByteOver", PortKind::Serial, false, 5121, 5120, {5120, 1}, 1},
    {"SerialTwoAndAHalf", PortKind::Serial, false, 12800, 5120, {5120, 5120, 2560}, 2},
    {"ParallelTwoAndAHalf", PortKind::Parallel, false, 12800, 5120, {5120, 5120, 2560}, 2},
    {"UsbTwoAndAHalf", PortKind::Usb, false, 12800, 5120, {5120, 5120, 2560}, 2},
    {"PcxSerialOnePiece", PortKind::Serial, true, 5120, 5120, {5120, 0}, 1},
    {"PcxParallelOneByteOver", PortKind::Parallel, true, 5121, 5120, {5120, 1}, 1},
    {"PcxUsbEmpty", PortKind::Usb, true, 0, 5120, {0}, 0},
    {"PcxEthernetTwoAndAHalf", PortKind::Ethernet, true, 12800, 5120, {5120, 5120, 2560}, 2},
};

class PiecePlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PiecePlanTable, PieceSizeWholePiecesLastWriteAndProgress) {
  const PlanCase& c = GetParam();
  // The piece size is asserted first because the remaining expectations are meaningless with
  // another one.
  ASSERT_EQ(PieceSizeFor(c), c.pieceSize);
  const PiecePlan plan = PlanPieces(c.size, PieceSizeFor(c));
  EXPECT_EQ(plan.ProgressMaximum(), c.progressMaximum);
  // The parentheses matter: this makes wholePieces copies of pieceSize, while braces would make a
  // list of those two numbers.
  std::vector<int64_t> writes(static_cast<size_t>(plan.wholePieces), plan.pieceSize);
  writes.push_back(plan.lastPiece);
  EXPECT_EQ(writes, c.writes);
}

// A file of the plan's size, in memory, read in short bits as a pipe or a
// slow disk might hand it over.
class StringReader : public PieceReader {
 public:
  // At most bit bytes come back from one read, so the sender has to keep reading until a piece is
  // full: 4096 bytes take at least five reads of up to 1000.
  explicit StringReader(std::string data, int64_t bit = 1000) : data_(std::move(data)), bit_(bit) {}
  int64_t Read(char* buffer, int64_t count) override {
    ++reads;
    // The check looks at the position before the read, so a read that starts below failAfter still
    // succeeds and may run past it.
    if (failAfter >= 0 && at_ >= static_cast<size_t>(failAfter)) return -1;
    // At the end of the data the third term is 0, so the read returns 0, distinct from the -1 of
    // an error. It also keeps the position from passing the end, where the string's copy would
    // throw.
    const int64_t n = std::min<int64_t>({count, bit_, static_cast<int64_t>(data_.size() - at_)});
    data_.copy(buffer, static_cast<size_t>(n), at_);
    at_ += static_cast<size_t>(n);
    return n;
  }
  // A negative value means reads do not fail.
  int64_t failAfter = -1;
  int reads = 0;

 private:
  std::string data_;
  int64_t bit_;
  size_t at_ = 0;
};

// i * 7 alone repeats every 256 bytes, and both piece sizes are multiples of 256, so swapped
// pieces would look alike. The i / 251 term shifts them: byte 0 is 0, but byte 4096 is 16.
std::string Pattern(int64_t size) {
  std::string s(static_cast<size_t>(size), '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// The writes that reached the printer, by kind.
std::vector<std::string> WritesOf(test::FakePrinter& printer, test::DeviceScript* script) {
  // Device kinds report their writes directly. For Ethernet each connection becomes one entry with
  // its sends joined, and a connection that sent nothing still gives an empty entry, which keeps
  // the count equal to the number of pieces.
  if (script) return script->Writes();
  std::vector<std::string> out;
  for (const auto& connection : printer.tcp.script.connections) {
    std::string all;
    for (const auto& [time, bytes] : connection.sends) all += bytes;
    out.push_back(all);
  }
  return out;
}

// A null result marks Ethernet, which has no device script; the tests branch on it to choose where
// to set failures and count writes.
std::shared_ptr<test::DeviceScript> Connect(test::FakePrinter& printer, PortKind kind) {
  switch (kind) {
    case PortKind::Serial: return printer.ConnectSerial();
    case PortKind::Parallel: return printer.ConnectParallel();
    case PortKind::Usb: {
      printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
      printer.port->SetPortName("USB");
      printer.port->Open();
      printer.port->Close();
      printer.port->SetKeepOpen(true);
      // The script is looked up by the same device path the interface above lists, so the two must
      // change together.
      return printer.devices.Script("/dev/usb/lp0");
    }
    case PortKind::Ethernet: printer.ConnectEthernet(); return nullptr;
  }
  // Every kind returns inside the switch; this covers a value outside the enumeration, where the
  // function would otherwise end without a result.
  return nullptr;
}

TEST_P(PiecePlanTable, SendsTheFileInExactlyThesePiecesWithOneStepEach) {
  const PlanCase& c = GetParam();
  test::FakePrinter printer;
  std::shared_ptr<test::DeviceScript> script = Connect(printer, c.kind);
  if (script) script->events.clear();
  printer.tcp.script.connections.clear();
  const std::string file = Pattern(c.size);
  StringReader reader(file + "bytes beyond the size are not sent");
  std::vector<int64_t> steps;
  const TransferOutcome outcome = SendPieces(*printer.port, reader, PlanPieces(c.size, PieceSizeFor(c)),
                                             [&](int64_t done) { steps.push_back(done); });
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.sent, c.size);
  std::vector<int64_t> expectedSteps;
  for (int i = 1; i <= c.progressMaximum; ++i) expectedSteps.push_back(i);
  EXPECT_EQ(steps, expectedSteps);

  std::vector<std::string> writes = WritesOf(printer, script.get());
  std::string all;
  for (const std::string& w : writes) all += w;
  EXPECT_EQ(all, file);
  if (c.kind == PortKind::Ethernet) {
    // One fresh connection per write; the empty last one carries nothing.
    EXPECT_EQ(writes.size(), c.writes.size());
  } else {
    ASSERT_EQ(writes.size(), c.writes.size());
    for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(static_cast<int64_t>(writes[i].size()), c.writes[i]) << i;
  }
  EXPECT_TRUE(printer.alerts.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Plans, PiecePlanTable, ::testing::ValuesIn(PLAN_CASES),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// A size below zero is planned as an empty file. The huge one divides to 2^50 / 2^12 = 2^38
// pieces, which an int cannot hold, so the progress maximum stops at 2147483647 while the piece
// count stays exact.
TEST(PiecePlan, NegativeSizeIsEmptyAndHugeSizesStayInTheBarsRange) {
  const PiecePlan empty = PlanPieces(-5, 4096);
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.wholePieces, 0);
  EXPECT_EQ(empty.lastPiece, 0);
  const PiecePlan huge = PlanPieces(int64_t{1} << 50, 4096);
  EXPECT_EQ(huge.wholePieces, int64_t{1} << 38);
  EXPECT_EQ(huge.ProgressMaximum(), 2147483647);
}

// ---- Stopping at the first failure ------------------------------------------

struct FailureCase {
  const char* name;
  PortKind kind;
  // With three whole pieces and a short one in each transfer, 0 to 2 are whole pieces and 3 is the
  // last 100 bytes.
  int failingWrite;  // 0-based index of the write that fails
};

class PieceFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PieceFailure, AFailedWriteStopsTheTransferAndCountsOnlyDeliveredPieces) {
  const FailureCase& c = GetParam();
  test::FakePrinter printer;
  std::shared_ptr<test::DeviceScript> script = Connect(printer, c.kind);
  const int64_t pieceSize = FileTransferPieceSize(c.kind);
  // The extra 100 bytes make the last write non-empty, so that it can fail too.
  const int64_t size = pieceSize * 3 + 100;
  if (script) {
    script->events.clear();
    // A device that keeps refusing: the first try and three retries.
    for (int i = 0; i < c.failingWrite; ++i) script->writeResults.push_back(pieceSize);
    for (int i = 0; i < 4; ++i) script->writeResults.push_back(-1);
  } else {
    printer.tcp.script.connections.clear();
    // Each successful send takes a full piece; the 0 after them is the failure.
    for (int i = 0; i < c.failingWrite; ++i) printer.tcp.script.sendResults.push_back(pieceSize);
    printer.tcp.script.sendResults.push_back(0);
  }
  StringReader reader(Pattern(size));
  int steps = 0;
  const TransferOutcome outcome =
      SendPieces(*printer.port, reader, PlanPieces(size, pieceSize), [&](int64_t) { ++steps; });
  EXPECT_FALSE(outcome.completed);
  // Bytes count only once their piece is delivered: a failure at index 3 over USB leaves 3 x 5120
  // = 15360 sent.
  EXPECT_EQ(outcome.sent, pieceSize * c.failingWrite);
  EXPECT_EQ(steps, c.failingWrite);
  // Nothing was tried after the failed piece.
  if (script) {
    // The four refused tries of one piece are all recorded, so a failure at index 2 gives 2 + 4 =
    // 6 writes.
    EXPECT_EQ(script->CountOf(test::DeviceEvent::Write), c.failingWrite + 4);
  } else {
    // Over Ethernet a failed piece is not tried again: a failure at index 3 leaves four
    // connections, the failed one included.
    EXPECT_EQ(static_cast<int>(printer.tcp.script.connections.size()), c.failingWrite + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PieceFailure,
    ::testing::Values(FailureCase{"SerialFirst", PortKind::Serial, 0}, FailureCase{"SerialThird", PortKind::Serial, 2},
                      FailureCase{"ParallelSecond", PortKind::Parallel, 1}, FailureCase{"UsbLast", PortKind::Usb, 3},
                      FailureCase{"EthernetFirst", PortKind::Ethernet, 0},
                      FailureCase{"EthernetLast", PortKind::Ethernet, 3}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(PieceTransfer, EthernetPartialSendIsAFailure) {
  test::FakePrinter printer;
  printer.ConnectEthernet();
  // The second piece gets only 1000 of its 4096 bytes through. Those are not counted, so the total
  // stays at 4096 and not 5096.
  printer.tcp.script.sendResults = {4096, 1000};
  StringReader reader(Pattern(3 * 4096));
  const TransferOutcome outcome = SendPieces(*printer.port, reader, PlanPieces(3 * 4096, 4096));
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.sent, 4096);
}

TEST(PieceTransfer, EthernetConnectionRefusedForAPieceStopsThere) {
  test::FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.connections.clear();
  int sends = 0;
  printer.tcp.script.onSend = [&] {
    // The refusal is set during the first send, when that connection is already made, so it first
    // affects the connection for the second piece.
    if (++sends == 1) printer.tcp.script.connectResult = ConnectResult::Refused;
  };
  StringReader reader(Pattern(3 * 4096));
  const TransferOutcome outcome = SendPieces(*printer.port, reader, PlanPieces(3 * 4096, 4096));
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.sent, 4096);
  // The refused attempt is not recorded as a connection, but it does raise the single alert
  // checked below.
  EXPECT_EQ(printer.tcp.script.connections.size(), 1u);
  ASSERT_EQ(printer.alerts.entries.size(), 1u);
  EXPECT_EQ(printer.alerts.entries[0].title, "Error");
}

TEST(PieceTransfer, AFileThatYieldsLessThanItsSizeSendsNoPartialPiece) {
  // The planned size is 10250. One byte short still fills two pieces and fails on the last; 5120
  // or 5121 short leaves 5130 or 5129 bytes, so one piece goes out and the second stays
  // incomplete.
  for (const int64_t shortBy : {int64_t{1}, int64_t{5120}, int64_t{5121}}) {
    test::FakePrinter printer;
    auto script = printer.ConnectSerial();
    script->events.clear();
    const int64_t size = 5120 * 2 + 10;
    StringReader reader(Pattern(size - shortBy));
    const TransferOutcome outcome = SendPieces(*printer.port, reader, PlanPieces(size, 5120));
    EXPECT_FALSE(outcome.completed) << shortBy;
    // Integer division rounds down to whole pieces: 10249 / 5120 * 5120 = 10240.
    EXPECT_EQ(outcome.sent, (size - shortBy) / 5120 * 5120) << shortBy;
    for (const std::string& w : script->Writes()) EXPECT_EQ(w.size(), 5120u) << shortBy;
  }
}

TEST(PieceTransfer, AReadErrorStopsBeforeThePiece) {
  test::FakePrinter printer;
  auto script = printer.ConnectSerial();
  script->events.clear();
  StringReader reader(Pattern(20000));
  // The limit lies inside the second piece, which covers bytes 5120 to 10239. The first is
  // delivered, and what was read of the second before the error is not written.
  reader.failAfter = 6000;
  const TransferOutcome outcome = SendPieces(*printer.port, reader, PlanPieces(20000, 5120));
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.sent, 5120);
  EXPECT_EQ(script->Writes().size(), 1u);
}

// 8192 is exactly two pieces of 4096, so the last write has length 0. Sending nothing there must
// count as success, or files of an exact multiple would be reported as failed.
TEST(PieceTransfer, TheEmptyLastWriteIsNoFailure) {
  test::FakePrinter printer;
  printer.ConnectEthernet();
  StringReader reader(Pattern(8192));
  const TransferOutcome outcome = SendPieces(*printer.port, reader, PlanPieces(8192, 4096));
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.sent, 8192);
}

}  // namespace
}  // namespace tagwright
