/*
 * Drives a printer port over scripted devices, sockets and USB interfaces, and checks what each
 * call returns, what reached the doubles and which boxes the user would see. A test scripts the
 * FakePrinter, opens the port by name or through a Connect helper, and clears the recorded sleeps,
 * alerts or events where those of the setup would spoil the count. Time comes from the fake clock,
 * so waits of seconds are compared in exact milliseconds. A whole write gives 1 on serial and USB
 * devices but the number of bytes on Ethernet; Send turns both into true or false.
 */
#include <gtest/gtest.h>

#include <deque>

#include "doubles/fake_platform.h"

namespace tagwright {
namespace {

using test::DeviceEvent;
using test::FakePrinter;

// A port name with what Open must return and the kind the port must have afterwards. Where opened
// is 0 the name was not recognised, and the kind must be the one set before.
struct NameCase {
  const char* name;
  int opened;
  PortKind kind;  // kind after Open (Ethernet start value marks "unchanged")
};

class PortNameTest : public ::testing::TestWithParam<NameCase> {};

// Opens twice: first under a name that is sure to make the port Ethernet, then under the name of
// the case. For rows that expect Ethernet in both states, the return value of Open is what tells a
// match from a name that was passed over.
TEST_P(PortNameTest, ChoosesTransportFromName) {
  FakePrinter printer;
  // Start from a kind no case expects, so that "unchanged" shows.
  printer.usb.interfaces = {{"vid_f1b7&pid_0202", "sys/lp0", "/dev/usb/lp0"}};
  // Matches through the prefix ETHERNET. The connection is refused on purpose, which shows that
  // the kind is set even when the open fails.
  printer.port->SetPortName("ETHERNETX");
  printer.tcp.script.connectResult = ConnectResult::Refused;
  printer.port->Open();
  printer.alerts.entries.clear();
  // Lets the Ethernet rows connect; with the refusal still in place they would give 0 for the
  // wrong reason.
  printer.tcp.script.connectResult = ConnectResult::Connected;
  // Proves the starting point. Without it, an unchanged kind in the rows below would mean nothing.
  ASSERT_EQ(printer.port->GetKind(), PortKind::Ethernet);

  const NameCase& c = GetParam();
  printer.port->SetPortName(c.name);
  printer.port->SetSerialParameters(9600, Parity::None, 8, StopBits::One);
  EXPECT_EQ(printer.port->Open(), c.opened) << c.name;
  EXPECT_EQ(printer.port->GetKind(), c.kind) << c.name;
}

// COM, LPT and ETHERNET are matched as prefixes, while USB has to be the whole name. So COMX opens
// as serial and ETHERNET2 as Ethernet, but USB0, ETHER and the empty name are refused and leave
// the kind alone.
INSTANTIATE_TEST_SUITE_P(Names, PortNameTest,
                         ::testing::Values(NameCase{"COM1:", 1, PortKind::Serial},
                                           NameCase{"COM10:", 1, PortKind::Serial},
                                           NameCase{"COMX", 1, PortKind::Serial},  // any COM name is a serial name
                                           NameCase{"LPT2:", 1, PortKind::Parallel}, NameCase{"USB", 1, PortKind::Usb},
                                           NameCase{"USB0", 0, PortKind::Ethernet},  // USB must match exactly
                                           NameCase{"ETHERNET", 1, PortKind::Ethernet},
                                           NameCase{"ETHERNET2", 1, PortKind::Ethernet},  // prefix match
                                           NameCase{"ETHER", 0, PortKind::Ethernet},
                                           NameCase{"", 0, PortKind::Ethernet}));

// Uses values unlike those of the other serial tests for each setting, so that a field which was
// dropped or swapped on its way to the device shows up.
TEST(SerialOpen, AppliesSettingsTimeoutsAndPurges) {
  FakePrinter printer;
  auto script = printer.devices.Script("COM3:");
  printer.port->SetPortName("COM3:");
  printer.port->SetSerialParameters(38400, Parity::Even, 7, StopBits::Two);
  ASSERT_EQ(printer.port->Open(), 1);
  EXPECT_EQ(script->lastSettings.baudRate, 38400);
  EXPECT_EQ(script->lastSettings.parity, Parity::Even);
  EXPECT_EQ(script->lastSettings.dataBits, 7);
  EXPECT_EQ(script->lastSettings.stopBits, StopBits::Two);
  // The fixed part of the read wait; SilentSerialPrinterGivesZeroAfterOneTimeOut sees it again as
  // part of its 3008 ms.
  EXPECT_EQ(script->timeouts.readTotalTimeoutConstant, 3000u);
  EXPECT_EQ(script->timeouts.writeTotalTimeoutMultiplier, 1u);
  // Old bytes are thrown away exactly once per open, so a reply left from earlier use is not taken
  // for a new one.
  EXPECT_EQ(script->CountOf(DeviceEvent::Purge), 1);
}

// Either line being low refuses the port, which is why all three bad pairs are tried. The device
// itself did open, so the handle stays until the caller closes it, even though Open gave 0.
TEST(SerialOpen, FailsWhilePrinterIsOffAndKeepsHandleUntilClose) {
  for (auto [cts, dsr] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
    FakePrinter printer;
    auto script = printer.devices.Script("COM1:");
    script->cts = cts;
    script->dsr = dsr;
    printer.port->SetPortName("COM1:");
    EXPECT_EQ(printer.port->Open(), 0);
    EXPECT_TRUE(printer.port->HasHandle());
    printer.port->Close();
    EXPECT_FALSE(printer.port->HasHandle());
    // The device is released once, neither left open nor closed twice.
    EXPECT_EQ(script->closes, 1);
  }
}

// Three further steps at which a serial open can stop: the line settings, the time-outs and the
// device itself. Each gets a fresh printer so that one fault is seen at a time.
TEST(SerialOpen, FailsWhenStateOrTimeoutsAreRefusedOrDeviceMissing) {
  FakePrinter a;
  a.devices.Script("COM1:")->configureOk = false;
  a.port->SetPortName("COM1:");
  EXPECT_EQ(a.port->Open(), 0);

  FakePrinter b;
  b.devices.Script("COM1:")->timeoutsOk = false;
  b.port->SetPortName("COM1:");
  EXPECT_EQ(b.port->Open(), 0);

  FakePrinter c;
  c.devices.missing = {"COM2:"};
  c.port->SetPortName("COM2:");
  EXPECT_EQ(c.port->Open(), 0);
  // No device was opened, so there is no handle to keep, unlike an open refused over CTS or DSR.
  EXPECT_FALSE(c.port->HasHandle());
}

TEST(ParallelOpen, RequiresSelectedAndReadyStatusWhereTheSystemCanAskIt) {
  // Each of the other three values differs from 0x80 in a single bit, so a check that masked out
  // or ignored one of these bits would be caught.
  for (uint8_t status : {uint8_t{0x80}, uint8_t{0x90}, uint8_t{0x00}, uint8_t{0x81}}) {
    FakePrinter printer;
    printer.devices.Script("LPT1:")->parallelStatus = status;
    printer.port->SetPortName("LPT1:");
    EXPECT_EQ(printer.port->Open(), status == 0x80 ? 1 : 0) << int(status);
    // A refused parallel port gives up its handle at once, while a serial port with its lines off
    // keeps it. Callers cannot judge the result of Open by HasHandle.
    EXPECT_EQ(printer.port->HasHandle(), status == 0x80);
  }
  FakePrinter failing;
  // A status that cannot be read counts as a refusal where the system is supposed to offer it.
  failing.devices.Script("LPT1:")->parallelQueryOk = false;
  failing.port->SetPortName("LPT1:");
  EXPECT_EQ(failing.port->Open(), 0);

  FakePrinter legacy;
  legacy.system.parallelStatus = false;
  // The port is built again after the switch, so the system's answer holds from its construction
  // on.
  legacy.port = std::make_unique<PrinterPort>(legacy.platform, legacy.alerts);
  // This status was refused above. Here it must not matter, because a system that cannot report
  // the status is not asked for it.
  legacy.devices.Script("LPT1:")->parallelStatus = 0x00;
  legacy.port->SetPortName("LPT1:");
  EXPECT_EQ(legacy.port->Open(), 1);
}

// The write loop has to run once even with nothing to send. A loop that tested the remaining bytes
// first would never touch the device.
TEST(Write, ZeroBytesOnSerialIsOneDeviceWrite) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  EXPECT_EQ(printer.port->Write("", 0), 1);
  EXPECT_EQ(script->CountOf(DeviceEvent::Write), 1);
}

TEST(Write, RefusedDeviceGetsThreeRetriesTenMsApartThenFailsWithBox) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  // One refusal more than a single write can use up: the first write meets four, and the fifth is
  // left for the write at the end.
  script->writeResults = {-1, -1, -1, -1, -1};
  printer.clock.sleeps.clear();
  EXPECT_EQ(printer.port->Write("^PI0", 4), 0);
  EXPECT_EQ(script->CountOf(DeviceEvent::Write), 4);
  // Three pauses lie between four tries; after the last try the write gives up without waiting
  // again.
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{10, 10, 10}));
  ASSERT_EQ(printer.alerts.entries.size(), 1u);
  EXPECT_EQ(printer.alerts.entries[0].text, "Port error! Check printer's port, please.");
  EXPECT_EQ(printer.alerts.entries[0].title, "Warning");
  // The connection stays usable afterwards.
  EXPECT_EQ(printer.port->Write("^PI0", 4), 1);
}

