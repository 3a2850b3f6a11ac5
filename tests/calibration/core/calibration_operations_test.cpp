// The calibration and status jobs without a window, on a fake printer: the
// bytes, pauses and reads of each job, its typed result and its notices.
#include "calibration/core/calibration_operations.h"

#include <gtest/gtest.h>

#include <map>

#include "doubles/fake_platform.h"
#include "doubles/job_fixture.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;
using Captions = std::vector<std::string>;

using CalibrationJobTest = JobFixture;

// Runs the status and calibration jobs against a scripted printer: a test queues replies, calls a
// job on the port, then compares the recorded writes, sleeps and notices with the typed result.
// Replies are consumed in the order they were queued, so they must be in place before the read
// that needs them, either up front or from the write hook. The status jobs come first, then the
// sensing measurement with its analysis, and last the commands that are sent without reading an
// answer.
TEST_F(CalibrationJobTest, StatusChecksOnSerialRunEveryPageInTabOrder) {
  for (const std::string& reply : {"\x40\x00"s, "\x00"s, "08\r\n"s, "\x03"s}) script->replies.push_back(reply);
  const std::vector<StatusCheck> checks = RunStatusChecks(*printer.port, notices);
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"^cp\r", "^cu\r", "^ee\r", "CPS\r"}));
  // The third pause belongs to ^ee, which waits 30 ms where the other queries wait 50.
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{50, 50, 30, 50}));
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_EQ(checks[0].query, STATUS_CP);
  EXPECT_EQ(checks[0].Raised(), Captions{"Cover Open"});
  EXPECT_EQ(checks[1].Raised(), Captions{"Status OK"});
  EXPECT_EQ(checks[2].Raised(), Captions{"Duplicate Name"});
  // The reply 0x03 has two bits set, and each raises its own caption, in box order.
  EXPECT_EQ(checks[3].Raised(), (Captions{"Cover Open", "Paper Empty"}));
  for (const StatusCheck& c : checks) {
    EXPECT_TRUE(c.read);
    EXPECT_EQ(c.boxes.size(), StatusQueryOf(c.query).boxes.size());
  }
  EXPECT_TRUE(notices.notices.empty());
}

// A failed read still yields a StatusCheck, with read false and nothing raised. An empty optional
// is kept for a query that is refused, so callers can tell the two apart.
TEST_F(CalibrationJobTest, AFailedReadIsToldAndLeavesThatPageUnreadWhileTheOthersRun) {
  // ^cp gets one byte of its two, then nothing; ^cu answers; ^ee nothing;
  // CPS answers.
  script->replies = {"\x40"s};
  const std::optional<StatusCheck> cp = RunStatusCheck(*printer.port, STATUS_CP, notices);
  ASSERT_TRUE(cp);
  EXPECT_FALSE(cp->read);
  EXPECT_TRUE(cp->Raised().empty());
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0], std::make_pair(NoticeKind::Plain, "Status Data Read Fail!"s));

  // Each query gets its own reply, as it is written: one byte of two for
  // ^cp, nothing for ^ee.
  notices.notices.clear();
  // Drops the recorded events of the single check above, so that Writes() below holds the commands
  // of the full run alone.
  script->events.clear();
  const std::map<std::string, std::string> replies = {{"^cp\r", "\x40"s}, {"^cu\r", "\x00"s}, {"CPS\r", "\x01"s}};
  // Replies are queued as their command is written because the second read of a short reply would
  // otherwise take bytes meant for the next query: ^cp would join its 0x40 with the 0x00 of ^cu
  // and look complete. ^ee has no entry in the map, so it gets no answer.
  script->onWrite = [&] {
    const auto found = replies.find(script->Writes().back());
    if (found != replies.end()) script->replies.push_back(found->second);
  };
  const std::vector<StatusCheck> checks = RunStatusChecks(*printer.port, notices);
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_FALSE(checks[0].read);
  EXPECT_TRUE(checks[0].Raised().empty());
  EXPECT_TRUE(checks[1].read);
  EXPECT_EQ(checks[1].Raised(), Captions{"Status OK"});
  EXPECT_FALSE(checks[2].read);
  EXPECT_TRUE(checks[3].read);
  EXPECT_EQ(checks[3].Raised(), Captions{"Cover Open"});
  EXPECT_EQ(notices.Texts(), (Captions{"Status Data Read Fail!", "Status Data Read Fail!"}));
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"^cp\r", "^cu\r", "^ee\r", "CPS\r"}));
}

TEST_F(CalibrationJobTest, TheSerialOnlyCheckIsLeftOutElsewhereAndRefusedWhenAsked) {
  for (PortKind kind : {PortKind::Parallel, PortKind::Ethernet}) {
    FakePrinter other;
    std::shared_ptr<DeviceScript> parallel;
    if (kind == PortKind::Parallel) {
      parallel = other.ConnectParallel();
      // Three replies are enough, because the run leaves out ^ee on these connections.
      parallel->replies = {"\x00\x00"s, "\x00"s, "\x00"s};
    } else {
      other.ConnectEthernet();
      other.tcp.script.replies = {"\x00\x00"s, "\x00"s, "\x00"s};
    }
    EXPECT_TRUE(StatusCheckAllowed(STATUS_CP, kind));
    EXPECT_FALSE(StatusCheckAllowed(STATUS_EE, kind));
    RecordedNotices told;
    const std::vector<StatusCheck> checks = RunStatusChecks(*other.port, told);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[2].query, STATUS_CPS);
    EXPECT_TRUE(told.notices.empty()) << "a page that is not asked is not refused";
    for (const StatusCheck& c : checks) EXPECT_TRUE(c.read);

    // Traffic is measured by writes on the parallel port and by connections opened on Ethernet.
    // The number must stay the same across the refused query, which shows that the refusal comes
    // before anything is sent.
    const size_t sent = kind == PortKind::Parallel ? parallel->Writes().size() : other.tcp.script.connections.size();
    EXPECT_FALSE(RunStatusCheck(*other.port, STATUS_EE, told));
    EXPECT_EQ(told.notices, (std::vector<std::pair<NoticeKind, std::string>>{
                                {NoticeKind::Plain, "This Command is applied in Serial Interface only!"}}));
    EXPECT_EQ(kind == PortKind::Parallel ? parallel->Writes().size() : other.tcp.script.connections.size(), sent);
  }
}

