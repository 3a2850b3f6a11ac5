// The font finder's searches and its comparison label.
#include "tester/core/font_finder_search.h"

#include <gtest/gtest.h>

#include <limits>

#include "language/bitmap_font_table.h"

namespace tagwright {
namespace {

// Checks the two font searches against known sizes, and the label that prints both proposals for
// comparison. Sizes go in as millimetres and are compared with font sizes in dots, at 8 dots per
// mm; a proposal is a font number with a horizontal and a vertical multiplier, or nothing. The
// table rows pin single results, while a brute-force loop over all fonts and multipliers confirms
// the nearest search and its tie rule independently.
struct SearchCase {
  const char* name;
  float widthMm, heightMm;
  std::optional<FontChoice> nearest;
  std::optional<FontChoice> larger;
};

// Turns a proposal into text so that a mismatch reads clearly and a missing proposal compares like
// any other. The distance is not included, which is why the table rows can leave it unset.
std::string Describe(const std::optional<FontChoice>& c) {
  if (!c) return "none";
  return std::to_string(c->font) + " x" + std::to_string(c->xMulti) + " y" + std::to_string(c->yMulti);
}

class FontSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(FontSearchTest, FindsTheFonts) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(Describe(FindNearestFont(c.widthMm, c.heightMm)), Describe(c.nearest));
  EXPECT_EQ(Describe(FindLargerFont(c.widthMm, c.heightMm)), Describe(c.larger));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FontSearchTest,
    testing::Values(
        // 24 x 40 dots: fonts 1, 2 and 5 tie at 32 in the second search; the last wins.
        SearchCase{"Defaults3x5", 3, 5, FontChoice{0, 3, 3}, FontChoice{5, 1, 1}},
        SearchCase{"ExactFit5x9", 5, 9, FontChoice{1, 4, 4}, FontChoice{6, 1, 1}},
        SearchCase{"Small2x3", 2, 3, FontChoice{0, 2, 2}, FontChoice{3, 1, 1}},
        SearchCase{"Large10x20", 10, 20, FontChoice{5, 3, 4}, FontChoice{6, 2, 2}},
        // Font 6 at 1 x 1 exactly: no larger font, and no smaller multiplier.
        SearchCase{"LargestFontNoLarger", 5, 8.75f, FontChoice{6, 1, 1}, std::nullopt},
        // Font 0 at 1 x 1 exactly: multipliers of 1 leave nothing smaller.
        SearchCase{"MultiplierOneNoLarger", 1, 1.625f, FontChoice{0, 1, 1}, std::nullopt},
        SearchCase{"FarBeyondEveryFont", 100, 100, std::nullopt, std::nullopt},
        SearchCase{"Negative", -10, -10, std::nullopt, std::nullopt},
        SearchCase{"Zero", 0, 0, FontChoice{0, 1, 1}, std::nullopt},
        SearchCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 3, std::nullopt, std::nullopt},
        SearchCase{"Infinite", std::numeric_limits<float>::infinity(), 3, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontSearch, DistanceOfTheWorkedCaseAndTiesGoToTheLaterCandidate) {
  // The distance is the sum of the squared differences in dots, with no square root: 10 x 20 mm is
  // 80 x 160 dots, and 272 is 4² + 16². Likewise 32 is 4² + 4².
  EXPECT_DOUBLE_EQ(FindNearestFont(10, 20)->distance, 272);
  EXPECT_DOUBLE_EQ(FindLargerFont(3, 5)->distance, 32);
  // Over a grid of sizes, many of which put several candidates at the same
  // distance, the result is the last candidate at the smallest distance.
  for (float w : {1.5f, 2.25f, 3.0f, 4.0f, 6.5f}) {
    for (float h : {2.0f, 2.75f, 5.5f, 8.0f}) {
      // Starts above any distance the grid can reach, so the first candidate is always taken.
      double best = 1e300;
      FontChoice last{};
      for (int f = 0; f < BitmapFontTable::COUNT; ++f)
        for (int x = 1; x <= 4; ++x)
          for (int y = 1; y <= 4; ++y) {
            // Multiplying by 8.0 makes the arithmetic double. All grid sizes are whole numbers of
            // dots, for example 2.75 mm = 22, so equal distances compare as exactly equal.
            double dw = w * 8.0 - BitmapFontTable::Width(f) * x, dh = h * 8.0 - BitmapFontTable::Height(f) * y;
            double d = dw * dw + dh * dh;
            // With <= a later candidate replaces an equal one. The loop order of font, then x,
            // then y is therefore part of the expected result.
            if (d <= best) best = d, last = {f, x, y, d};
          }
      ASSERT_TRUE(FindNearestFont(w, h)) << w << "x" << h;
      EXPECT_EQ(Describe(FindNearestFont(w, h)), Describe(last)) << w << "x" << h;
    }
  }
}

TEST(FontComparison, BuildsBothRowsFromTheProposals) {
  // Lines end in a lone CR. The nearest font prints at y = 50 and the larger one at y = 350.
  EXPECT_EQ(BuildFontComparisonCommand(FontChoice{3, 1, 1}, FontChoice{3, 1, 1}),
            "SL600,0,C\rT50,50,3,1,1,0,0,N,N,'TEST148'\rT50,350,3,1,1,0,0,N,N,'TEST148'\rP1\r");
  EXPECT_EQ(BuildFontComparisonCommand(FontChoice{0, 3, 3}, FontChoice{5, 1, 1}),
            "SL600,0,C\rT50,50,0,3,3,0,0,N,N,'TEST148'\rT50,350,5,1,1,0,0,N,N,'TEST148'\rP1\r");
}

TEST(FontComparison, AMissingProposalLeavesItsRowOut) {
  EXPECT_EQ(BuildFontComparisonCommand(FontChoice{6, 1, 1}, std::nullopt),
            "SL600,0,C\rT50,50,6,1,1,0,0,N,N,'TEST148'\rP1\r");
  // The remaining row keeps its own position, y = 350, instead of moving up.
  EXPECT_EQ(BuildFontComparisonCommand(std::nullopt, FontChoice{4, 2, 1}),
            "SL600,0,C\rT50,350,4,2,1,0,0,N,N,'TEST148'\rP1\r");
  // With nothing to compare there is no label at all, not an empty one that would still feed
  // through "P1".
  EXPECT_EQ(BuildFontComparisonCommand(std::nullopt, std::nullopt), "");
}

}  // namespace
}  // namespace tagwright