// A device may take only part of the bytes. The write then goes on from the first byte not taken,
// but each such part still uses up one of the four tries.
TEST(Write, PartialWritesContinueFromWhereTheyStoppedWithoutResettingTheCount) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  // Three bytes, then two, then five: the tries start at offsets 0, 3 and 5 and together make up
  // the ten bytes.
  script->writeResults = {3, 2, 5};
  EXPECT_EQ(printer.port->Write("0123456789", 10), 1);
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"012", "34", "56789"}));

  script->events.clear();
  // Every try moves on by one byte, yet after four tries only "abcd" is out and the write fails.
  // Progress does not buy further tries.
  script->writeResults = {1, 1, 1, 1};
  EXPECT_EQ(printer.port->Write("abcdef", 6), 0);
  EXPECT_EQ(script->CountOf(DeviceEvent::Write), 4);
}

// The port was never opened. The write must end in the same box as a device that keeps refusing,
// with nothing dereferenced on the way.
TEST(Write, WithoutAnOpenDeviceFailsWithBoxInsteadOfEndingTheProgram) {
  FakePrinter printer;
  EXPECT_EQ(printer.port->Write("P1\r", 3), 0);
  ASSERT_EQ(printer.alerts.entries.size(), 1u);
  EXPECT_EQ(printer.alerts.entries[0].text, "Port error! Check printer's port, please.");
}