// The worked distribution: 500, 900, 300 on levels 3 to 5 and 50, 200, 150
// on levels 20 to 22.
std::string SensingReply(const std::vector<std::pair<int, int>>& counts) {
  // The reply holds 32 counts of two bytes, low byte first: 900 on level 4 is 0x0384, so byte 8
  // becomes 0x84 and byte 9 becomes 0x03.
  std::string reply(64, '\0');
  for (auto [level, count] : counts) {
    reply[static_cast<size_t>(2 * level)] = static_cast<char>(count & 0xFF);
    reply[static_cast<size_t>(2 * level + 1)] = static_cast<char>(count >> 8);
  }
  return reply;
}
const std::vector<std::pair<int, int>> WORKED = {{3, 500}, {4, 900}, {5, 300}, {20, 50}, {21, 200}, {22, 150}};

// Follows one measurement from end to end: length 150 becomes 1200 dots in the command and a 4800
// ms pause on serial. The peaks on levels 4 and 21 lead to default level 16, and (16 + 1) * 8
// gives the proposed threshold 136.
TEST_F(CalibrationJobTest, MeasurementFeedsWaitsReadsAndProposesAThreshold) {
  script->replies.push_back(SensingReply(WORKED));
  const SensingMeasurement m = MeasureSensing(*printer.port, 150, SENSING_GAP, notices);
  EXPECT_EQ(script->Writes(), std::vector<std::string>{"^MXd,1200,G\r"});
  EXPECT_EQ(printer.clock.sleeps, std::vector<int>{4800});
  EXPECT_TRUE(m.wholeReply);
  EXPECT_EQ(m.counts[4], 900);
  EXPECT_EQ(m.counts[22], 150);
  EXPECT_EQ(m.analysis.lo, 4);
  EXPECT_EQ(m.analysis.hi, 21);
  EXPECT_EQ(m.analysis.defaultLevel, 16);
  EXPECT_EQ(m.proposedThreshold, 136);
  EXPECT_FALSE(m.extra.offered);
  EXPECT_TRUE(notices.notices.empty());
}

// The peaks lie two levels apart, so the coarse scale of 8 per level leaves little choice between
// them, and eight values in steps of one, 94 down to 87, are offered instead.
TEST_F(CalibrationJobTest, CloseClustersOfferTheFinerThresholds) {
  script->replies.push_back(SensingReply({{10, 300}, {12, 300}}));
  const SensingMeasurement m = MeasureSensing(*printer.port, 10, SENSING_GAP, notices);
  EXPECT_TRUE(m.analysis.NeedsExtra());
  ASSERT_TRUE(m.extra.offered);
  EXPECT_EQ(m.extra.values.front(), 94);
  EXPECT_EQ(m.extra.values.back(), 87);
}

TEST_F(CalibrationJobTest, AShortSensingReplyIsToldAndReadOnceMore) {
  // Forty bytes carry levels 0 to 19, so the count on level 4 survives while those on levels 20 to
  // 22 read as zero. The measuring command must not be sent again for the missing part.
  script->replies.push_back(SensingReply(WORKED).substr(0, 40));
  const SensingMeasurement m = MeasureSensing(*printer.port, 150, SENSING_BLACK_MARK, notices);
  EXPECT_FALSE(m.wholeReply);
  EXPECT_EQ(notices.notices,
            (std::vector<std::pair<NoticeKind, std::string>>{{NoticeKind::Plain, "Sensing Data Read Fail!"}}));
  EXPECT_EQ(m.counts[4], 900);
  EXPECT_EQ(m.counts[21], 0);
  EXPECT_EQ(script->Writes(), std::vector<std::string>{"^MXd,1200,B\r"});
}

// These four jobs send their command and return without reading, so success means that the write
// was taken, not that the printer confirmed it.
TEST_F(CalibrationJobTest, SaveCancelAndManualCalibrationSendTheirCommands) {
  EXPECT_TRUE(SaveCalibration(*printer.port, 136, 7));
  EXPECT_TRUE(CancelCalibration(*printer.port));
  EXPECT_TRUE(ExecuteManualCalibration(*printer.port, "8", "16", "1500"));
  EXPECT_TRUE(CancelManualCalibration(*printer.port));
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"^MXs,136,7\r", "^MXc\r", "^MA8,16,1500\r", "^MAC\r"}));
  EXPECT_EQ(script->CountOf(DeviceEvent::Read), 0);
  EXPECT_FALSE(CalibrationAllowed(PortKind::Ethernet));
  EXPECT_TRUE(CalibrationAllowed(PortKind::Serial));
  EXPECT_TRUE(CalibrationAllowed(PortKind::Usb));
}

TEST(CalibrationJobEthernet, AWriteThePrinterDidNotTakeIsAFailure) {
  FakePrinter printer;
  printer.ConnectEthernet();
  // With the connection refused the command can't be delivered, and the jobs must report that as
  // false.
  printer.tcp.script.connectResult = ConnectResult::Refused;
  EXPECT_FALSE(SaveCalibration(*printer.port, 136, 7));
  EXPECT_FALSE(CancelCalibration(*printer.port));
}

}  // namespace
}  // namespace tagwright::test
