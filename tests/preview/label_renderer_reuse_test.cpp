// The renderer's memory and bounds: an edit redraws only the label it
// touches (the others come back as they were, their problems on their new
// lines), and a text that asks for more drawing than one preview does is
// drawn up to the bound with the rest listed.
#include <gtest/gtest.h>

#include <string>

#include "preview/label_renderer.h"

namespace tagwright {
namespace {

TEST(LabelRendererReuse, AnEditRedrawsOnlyTheLabelItTouches) {
  // Label 1 holds an EAN-13 that cannot encode letters: its problem moves
  // with it when a line is put in front.
  const std::string first = "SW200\r\nSL100,24,G\r\nB110,10,7,2,7,50,0,1,'ABC'\r\nBD0,0,9,9,O\r\nP1\r\n";
  const std::string second = "BD0,0,50,50,O\r\nP2,1\r\n";
  LabelRenderer renderer;
  const LabelRendering before = renderer.Render(first + second);
  ASSERT_EQ(before.labels.size(), 2u);
  ASSERT_EQ(before.problems.size(), 1u);
  EXPECT_EQ(before.problems[0].line, 3);

  const LabelRendering after = renderer.Render("SS3\r\n" + first + "BD0,0,60,60,O\r\nP2,1\r\n");
  ASSERT_EQ(after.labels.size(), 2u);
  EXPECT_EQ(after.labels[0].image.cacheKey(), before.labels[0].image.cacheKey());
  EXPECT_NE(after.labels[1].image.cacheKey(), before.labels[1].image.cacheKey());
  EXPECT_EQ(after.labels[1].copies, 2);
  ASSERT_EQ(after.problems.size(), 1u);
  EXPECT_EQ(after.problems[0].line, 4);
  EXPECT_EQ(after.problems[0].text, before.problems[0].text);

  // The same drawing as from scratch.
  const LabelRendering fresh = RenderLabelCommands("SS3\r\n" + first + "BD0,0,60,60,O\r\nP2,1\r\n");
  ASSERT_EQ(fresh.labels.size(), 2u);
  EXPECT_EQ(after.labels[0].image, fresh.labels[0].image);
  EXPECT_EQ(after.labels[1].image, fresh.labels[1].image);
}

TEST(LabelRendererReuse, DrawingStopsAtItsBoundAndSaysWhere) {
  std::string text = "SW3000\r\nSL8000,24,G\r\n";
  const long long perItem = 3000LL * 8000;
  const int items = static_cast<int>(PREVIEW_MAX_WORK / perItem) + 3;
  for (int i = 0; i < items; ++i) text += "BD0,0,2999,7999,E\r\n";
  text += "P1\r\n";
  const LabelRendering r = RenderLabelCommands(text);
  ASSERT_EQ(r.labels.size(), 1u);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].line, 3 + static_cast<int>(PREVIEW_MAX_WORK / (perItem + 64)));
  EXPECT_NE(r.problems[0].text.find("nothing is drawn"), std::string::npos);
}

TEST(LabelRendererReuse, TheDotLimitNamesTheLineOfTheFirstLabelBeyondIt) {
  // Three labels of 24 million dots: the third is beyond 64 million; without
  // a print command it is named by its first item.
  const std::string big = "SW3000\r\nSL8000,24,G\r\n";
  const LabelRendering r = RenderLabelCommands(big + "P1\r\nP1\r\n\r\nBD0,0,1,1,O\r\n");
  EXPECT_EQ(r.labels.size(), 2u);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].line, 6) << r.problems[0].text;
  EXPECT_NE(r.problems[0].text.find("million dots"), std::string::npos);
}

TEST(LabelRendererReuse, LongTextsAreCutWithANote) {
  const LabelRendering r = RenderLabelCommands("T0,0,0,1,1,0,0,N,N,'" + std::string(5000, 'x') + "'\r\nP1\r\n");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].line, 1);
  EXPECT_NE(r.problems[0].text.find("first 2000 characters"), std::string::npos);
}

}  // namespace
}  // namespace tagwright