// A long write is cut into pieces of 4096 bytes with 500 ms between them, so 10000 bytes become
// 4096 + 4096 + 1808. All pieces must share one connection, since a new one in the middle would
// split the job.
TEST(Ethernet, TenThousandBytesGoOutInThreePiecesWithTwoPausesOnOneConnection) {
  FakePrinter printer;
  printer.ConnectEthernet("127.0.0.1", 9100);
  printer.clock.sleeps.clear();
  std::string data(10000, 'x');
  EXPECT_EQ(printer.port->Write(data), 10000);
  auto& connections = printer.tcp.script.connections;
  ASSERT_EQ(connections.size(), 2u);  // Connect's own, then the write's fresh one
  EXPECT_TRUE(connections[0].closed);
  const auto& sends = connections[1].sends;
  ASSERT_EQ(sends.size(), 3u);
  EXPECT_EQ(sends[0].second.size(), 4096u);
  EXPECT_EQ(sends[1].second.size(), 4096u);
  EXPECT_EQ(sends[2].second.size(), 1808u);
  // The first half of each record is the clock time of the send, which places the pause between
  // the pieces and not before or after the whole.
  EXPECT_EQ(sends[1].first - sends[0].first, 500);
  EXPECT_EQ(sends[2].first - sends[1].first, 500);
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{500, 500}));
}

// 8192 bytes are exactly two pieces. The pause belongs between pieces, so there is one, and no
// empty third piece follows.
TEST(Ethernet, ExactMultipleOfThePieceSizeHasNoTrailingPause) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.clock.sleeps.clear();
  EXPECT_EQ(printer.port->Write(std::string(8192, 'y')), 8192);
  EXPECT_EQ(printer.tcp.script.connections.back().sends.size(), 2u);
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{500}));
}

// The socket layer reports a piece that did not go out whole as failed (-1)
// or, from an older layer, as the part that went; either way the write fails.
struct SendCase {
  const char* name;
  long length;
  // One result for each socket send, in order. With none scripted, each piece goes out whole.
  std::deque<long> sendResults;
  long sentByPieces;  // what SendAll reports as gone out
  // The full length or 0. A part that went out is not reported by Write, so a caller cannot take
  // it for success.
  long writeResult;
};

// GoogleTest finds this through the type's namespace and prints the case's name in place of its
// raw bytes.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class EthernetSendTest : public ::testing::TestWithParam<SendCase> {};

// Runs each case once through SendAll and once through Write, as the two report a broken transfer
// differently: SendAll gives the bytes that went out, Write gives 0.
TEST_P(EthernetSendTest, WriteSucceedsOnlyWhenEveryByteWentOut) {
  const SendCase& c = GetParam();
  for (bool throughWrite : {false, true}) {
    FakePrinter printer;
    printer.ConnectEthernet();
    // Scripted after connecting and used up in order, which is why an empty queue below shows that
    // the sends stopped where they should.
    printer.tcp.script.sendResults = c.sendResults;
    const std::string data(static_cast<size_t>(c.length), 'z');
    if (throughWrite) {
      EXPECT_EQ(printer.port->Write(data), c.writeResult) << c.name;
    } else {
      EXPECT_EQ(printer.port->Socket().SendAll(data.data(), c.length), c.sentByPieces) << c.name;
    }
    EXPECT_EQ(static_cast<long>(printer.tcp.script.AllSent().size()), c.sentByPieces) << c.name;
    EXPECT_TRUE(printer.tcp.script.sendResults.empty()) << c.name << ": no send after a failed piece";
    // One deadline for each whole piece.
    for (int timeout : printer.tcp.script.sendTimeouts) EXPECT_EQ(timeout, PrinterSocket::SEND_TIMEOUT_MS);
  }
}

