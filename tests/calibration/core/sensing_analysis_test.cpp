// The sensing analysis, the finer threshold values and their texts.
#include "calibration/core/sensing_analysis.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace tagwright {
namespace {

// Tests how a distribution of 32 counts becomes two peaks, a middle, candidate levels and a
// proposed threshold, and how finer thresholds and texts are derived from the peaks. Counts()
// turns a sparse map of level to count into the full array that SensingAnalysis takes; levels left
// out are zero. Tables of worked cases fix the exact results, while the bounds tests feed single
// counts and random data and check that levels stay on the scale, because a level is also used to
// look up a count.
SensingCounts Counts(const std::map<int, uint16_t>& nonZero) {
  SensingCounts c{};
  for (const auto& [level, count] : nonZero) c[static_cast<size_t>(level)] = count;
  return c;
}

// Both ends are included; a last below first gives an empty list.
std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

const std::map<int, uint16_t> WORKED = {{3, 500}, {4, 900}, {5, 300}, {20, 50}, {21, 200}, {22, 150}};

// Despite its name, middleGapValue is compared for both media: it is the scale value of
// defaultLevel, (level + 1) * 8.
struct AnalysisCase {
  const char* name;
  int type;
  std::map<int, uint16_t> counts;
  int lo, hi, mid;
  std::vector<int> candidates;
  int defaultLevel;
  int middleGapValue;
  bool extra;
};

class Analysis : public ::testing::TestWithParam<AnalysisCase> {};

// The media type decides which side of the middle is proposed. For gap the candidates run from mid
// to hi - 1 and the default is (mid + hi) / 2; for black mark they run from lo + 1 to mid and the
// default is (lo + mid) / 2. The worked distribution with lo 4, mid 12 and hi 21 gives 12 to 20
// with default 16, or 5 to 12 with default 8. Divisions round down.
TEST_P(Analysis, PeaksCandidatesAndProposal) {
  const AnalysisCase& c = GetParam();
  const SensingResult r = SensingAnalysis(Counts(c.counts), c.type);
  EXPECT_EQ(r.lo, c.lo);
  EXPECT_EQ(r.hi, c.hi);
  EXPECT_EQ(r.mid, c.mid);
  EXPECT_EQ(r.candidates, c.candidates);
  EXPECT_EQ(r.defaultLevel, c.defaultLevel);
  EXPECT_EQ(LevelValue(r.defaultLevel), c.middleGapValue);
  EXPECT_EQ(r.NeedsExtra(), c.extra);
}

// Without any counts the result falls to one end of the scale, the top level 31 for gap and level
// 0 for black mark, with no candidates. Where no count is above 100, hi can end up below lo, as in
// the case with 12 and 10, so callers must not assume the peaks are in order.
INSTANTIATE_TEST_SUITE_P(
    Distributions, Analysis,
    ::testing::Values(
        AnalysisCase{"WorkedExampleGap", SENSING_GAP, WORKED, 4, 21, 12, Range(12, 20), 16, 136, false},
        AnalysisCase{"WorkedExampleBlackMark", SENSING_BLACK_MARK, WORKED, 4, 21, 12, Range(5, 12), 8, 72, false},
        AnalysisCase{"AllZeroGap", SENSING_GAP, {}, 31, 31, 31, {}, 31, 256, true},
        AnalysisCase{"EmptyBlackMark", SENSING_BLACK_MARK, {}, 0, 0, 0, {}, 0, 8, true},
        AnalysisCase{"BlackMarkCountsOnLevelZeroOnly", SENSING_BLACK_MARK, {{0, 700}}, 0, 0, 0, {}, 0, 8, true},
        AnalysisCase{"ClustersOnTenAndTwelveGap", SENSING_GAP, {{10, 500}, {12, 300}}, 10, 12, 11, {11}, 11, 96, true},
        AnalysisCase{"ClustersOnTenAndTwelveBlackMark",
                     SENSING_BLACK_MARK,
                     {{10, 300}, {12, 500}},
                     10,
                     12,
                     11,
                     {11},
                     10,
                     88,
                     true},
        AnalysisCase{"SingleClusterGap", SENSING_GAP, {{5, 200}, {6, 800}, {7, 300}}, 6, 7, 6, {6}, 6, 56, true},
        AnalysisCase{
            "SingleClusterBlackMark", SENSING_BLACK_MARK, {{5, 200}, {6, 800}, {7, 300}}, 5, 6, 5, {}, 5, 48, true},
        // Small counts only (none above 100): the search falls back to the top.
        AnalysisCase{"NoRealClusterGap", SENSING_GAP, {{10, 50}, {12, 40}}, 12, 10, 20, {}, 15, 128, true},
        // A count that drops to under a quarter inside the range ends the
        // first cluster there and moves the middle.
        AnalysisCase{"SharpStepGap",
                     SENSING_GAP,
                     {{2, 150}, {3, 1000}, {4, 100}, {5, 20}, {20, 300}},
                     3,
                     20,
                     12,
                     Range(12, 19),
                     16,
                     136,
                     false},
        AnalysisCase{"FiveDigitCountsGap",
                     SENSING_GAP,
                     {{3, 40000}, {4, 65535}, {5, 12000}, {25, 30000}},
                     4,
                     25,
                     14,
                     Range(14, 24),
                     19,
                     160,
                     false}),
    [](const ::testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

TEST(AnalysisBounds, EveryLevelOfEveryResultLiesOnTheScale) {
  // One count of each size on each level, both media: nothing leaves 0..31.
  for (int type : {SENSING_GAP, SENSING_BLACK_MARK})
    for (int level = 0; level < SENSING_LEVELS; ++level)
      for (uint16_t count : {uint16_t{1}, uint16_t{101}, uint16_t{65535}}) {
        const SensingResult r = SensingAnalysis(Counts({{level, count}}), type);
        for (int v : {r.lo, r.hi, r.mid, r.defaultLevel}) {
          EXPECT_GE(v, 0) << type << " " << level;
          EXPECT_LT(v, SENSING_LEVELS) << type << " " << level;
        }
      }
}

TEST(AnalysisBounds, GarbageFromThePrinterStaysOnTheScale) {
  // Replies of any bytes at all: sparse and dense, small and huge counts.
  std::mt19937 random(20261222);
  // The generator has a fixed seed and its sequence is set by the C++ standard, so a failing round
  // comes back on the next run.
  for (int round = 0; round < 20000; ++round) {
    SensingCounts c{};
    const int density = static_cast<int>(random() % 4);
    for (auto& v : c) {
      // A density of 0 fills about a quarter of the levels, and 3 fills all of them.
      if (random() % 4 > static_cast<unsigned>(density)) continue;
      // Odd rounds stay below 200, close to the limit of 100, while even rounds use the full
      // 16-bit range.
      v = static_cast<uint16_t>(round % 2 ? random() % 200 : random());
    }
    for (int type : {SENSING_GAP, SENSING_BLACK_MARK}) {
      const SensingResult r = SensingAnalysis(c, type);
      for (int v : {r.lo, r.hi, r.mid, r.defaultLevel}) {
        // ASSERT ends the test at the first bad round, so one fault does not print thousands of
        // failures.
        ASSERT_GE(v, 0) << round;
        ASSERT_LT(v, SENSING_LEVELS) << round;
      }
      for (int level : r.candidates) {
        ASSERT_GE(level, 0) << round;
        ASSERT_LT(level, SENSING_LEVELS) << round;
      }
    }
  }
}

// When offered is false the values are not compared, and both captions are expected to be empty.
struct ExtraCase {
  const char* name;
  int type, lo, hi;
  bool offered;
  std::array<int, 8> values;
  std::string firstCaption, lastCaption;
};

class Extra : public ::testing::TestWithParam<ExtraCase> {};

// The captions are built from the choices even when none are offered, so the text function has to
// accept that state.
TEST_P(Extra, CaptionsAndValueOfTheFifthButton) {
  const ExtraCase& c = GetParam();
  const ExtraChoices choices = ExtraThresholds(c.lo, c.hi, c.type);
  EXPECT_EQ(choices.offered, c.offered);
  const auto captions = ExtraCaptions(choices);
  if (c.offered) {
    EXPECT_EQ(choices.values, c.values);
  }
  EXPECT_EQ(captions.front(), c.firstCaption);
  EXPECT_EQ(captions.back(), c.lastCaption);
}

// Choices exist for a distance of 1, 2 or 3 between the peaks, but not for 0, 4 or a negative one.
// Values fall by one for gap and rise by one for black mark. They move by 8 with each level: gap
// peaks 10 and 13 start at 68, so peaks 0 and 3 start at 68 - 80 = -12, which the caption writes
// as a minus sign and three digits.
INSTANTIATE_TEST_SUITE_P(
    Distances, Extra,
    ::testing::Values(
        ExtraCase{"GapTwo", SENSING_GAP, 10, 12, true, {94, 93, 92, 91, 90, 89, 88, 87}, "094 :", "087 :"},
        ExtraCase{"BlackMarkTwo", SENSING_BLACK_MARK, 10, 12, true, {82, 83, 84, 85, 86, 87, 88, 89}, "082 :", "089 :"},
        ExtraCase{"GapOne", SENSING_GAP, 10, 11, true, {85, 84, 83, 82, 81, 80, 79, 78}, "085 :", "078 :"},
        ExtraCase{"BlackMarkOne", SENSING_BLACK_MARK, 10, 11, true, {83, 84, 85, 86, 87, 88, 89, 90}, "083 :", "090 :"},
        ExtraCase{"GapThree", SENSING_GAP, 10, 13, true, {68, 67, 66, 65, 64, 63, 62, 61}, "068 :", "061 :"},
        ExtraCase{
            "BlackMarkThree", SENSING_BLACK_MARK, 10, 13, true, {92, 93, 94, 95, 96, 97, 98, 99}, "092 :", "099 :"},
        ExtraCase{"GapThreeFromLevelZero",
                  SENSING_GAP,
                  0,
                  3,
                  true,
                  {-12, -13, -14, -15, -16, -17, -18, -19},
                  "-012 :",
                  "-019 :"},
        ExtraCase{"Zero", SENSING_GAP, 31, 31, false, {}, "", ""},
        ExtraCase{"Four", SENSING_BLACK_MARK, 4, 8, false, {}, "", ""},
        ExtraCase{"Negative", SENSING_GAP, 12, 10, false, {}, "", ""}),
    [](const ::testing::TestParamInfo<ExtraCase>& info) { return std::string(info.param.name); });

// These texts end in a space after the colon, unlike the captions of the choices.
TEST(ExtraTexts, PeakLines) {
  EXPECT_EQ(ExtraLevelText(10), "088 : ");
  EXPECT_EQ(ExtraLevelText(31), "256 : ");
  EXPECT_EQ(ExtraCountText(7), "007");
  EXPECT_EQ(ExtraCountText(65535), "65535");
}

TEST(ChartDescription, NamesPeaksAndThreshold) {
  const SensingCounts worked = Counts(WORKED);
  EXPECT_EQ(DistributionDescription(true, worked, 4, 21, 136),
            "Peaks at levels 040 (count 900) and 176 (count 200); threshold 136");
  // Equal peaks are described once, in the singular, even when their count is zero.
  EXPECT_EQ(DistributionDescription(true, Counts({}), 31, 31, 256), "Peak at level 256 (count 0); threshold 256");
  EXPECT_EQ(DistributionDescription(false, worked, 4, 21, 136), "No distribution measured");
}

}  // namespace
}  // namespace tagwright
