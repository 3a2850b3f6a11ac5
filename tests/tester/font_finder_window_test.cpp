// The font finder window: its displays, its searches and the comparison print.
#include "tester/font_finder_window.h"

#include <QGroupBox>
#include <QPushButton>

#include "barcode_window_fixture.h"

namespace tagwright {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with a freshly opened window
// and its initial displays.
class FontFinderWindowTest : public WindowTest {
 protected:
  FontFinderWindow window{port, nullptr};
  // Both groups have fields with the same labels, so the lookup goes through the group box first.
  // The doubled ampersand in a title is Qt's way to show a single one.
  QStringList Shown(const QString& group) {
    auto* box = Find<QGroupBox>(window, group);
    return {TextOf(*box, "Font"), TextOf(*box, "X Multi"), TextOf(*box, "Y Multi")};
  }
  // The buttons are found by object name, which has to stay as it is even if their captions
  // change.
  void FindMost() { window.findChild<QPushButton*>("findMostSimilar")->click(); }
  void FindRound() { window.findChild<QPushButton*>("findSimilarRound")->click(); }
  void Size(const QString& w, const QString& h) {
    Type(window, "Width", w);
    Type(window, "Height", h);
  }
};

TEST_F(FontFinderWindowTest, PrintRightAfterOpeningSendsTheInitialDisplays) {
  EXPECT_EQ(window.windowTitle(), "Font Finder");
  EXPECT_EQ(TextOf(window, "Width"), "3");
  EXPECT_EQ(TextOf(window, "Height"), "5");
  EXPECT_EQ(Shown("Most Similar"), (QStringList{"3", "1", "1"}));
  EXPECT_EQ(Shown("Similar && Round"), (QStringList{"3", "1", "1"}));
  Press(window, "Print for comparsion");
  // One write holds the whole comparison: the most similar font at y 50, the round one at y 350.
  EXPECT_EQ(
      device->Writes(),
      (std::vector<std::string>{"SL600,0,C\rT50,50,3,1,1,0,0,N,N,'TEST148'\rT50,350,3,1,1,0,0,N,N,'TEST148'\rP1\r"}));
}

TEST_F(FontFinderWindowTest, EachFindFillsItsOwnGroupAndThePrintUsesBoth) {
  FindMost();
  EXPECT_EQ(Shown("Most Similar"), (QStringList{"0", "3", "3"}));
  EXPECT_EQ(Shown("Similar && Round"), (QStringList{"3", "1", "1"}));
  FindRound();
  EXPECT_EQ(Shown("Similar && Round"), (QStringList{"5", "1", "1"}));
  Size("10", "20");
  FindMost();
  EXPECT_EQ(Shown("Most Similar"), (QStringList{"5", "3", "4"}));
  // No search runs on printing: the other group still shows the 3 x 5 result.
  Press(window, "Print for comparsion");
  EXPECT_EQ(device->Written(), "SL600,0,C\rT50,50,5,3,4,0,0,N,N,'TEST148'\rT50,350,5,1,1,0,0,N,N,'TEST148'\rP1\r");
}

TEST_F(FontFinderWindowTest, ASearchWithoutResultShowsDashesAndPrintsNoRowForIt) {
  // An exact match satisfies the first search, while the second one looks for something larger and
  // finds nothing.
  Size("5", "8.75");  // font 6 exactly: nothing larger
  FindMost();
  FindRound();
  EXPECT_EQ(Shown("Most Similar"), (QStringList{"6", "1", "1"}));
  EXPECT_EQ(Shown("Similar && Round"), (QStringList{"-", "-", "-"}));
  Press(window, "Print for comparsion");
  EXPECT_EQ(device->Written(), "SL600,0,C\rT50,50,6,1,1,0,0,N,N,'TEST148'\rP1\r");

  // Only the first search is run again; the round group still has its dashes from 5 x 8.75, so
  // both groups are now without a result.
  Size("100", "100");
  FindMost();
  EXPECT_EQ(Shown("Most Similar"), (QStringList{"-", "-", "-"}));
  // The earlier print is already recorded, so the check is that the number of writes does not
  // grow.
  const size_t writes = device->Writes().size();
  Press(window, "Print for comparsion");
  EXPECT_EQ(device->Writes().size(), writes);  // nothing left to compare
  EXPECT_TRUE(services.messages.messages.empty());
}

TEST_F(FontFinderWindowTest, AnUnreadableSizeIsPromptedAndTheTypedTextKept) {
  Size("abc", "9");
  FindMost();
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, "Please enter a number.");
  EXPECT_EQ(TextOf(window, "Width"), "abc");
  // The valid height is not taken on its own either: the result below is that of 3 x 5, as in the
  // test of the two groups.
  EXPECT_EQ(TextOf(window, "Height"), "9");
  // The search went on with the values taken (3 x 5).
  EXPECT_EQ(Shown("Most Similar"), (QStringList{"0", "3", "3"}));
}

}  // namespace
}  // namespace tagwright