// In SecondPieceGoesHalf, 4096 + 2048 gives 6144 of 8192 bytes. In LastPieceShort the last piece
// should hold 1808 bytes and only 1000 go, so SendAll reports 9192. A result of 0 counts as a
// failure just as -1 does.
INSTANTIATE_TEST_SUITE_P(Pieces, EthernetSendTest,
                         ::testing::Values(SendCase{"AllGoOut", 8192, {}, 8192, 8192},
                                           SendCase{"SecondPieceFails", 10000, {4096, -1}, 4096, 0},
                                           SendCase{"SecondPieceGoesHalf", 8192, {4096, 2048}, 6144, 0},
                                           SendCase{"LastPieceShort", 10000, {4096, 4096, 1000}, 9192, 0},
                                           SendCase{"OnlyPieceFails", 10, {-1}, 0, 0},
                                           SendCase{"OnlyPieceSendsNothing", 10, {0}, 0, 0}),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return info.param.name; });

// PrinterPort::Send is the one judgement of a write: true only when every
// byte was delivered, on every kind of port.
struct DeliveredCase {
  const char* name;
  PortKind kind;
  std::string bytes;
  std::deque<long> results;  // socket send results (Ethernet) or device write results
  // Looked at for Ethernet only; the device rows have no connection to refuse.
  bool connectFails;
  bool delivered;
};

void PrintTo(const DeliveredCase& c, std::ostream* os) { *os << c.name; }

class SendJudgementTest : public ::testing::TestWithParam<DeliveredCase> {};

// Send has to judge alike although the kinds report a write differently underneath, so the same
// check serves socket and device results.
TEST_P(SendJudgementTest, TrueOnlyWhenEveryByteWasDelivered) {
  const DeliveredCase& c = GetParam();
  FakePrinter printer;
  if (c.kind == PortKind::Ethernet) {
    printer.ConnectEthernet();
    printer.tcp.script.sendResults = c.results;
    // Set after the first connection was made, so it strikes the fresh connection that the write
    // opens for itself.
    if (c.connectFails) printer.tcp.script.connectResult = ConnectResult::Refused;
  } else {
    auto script = c.kind == PortKind::Serial ? printer.ConnectSerial() : printer.ConnectParallel();
    script->writeResults = c.results;
  }
  EXPECT_EQ(printer.port->Send(c.bytes), c.delivered);
}

// The two empty Ethernet rows have the same bytes and differ only in the connection, so having
// nothing to send does not excuse a failed connect. The serial row fails after four refusals. The
// parallel row takes 1 byte, refuses once, then takes 2, which makes all 3 bytes within the four
// tries.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SendJudgementTest,
    ::testing::Values(
        DeliveredCase{"EthernetWhole", PortKind::Ethernet, ">RFVR\r", {}, false, true},
        DeliveredCase{"EthernetFirstPieceOnly", PortKind::Ethernet, std::string(5000, 'A'), {4096, 0}, false, false},
        DeliveredCase{"EthernetNothingTaken", PortKind::Ethernet, ">RFVR\r", {0}, false, false},
        DeliveredCase{"EthernetRefused", PortKind::Ethernet, "^MBL1", {-1}, false, false},
        DeliveredCase{"EthernetEmptyConnected", PortKind::Ethernet, "", {}, false, true},
        DeliveredCase{"EthernetEmptyNoConnection", PortKind::Ethernet, "", {}, true, false},
        DeliveredCase{"SerialWhole", PortKind::Serial, ">RFCP\r", {}, false, true},
        DeliveredCase{"SerialKeptRefusing", PortKind::Serial, ">RFCP\r", {-1, -1, -1, -1}, false, false},
        DeliveredCase{"SerialEmpty", PortKind::Serial, "", {}, false, true},
        DeliveredCase{"ParallelRetriedToTheEnd", PortKind::Parallel, "P1\r", {1, -1, 2}, false, true}),
    [](const ::testing::TestParamInfo<DeliveredCase>& info) { return info.param.name; });

// A piece counts once the printer's TCP acknowledged all of it; the wait
// runs on the port's clock, in pauses that double up to a limit, and ends
// at the piece's deadline.
struct AckCase {
  const char* name;
  long length;
  std::deque<SendQueue> queues;  // what the socket reports, the last for ever after
  long acknowledged;             // what SendAll reports
  size_t sends;                  // socket sends made
  int64_t waitedMs;              // clock time spent waiting
};

