// The calibration and status commands: what a preset makes the printer
// reply, and what the saves and cancels leave in the state and the log.
#include <gtest/gtest.h>

#include <functional>

#include "command_parser.h"
#include "printer.h"
#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// Builds the 64-byte measurement reply: 32 counts of two bytes, low byte first, with zero for
// levels not given. The pair {10, 300} puts 0x2C at offset 20 and 0x01 at offset 21, as 300 is
// 0x012C. A level must lie in 0 to 31, or the write falls outside the string.
std::string Counts(std::initializer_list<std::pair<int, int>> counts) {
  std::string out(64, '\0');
  for (auto [level, n] : counts) {
    out[2 * level] = static_cast<char>(n & 0xFF);
    out[2 * level + 1] = static_cast<char>(n >> 8);
  }
  return out;
}

struct ReplyCase {
  const char* name;
  nlohmann::json preset;
  std::string query;
  std::string reply;
};
// GoogleTest finds this by argument lookup and uses it when it prints the parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class PresetReplyTest : public ::testing::TestWithParam<ReplyCase> {};

// Runs the query twice: on a printer started from the preset, then on one started from the first
// printer's dump. The second pass fails if a field that shapes the reply is lost or altered on its
// way into the dump.
TEST_P(PresetReplyTest, RepliesWhatThePresetSays) {
  const ReplyCase& c = GetParam();
  VirtualPrinter printer(Quick(c.preset));
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  EXPECT_EQ(Show(printer.Query(c.query, c.reply.size())), Show(c.reply));
  nlohmann::json dump = printer.Stop();
  ASSERT_TRUE(dump.is_object());
  // The dump is a preset that gives the same reply again.
  VirtualPrinter again(Quick(dump));
  ASSERT_TRUE(again.Start(&error)) << error;
  EXPECT_EQ(Show(again.Query(c.query, c.reply.size())), Show(c.reply)) << "from the dump";
}

// A braced list whose elements are pairs starting with a string becomes a JSON object, so this
// yields one key holding the given value. A list of numbers, as in the cp presets, becomes an
// array.
nlohmann::json Status(nlohmann::json status) { return {{"status", status}}; }
nlohmann::json Sensing(nlohmann::json sensing) { return {{"sensing", sensing}}; }

// Replies that hold a zero byte need the s suffix: a plain "\0\0" would end at its first zero and
// give an empty string. In EeAnyBytes the preset has U+00FF, because JSON text is UTF-8, and the
// reply carries it as the single byte 0xFF. Cases that set no eeTail get CR LF after the code.
INSTANTIATE_TEST_SUITE_P(
    Status, PresetReplyTest,
    ::testing::Values(ReplyCase{"CpCoverOpen", Status({{"cp", {0x40, 0x00}}}), "^cp\r", "\x40\x00"s},
                      ReplyCase{"CpPrinting", Status({{"cp", {0x00, 0x40}}}), "^cp\r", "\x00\x40"s},
                      ReplyCase{"CpHiddenBitsOnly", Status({{"cp", {0x03, 0x1F}}}), "^cp\r", "\x03\x1F"s},
                      ReplyCase{"CpOk", Status({{"cp", {0, 0}}}), "^cp\r", "\0\0"s},
                      ReplyCase{"CuEveryBit", Status({{"cu", 0xFF}}), "^cu\r", "\xFF"s},
                      ReplyCase{"CpsPaperEmpty", Status({{"cps", 0x02}}), "CPS\r", "\x02"s},
                      ReplyCase{"EeNoError", Status({{"ee", "00"}}), "^ee\r", "00\r\n"},
                      ReplyCase{"EeNameNotFound", Status({{"ee", "09"}}), "^ee\r", "09\r\n"},
                      ReplyCase{"EePauseMode", Status({{"ee", "12"}}), "^ee\r", "12\r\n"},
                      ReplyCase{"EePrinterBusy", Status({{"ee", "50"}}), "^ee\r", "50\r\n"},
                      ReplyCase{"EeUnknownGroup", Status({{"ee", "73"}}), "^ee\r", "73\r\n"},
                      ReplyCase{"EeAnyBytes", Status({{"ee", "\x01\u00ff"}}), "^ee\r", "\x01\xFF\r\n"s},
                      ReplyCase{"EeWrongTail", Status({{"ee", "08"}, {"eeTail", "\n\r"}}), "^ee\r", "08\n\r"},
                      ReplyCase{"EeNoTail", Status({{"ee", "08"}, {"eeTail", ""}}), "^ee\r", "08"}),
    [](const auto& info) { return std::string(info.param.name); });