void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

class AcknowledgementTest : public ::testing::TestWithParam<AckCase> {};

// Checks the bytes counted and also the time spent, so that neither a busy loop nor a wait beyond
// the deadline can hide behind a right result.
TEST_P(AcknowledgementTest, APieceCountsWhenItsBytesWereAcknowledged) {
  const AckCase& c = GetParam();
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.queues = c.queues;
  printer.clock.sleeps.clear();
  const int64_t start = printer.clock.now;
  const std::string data(static_cast<size_t>(c.length), 'q');
  EXPECT_EQ(printer.port->Socket().SendAll(data.data(), c.length), c.acknowledged);
  // The double notes one time-out for each send, so the length of that list is the number of
  // sends.
  EXPECT_EQ(printer.tcp.script.sendTimeouts.size(), c.sends) << "nothing is sent after a failed piece";
  int64_t piecePauses = 0, waited = 0;
  // Sorts the sleeps by length: those of exactly PIECE_PAUSE_MS are pauses between pieces, all
  // others are waits for an acknowledgement. This works only while such a wait stays shorter than
  // the pause; one of equal length would land in the wrong sum.
  for (int ms : printer.clock.sleeps) {
    EXPECT_GE(ms, 1) << "no spinning";
    EXPECT_LE(ms, PrinterSocket::PIECE_PAUSE_MS);
    (ms == PrinterSocket::PIECE_PAUSE_MS ? piecePauses : waited) += ms;
  }
  EXPECT_EQ(waited, c.waitedMs);
  // All time that passed is accounted for by sleeps, so no wait took place outside the port's
  // clock.
  EXPECT_EQ(printer.clock.now - start, piecePauses + waited);
  for (int settle : printer.tcp.script.settles) EXPECT_EQ(settle, PrinterSocket::ACK_SETTLE_MS);
}

// The bytes still queued are taken off the piece: with 1000 left at a reset, 4096 - 1000 = 3096
// were acknowledged. AfterThreeLooks sleeps 1 ms, then 2 ms, and finds the queue empty on the
// third look. SecondPieceReset adds 4096 - 2000 = 2096 to the full first piece and never sends the
// third. NeverAcknowledged must wait the deadline out exactly, so its last pause cannot run past
// it.
INSTANTIATE_TEST_SUITE_P(
    Queues, AcknowledgementTest,
    ::testing::Values(AckCase{"AtOnce", 10000, {}, 10000, 3, 0},
                      AckCase{"AfterThreeLooks", 4096, {{4096, false}, {900, false}, {0, false}}, 4096, 1, 1 + 2},
                      // The reset leaves the count the socket last had: only what was
                      // acknowledged before it counts.
                      AckCase{"ResetWhileWaiting", 4096, {{3000, false}, {1000, true}}, 3096, 1, 1},
                      AckCase{"SecondPieceReset", 10000, {{0, false}, {2000, true}}, 4096 + 2096, 2, 0},
                      // A printer that takes nothing more: the wait ends at the deadline.
                      AckCase{"NeverAcknowledged", 4096, {{2500, false}}, 1596, 1, PrinterSocket::SEND_TIMEOUT_MS}),
    [](const ::testing::TestParamInfo<AckCase>& info) { return info.param.name; });

// The socket takes all four bytes, but the queue never empties. Both Write and Send must then call
// it a failure, and a later write on the same port has to work again once the queue drains.
TEST(Ethernet, AWriteIsDeliveredOnlyWhenAcknowledged) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.queues = {{100, false}};
  EXPECT_EQ(printer.port->Write("^PI0", 4), 0);
  EXPECT_FALSE(printer.port->Send("^PI0"));
  printer.tcp.script.queues.clear();
  EXPECT_TRUE(printer.port->Send("^PI0"));
}

// The end of a transfer: the last connection is half-closed and the
// printer's end waited for within a short bound; a reset there fails it.
struct FinishCase {
  const char* name;
  // What each look at the connection finds. The last entry goes on being reported, so a single
  // Open stands for a printer that never closes.
  std::deque<PeerEnd> ends;
  // Not empty only in the row whose write is to fail before the finish.
  std::deque<long> sendResults;
  bool finished;
  int64_t waitedMs;
};

void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class FinishTest : public ::testing::TestWithParam<FinishCase> {};

// Whatever the outcome, the connection must be closed afterwards; only the result and the time
// spent differ between the rows.
TEST_P(FinishTest, HalfClosesAndWaitsForThePrintersEnd) {
  const FinishCase& c = GetParam();
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.tcp.script.sendResults = c.sendResults;
  printer.tcp.script.peerEnds = c.ends;
  // The result is not checked, as one row makes this write fail on purpose. The clock is read
  // after it, so only the finish is timed.
  printer.port->Write("P1\r", 3);
  const int64_t start = printer.clock.now;
  EXPECT_EQ(printer.port->FinishTransfer(), c.finished);
  EXPECT_EQ(printer.clock.now - start, c.waitedMs);
  const auto& last = printer.tcp.script.connections.back();
  // Half-closing tells the printer that the job is complete, which must not happen after a write
  // that broke off.
  EXPECT_EQ(last.halfClosed, c.sendResults.empty());
  EXPECT_TRUE(last.closed);
  EXPECT_FALSE(printer.port->Socket().IsOpen());
}

// A printer that keeps its end open until the bound still counts as finished, after a wait of
// PEER_END_WAIT_MS. Only a reset or an earlier failed write gives false, and the failed write is
// reported at once, without waiting.
INSTANTIATE_TEST_SUITE_P(
    Ends, FinishTest,
    ::testing::Values(FinishCase{"ClosedAtOnce", {PeerEnd::Closed}, {}, true, 0},
                      FinishCase{"ClosedAfterAWhile", {PeerEnd::Open, PeerEnd::Open, PeerEnd::Closed}, {}, true, 1 + 2},
                      FinishCase{"Reset", {PeerEnd::Open, PeerEnd::Reset}, {}, false, 1},
                      FinishCase{"KeptOpenUntilTheBound", {PeerEnd::Open}, {}, true, PrinterSocket::PEER_END_WAIT_MS},
                      FinishCase{"AfterAFailedWrite", {PeerEnd::Closed}, {-1}, false, 0}),
    [](const ::testing::TestParamInfo<FinishCase>& info) { return info.param.name; });

// A serial port answers true at once and stays open, whereas on Ethernet the same call closes the
// connection.
TEST(FinishTransfer, OtherKindsHaveNothingToWaitFor) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  EXPECT_TRUE(printer.port->FinishTransfer());
  EXPECT_TRUE(printer.port->HasHandle());
}

TEST(Ethernet, ConnectFailuresShowTheirBoxesAndWriteSendsNothing) {
  FakePrinter printer;
  printer.tcp.script.connectResult = ConnectResult::TimedOut;
  printer.port->SetPortName("ETHERNET");
  EXPECT_EQ(printer.port->Open(), 0);
  ASSERT_EQ(printer.alerts.entries.size(), 1u);
  EXPECT_EQ(printer.alerts.entries[0].text,
            "Error : Failed to connected \r\nPlease, check IP port configuration in printer control pannel \"PORT\"");
  EXPECT_EQ(printer.alerts.entries[0].title, "Error");
  // The script still times out, so the write cannot get the connection it needs and gives 0.
  EXPECT_EQ(printer.port->Write("P1\r", 3), 0);

  FakePrinter noSocket;
  // A socket that cannot be made has its own text, so the user is not sent to check the printer's
  // port settings for a fault on this side.
  noSocket.tcp.script.createOk = false;
  noSocket.port->SetPortName("ETHERNET");
  EXPECT_EQ(noSocket.port->Open(), 0);
  ASSERT_EQ(noSocket.alerts.entries.size(), 1u);
  EXPECT_EQ(noSocket.alerts.entries[0].text, "Error : Failed to Create socket!");
}

TEST(Ethernet, ReadTakesAtMostThirtyTwoBytesAndNeverMoreThanAsked) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.port->Write("^PI0", 4);
  // One reply of 40 bytes, more than a single read may take, so the limit and the rest left for
  // the next read both show.
  printer.tcp.script.replies = {std::string(40, 'r')};
  char buffer[64] = {};
  EXPECT_EQ(printer.port->Read(buffer, 1), 1);
  EXPECT_EQ(printer.port->Read(buffer, 64), 32);
  // The limit is put on the request to the socket: 1 as asked, then 32 in place of 64. Reading
  // more and cutting it afterwards would lose bytes of the reply.
  EXPECT_EQ(printer.tcp.script.receiveMaxima, (std::vector<long>{1, 32}));
}

// Silence is no error here: after 5000 ms the read gives 0, and the caller has to tell that from a
// reply by the count alone.
TEST(Ethernet, ReadWithoutReplyGivesZeroAfterTheWait) {
  FakePrinter printer;
  printer.ConnectEthernet();
  printer.port->Write("^PI0", 4);
  char buffer[32];
  int64_t before = printer.clock.now;
  EXPECT_EQ(printer.port->Read(buffer, 32), 0);
  EXPECT_EQ(printer.clock.now - before, 5000);
}