// The position in a preset array is the level, so 300 at index 10 is expected as {10, 300}. With
// scaling off the dot count does not matter, and even a length of 0 returns the preset counts.
// ScaledCountsStopAt65535 keeps the default distribution: with a reference of 1 dot, a count of 1
// would become 100000, so each nonzero level ends at the 16-bit limit and the zero levels stay
// zero.
INSTANTIATE_TEST_SUITE_P(
    Sensing, PresetReplyTest,
    ::testing::Values(
        ReplyCase{"GapAsPreset",
                  Sensing({{"scaleWithDots", false}, {"gap", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300, 0, 65535, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0, 0,     0, 0, 0}}}),
                  "^MXd,8,G\r", Counts({{10, 300}, {12, 65535}})},
        ReplyCase{
            "BlackMarkAsPreset",
            Sensing({{"scaleWithDots", false}, {"blackMark", {12345, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              0,     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}),
            "^MXd,0,B\r", Counts({{0, 12345}, {31, 1}})},
        ReplyCase{"ScaledCountsStopAt65535", Sensing({{"referenceDots", 1}}), "^MXd,100000,G\r",
                  Counts({{3, 65535}, {4, 65535}, {5, 65535}, {20, 65535}, {21, 65535}, {22, 65535}})},
        ReplyCase{"NegativeLengthMeasuresNothing", nlohmann::json::object(), "^MXd,-80,G\r", std::string(64, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

// One printer through a run of measurements: each reply is the one its
// dot count, media and the distribution behind them give at that moment,
// whatever was measured before.
TEST(SensingReplyTest, EachMeasurementFollowsWhatItIsMadeFrom) {
  // The printer works on this very object: the steps change it between queries, and the checks
  // read the printer's records back from it.
  vp::PrinterState state;
  state.sensing.gap = {};
  state.sensing.gap[1] = 100;
  state.sensing.blackMark = {};
  state.sensing.blackMark[2] = 300;
  state.sensing.referenceDots = 100;
  state.sensing.scaleWithDots = true;
  vp::EventLog log;  // not open
  vp::Printer printer(state, log);
  vp::LabelBuffer label;
  struct Step {
    const char* what;
    // An empty function leaves the state as the step before left it.
    std::function<void(vp::SensingState&)> change;  // before the query
    std::string query;
    std::string reply;
  };
  // The steps build on each other, so their order matters. With scaling on, a count is preset *
  // dots / reference: 300 * 200 / 100 = 600 for the black mark. After the gap level is set to 7
  // and the reference to 50, 100 dots give 7 * 100 / 50 = 14. In the last step 60000 * 100 / 50 =
  // 120000 is cut to 65535.
  const std::vector<Step> steps = {
      {"first", nullptr, "^MXd,100,G\r", Counts({{1, 100}})},
      {"same again", nullptr, "^MXd,100,G\r", Counts({{1, 100}})},
      {"longer label", nullptr, "^MXd,200,G\r", Counts({{1, 200}})},
      {"other media, same length", nullptr, "^MXd,200,B\r", Counts({{2, 600}})},
      {"back to gap", nullptr, "^MXd,100,G\r", Counts({{1, 100}})},
      {"signed count", nullptr, "^MXd,+100,G\r", Counts({{1, 100}})},
      {"distribution changed", [](vp::SensingState& s) { s.gap[1] = 7; }, "^MXd,100,G\r", Counts({{1, 7}})},
      {"reference changed", [](vp::SensingState& s) { s.referenceDots = 50; }, "^MXd,100,G\r", Counts({{1, 14}})},
      {"scaling off", [](vp::SensingState& s) { s.scaleWithDots = false; }, "^MXd,100,G\r", Counts({{1, 7}})},
      {"scaling back on", [](vp::SensingState& s) { s.scaleWithDots = true; }, "^MXd,100,G\r", Counts({{1, 14}})},
      {"black mark still its own", nullptr, "^MXd,100,B\r", Counts({{2, 600}})},
      {"negative length", nullptr, "^MXd,-5,G\r", std::string(64, '\0')},
      {"zero length", nullptr, "^MXd,0,B\r", std::string(64, '\0')},
      {"capped", [](vp::SensingState& s) { s.gap[1] = 60000; }, "^MXd,100,G\r", Counts({{1, 65535}})},
  };
  for (const Step& step : steps) {
    if (step.change) step.change(state.sensing);
    // The second argument says that more bytes may follow, so a query has to be complete in itself
    // to come back as Done.
    vp::ParseResult r = vp::ParseCommand(step.query, false);
    ASSERT_EQ(r.status, vp::ParseStatus::Done) << step.what;
    std::optional<std::string> reply = printer.Execute(r.command, vp::Transport::Tcp, 1, label);
    ASSERT_TRUE(reply.has_value()) << step.what;
    EXPECT_EQ(Show(*reply), Show(step.reply)) << step.what;
    // stoi accepts the plus sign, so "+100" is expected as 100, while "-5" is expected as -1.
    EXPECT_EQ(state.sensing.lastDots, std::max(-1, std::stoi(r.command.args[0]))) << step.what;  // never below -1
    EXPECT_EQ(state.sensing.lastMedia, r.command.args[1]) << step.what;
  }
  // Lengths that measure nothing count as measurements too: the total includes the steps with -5
  // and 0 dots.
  EXPECT_EQ(state.sensing.measurements, static_cast<int>(steps.size()));
}

TEST(CalibrationRecordTest, SavesCancelsAndManualRunsAreInTheStateAndTheLog) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // The query waits for its full reply, so this measurement comes first in the log and the indexes
  // into args below hold.
  ASSERT_EQ(printer.Query("^MXd,1200,B\r", 64).size(), 64u);
  for (const char* w : {"^MXs,-12,7\r", "^MXc\r", "^MXs,2147483648,10\r", "^MA5,20,1,5 mm\r", "^MA8,16,\r", "^MAC\r"})
    ASSERT_TRUE(printer.Send(w));
  // Seven commands are the one query above and the six sends. Stopping before they are all logged
  // could leave the last ones out of the dump.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return log.commands.size() == 7; }));
  nlohmann::json dump = printer.Stop();
  ASSERT_TRUE(dump.is_object());
  const nlohmann::json& s = dump["sensing"];
  EXPECT_EQ(s["lastDots"], 1200);
  EXPECT_EQ(s["lastMedia"], "B");
  EXPECT_EQ(s["measurements"], 1);
  EXPECT_EQ(s["saves"], 2);
  // The second save replaces the values of the first (-12 and 7). Its 2147483648 is one above the
  // largest 32-bit signed integer.
  EXPECT_EQ(s["threshold"], 2147483647) << "a value beyond the range saturates";
  EXPECT_EQ(s["gapCount"], 10);
  EXPECT_EQ(s["cancels"], 1);
  const nlohmann::json& m = dump["manualCalibration"];
  // The second ^MA run replaced the fields of the first, and its empty last field cleared the
  // length instead of keeping "1,5 mm". The fields are kept as text, while the runs are counted as
  // a number.
  EXPECT_EQ(m["detectCount"], "8");
  EXPECT_EQ(m["detectMargin"], "16");
  EXPECT_EQ(m["labelLength"], "");
  EXPECT_EQ(m["executions"], 2);
  EXPECT_EQ(m["cancels"], 1);

  VirtualPrinterLog log = printer.ReadLog();
  std::vector<nlohmann::json> args;
  // A command logged without arguments gets an empty array, which keeps args[i] in step with the
  // i-th command.
  for (const auto& c : log.commands) args.push_back(c.value("args", nlohmann::json::array()));
  EXPECT_EQ(log.CommandKeys(), (std::vector<std::string>{"^MXd", "^MXs", "^MXc", "^MXs", "^MA", "^MA", "^MAC"}));
  EXPECT_EQ(args[0], nlohmann::json({"1200", "B"}));
  EXPECT_EQ(args[1], nlohmann::json({"-12", "7"}));
  EXPECT_EQ(args[4], nlohmann::json({"5", "20", "1,5 mm"})) << "the length as typed, commas and all";
  EXPECT_EQ(args[5], nlohmann::json({"8", "16", ""}));
  EXPECT_TRUE(log.unparsed.empty());
}

TEST(CalibrationRecordTest, StatusQueriesAreCounted) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // One byte is enough to show that a reply came. The contents of these replies are checked in the
  // preset cases.
  for (const char* q : {"^cp\r", "^cu\r", "CPS\r"}) EXPECT_FALSE(printer.Query(q, 1).empty()) << q;
  EXPECT_EQ(printer.Query("^ee\r", 4), "00\r\n");
  EXPECT_EQ(printer.Stop()["status"]["queries"], 4);
}

}  // namespace
}  // namespace tagwright::test