// Read does not collect until the buffer is full or a line ends. It hands over what came first, so
// a caller that needs the whole reply has to ask again.
TEST(Read, ReplyInTwoPiecesIsSeenAsItsFirstPiece) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  script->replies = {"12", "34\r\n"};
  // One byte longer than the most that is read and filled with zeros, so the text ends properly
  // although Read reports only a count.
  char buffer[33] = {};
  EXPECT_EQ(printer.port->Read(buffer, 32), 2);
  EXPECT_EQ(std::string(buffer), "12");
  EXPECT_EQ(printer.port->Read(buffer, 32), 4);
}

TEST(Read, SilentSerialPrinterGivesZeroAfterOneTimeOut) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  char buffer[8];
  int64_t before = printer.clock.now;
  EXPECT_EQ(printer.port->Read(buffer, 8), 0);
  // The device has already waited its full time-out, so asking it again would only double the
  // wait.
  EXPECT_EQ(script->CountOf(DeviceEvent::Read), 1);
  // The 3000 ms constant and one more millisecond for each of the 8 bytes asked for.
  EXPECT_EQ(printer.clock.now - before, 3008);
  EXPECT_TRUE(printer.alerts.entries.empty());
}

// The opposite of the silent serial printer: here an empty read costs no time, so Read has to do
// the waiting itself and ask again until its own bound is reached.
TEST(Read, DevicesThatAnswerAtOnceAreAskedAgainWithinTheBound) {
  // A parallel node, and a serial port whose time-outs were set to return
  // at once: the empty reads are paced, never spun, and end at the bound.
  for (bool serial : {false, true}) {
    FakePrinter printer;
    auto script = serial ? printer.ConnectSerial() : printer.ConnectParallel();
    if (serial)
      ASSERT_EQ(printer.port->SetTimeouts(CommTimeouts{}), 1);
    else
      script->timeouts = CommTimeouts{};  // empty reads come back at once
    printer.clock.sleeps.clear();
    char buffer[8];
    int64_t before = printer.clock.now;
    EXPECT_EQ(printer.port->Read(buffer, 8), 0);
    EXPECT_GE(printer.clock.now - before, PrinterPort::READ_GIVE_UP_MS) << serial;
    // The bound is checked between pauses of 10 ms, so a read may end a little late; 20 ms leaves
    // room for that.
    EXPECT_LT(printer.clock.now - before, PrinterPort::READ_GIVE_UP_MS + 20) << serial;
    EXPECT_GT(script->CountOf(DeviceEvent::Read), 100) << serial;
    // Compares with a list of the same length filled with tens, which proves that every pause was
    // 10 ms.
    EXPECT_EQ(printer.clock.sleeps, std::vector<int>(printer.clock.sleeps.size(), 10)) << serial;
  }
}

// A read that fails, as opposed to one that finds nothing, points to wrong line settings, so the
// box names them. On a parallel port these settings mean nothing, and the same failure stays
// silent.
TEST(Read, FailedSerialReadShowsTheSerialSettingsBox) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  script->readFailures = {-1};
  char buffer[8];
  EXPECT_EQ(printer.port->Read(buffer, 8), 0);
  ASSERT_EQ(printer.alerts.entries.size(), 1u);
  EXPECT_EQ(printer.alerts.entries[0].text,
            "Port error!\r\nCheck setting of serial port, please.\r\n(Ex. Baudrate, Parity, DataBits, StopBits)");

  FakePrinter parallel;
  auto p = parallel.ConnectParallel();
  p->readFailures = {-1};
  EXPECT_EQ(parallel.port->Read(buffer, 8), 0);
  EXPECT_TRUE(parallel.alerts.entries.empty());
}

TEST(Read, SerialReadWithoutADeviceIsAFailedRead) {
  // After a re-open that failed (the adapter was unplugged) and before any
  // open at all.
  for (bool connectedFirst : {true, false}) {
    FakePrinter printer;
    if (connectedFirst) {
      ASSERT_TRUE(printer.ConnectSerial() != nullptr);
    }
    // Set after the first connection, so the device vanishes between two opens as an unplugged
    // adapter would.
    printer.devices.missing = {"COM1:"};
    printer.port->SetPortName("COM1:");
    ASSERT_EQ(printer.port->Open(), 0);
    // The handle of the earlier connection must be gone too; otherwise the read would go to a
    // device that is no longer there.
    ASSERT_FALSE(printer.port->HasHandle());
    char buffer[8];
    EXPECT_EQ(printer.port->Read(buffer, 8), 0);
    // Exactly one box after both the failed Open and the failed Read. Its text is that of the
    // read, so a serial open fails without a box of its own.
    ASSERT_EQ(printer.alerts.entries.size(), 1u) << connectedFirst;
    EXPECT_EQ(printer.alerts.entries[0].text, SERIAL_READ_ERROR_TEXT);
    EXPECT_EQ(printer.alerts.entries[0].title, "Warning");
    EXPECT_EQ(printer.alerts.entries[0].icon, AlertIcon::Warning);
  }
  // The other kinds stay silent.
  FakePrinter parallel;
  parallel.devices.missing = {"LPT1:"};
  parallel.port->SetPortName("LPT1:");
  ASSERT_EQ(parallel.port->Open(), 0);
  char buffer[8];
  EXPECT_EQ(parallel.port->Read(buffer, 8), 0);
  EXPECT_TRUE(parallel.alerts.entries.empty());
}

// Turning it on opens the device anew even though it was open already, hence two opens: one from
// ConnectSerial and one from SetKeepOpen.
TEST(KeepOpen, SerialReopensOnSetAndClosesOnClear) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  printer.port->SetKeepOpen(true);
  EXPECT_EQ(script->opens, 2);
  EXPECT_TRUE(printer.port->HasHandle());
  printer.port->SetKeepOpen(false);
  EXPECT_FALSE(printer.port->HasHandle());
}

TEST(KeepOpen, ParallelAndEthernetOpenOnSetAndCloseOnClear) {
  FakePrinter parallel;
  auto script = parallel.ConnectParallel();
  parallel.port->SetKeepOpen(true);
  EXPECT_EQ(script->opens, 2);
  EXPECT_TRUE(parallel.port->KeepOpen());
  parallel.port->SetKeepOpen(false);
  EXPECT_FALSE(parallel.port->HasHandle());
  EXPECT_EQ(parallel.port->Open(), 1);  // a caller that goes on opens again

  FakePrinter ethernet;
  ethernet.ConnectEthernet();
  ethernet.port->SetKeepOpen(true);
  // Refers to the script's own list, so connections made further down appear in it. Entries are
  // looked up by index each time, as a reference to one of them could be lost when the list grows.
  auto& connections = ethernet.tcp.script.connections;
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_TRUE(connections[0].closed);
  EXPECT_FALSE(connections[1].closed);
  ethernet.port->Write("P1\r", 3);  // writes still make their own connection
  EXPECT_EQ(connections.size(), 3u);
  ethernet.port->SetKeepOpen(false);
  // The connection to close is the one that the last write made, not the one that SetKeepOpen
  // opened.
  EXPECT_TRUE(connections[2].closed);
  EXPECT_FALSE(ethernet.port->Socket().IsOpen());
}

// A USB printer is opened and closed again around each write or read, unless the port is told to
// keep it. Counting the opens and closes shows both ways of working.
TEST(KeepOpen, UsbOpensAroundEachOperationUnlessKept) {
  FakePrinter printer;
  printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
  // The script is found under the device path of the interface, not under the port name "USB".
  auto script = printer.devices.Script("/dev/usb/lp0");
  printer.port->SetPortName("USB");
  ASSERT_EQ(printer.port->Open(), 1);
  printer.port->Close();  // as the main window does after connecting
  EXPECT_EQ(printer.port->Write("A", 1), 1);
  script->replies = {"R"};
  char buffer[4];
  EXPECT_EQ(printer.port->Read(buffer, 4), 1);
  // One from the explicit Open, one from the write and one from the read, each matched by a close.
  EXPECT_EQ(script->opens, 3);
  EXPECT_EQ(script->closes, 3);
  EXPECT_FALSE(printer.port->HasHandle());

  printer.port->SetKeepOpen(true);
  for (int i = 0; i < 5; ++i) printer.port->Write("B", 1);
  // Only SetKeepOpen adds an open; the five writes use the device it holds.
  EXPECT_EQ(script->opens, 4);
  printer.port->SetKeepOpen(false);
  EXPECT_EQ(script->closes, 4);
}

// The printer is found at first and is gone by the time of the write. As the write has to open the
// device again, it notices and shows the usual box.
TEST(KeepOpen, UnpluggedUsbPrinterFailsTheWriteWithBox) {
  FakePrinter printer;
  printer.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
  printer.port->SetPortName("USB");
  ASSERT_EQ(printer.port->Open(), 1);
  printer.port->Close();
  printer.usb.interfaces.clear();
  EXPECT_EQ(printer.port->Write("A", 1), 0);
  ASSERT_EQ(printer.alerts.entries.size(), 1u);
  EXPECT_EQ(printer.alerts.entries[0].text, "Port error! Check printer's port, please.");
}

TEST(Timeouts, ApplyToTheSerialDevice) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  // These five numbers are given by position; the third is the read constant compared below.
  EXPECT_EQ(printer.port->SetTimeouts(CommTimeouts{0, 1, 20000, 1, 20000}), 1);
  EXPECT_EQ(script->timeouts.readTotalTimeoutConstant, 20000u);
  FakePrinter none;
  // Without an open device there is nothing to set the times on, and the call says so with 0.
  EXPECT_EQ(none.port->SetTimeouts(NORMAL_COMM_TIMEOUTS), 0);
}

}  // namespace
}  // namespace tagwright
