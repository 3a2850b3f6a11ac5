// Both switching rules of the tab host.
#include "ui/tab_page_host.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

namespace tagwright::test {
namespace {

// A window with a host of three pages, each with one edit.
class HostWindow {
 public:
  // The layout and the host are parented to the window, and each edit to its page, so the raw
  // pointers in host and edits stay usable only while this object lives.
  explicit HostWindow(ui::TabPageHost::Switching switching) {
    auto* layout = new QVBoxLayout(&window);
    host = new ui::TabPageHost(switching, &window);
    layout->addWidget(host);
    // In a tab caption Qt reads a single & as the mark of a shortcut letter, and && as one literal
    // ampersand. The second caption is there to exercise that escape.
    for (const char* caption : {"One", "Two&&Three", "Four"}) {
      auto* page = new QWidget;
      auto* pageLayout = new QVBoxLayout(page);
      auto* edit = new QLineEdit(page);
      pageLayout->addWidget(edit);
      edits.push_back(edit);
      host->AddPage(QString::fromLatin1(caption), page);
    }
    window.resize(400, 300);
    // isVisible() is true only when the whole chain of parents is shown, and hasFocus() needs an
    // active window. The page and focus checks below rest on these three steps.
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void Click(int tab) { QTest::mouseClick(host->Strip(), Qt::LeftButton, {}, host->Strip()->tabRect(tab).center()); }
  void Key(Qt::Key key) {
    // A switch of page can leave the focus in that page's edit, so it is brought back to the strip
    // before the key is sent.
    host->Strip()->setFocus();
    QTest::keyClick(host->Strip(), key);
  }
  QWidget window;
  ui::TabPageHost* host;
  std::vector<QLineEdit*> edits;
};

TEST(TabPageHostStripClick, FirstPageShownAndOthersHidden) {
  HostWindow w(ui::TabPageHost::Switching::OnStripClick);
  EXPECT_EQ(w.host->PageCount(), 3);
  EXPECT_EQ(w.host->ShownIndex(), 0);
  EXPECT_TRUE(w.host->Page(0)->isVisible());
  EXPECT_FALSE(w.host->Page(1)->isVisible());
  EXPECT_FALSE(w.host->Page(2)->isVisible());
  // The strip keeps the escaped caption, while the accessible name is read out as text and so has
  // the doubled ampersand reduced to one.
  EXPECT_EQ(w.host->Strip()->tabText(1), QStringLiteral("Two&&Three"));
  EXPECT_EQ(w.host->Page(1)->accessibleName(), QStringLiteral("Two&Three"));
}

TEST(TabPageHostStripClick, KeyboardMovesTheHighlightButNotThePage) {
  HostWindow w(ui::TabPageHost::Switching::OnStripClick);
  w.Key(Qt::Key_Right);
  EXPECT_EQ(w.host->Strip()->currentIndex(), 1);
  EXPECT_EQ(w.host->ShownIndex(), 0);
  EXPECT_TRUE(w.host->Page(0)->isVisible());
  // A click on the highlighted tab now shows it.
  w.Click(1);
  // The highlight was on tab 1 before the click, so the click changes no selection. A host that
  // listened for selection changes alone would stay on page 0 here.
  EXPECT_EQ(w.host->ShownIndex(), 1);
  EXPECT_TRUE(w.host->Page(1)->isVisible());
  EXPECT_FALSE(w.host->Page(0)->isVisible());
}

TEST(TabPageHostStripClick, SpaceOnTheStripShowsTheHighlightedPage) {
  HostWindow w(ui::TabPageHost::Switching::OnStripClick);
  w.Key(Qt::Key_Right);
  w.Key(Qt::Key_Right);
  // Two steps to the right take the highlight from tab 0 to tab 2, and the page stays until Space
  // is pressed.
  EXPECT_EQ(w.host->ShownIndex(), 0);
  w.Key(Qt::Key_Space);
  EXPECT_EQ(w.host->ShownIndex(), 2);
  EXPECT_TRUE(w.host->Page(2)->isVisible());
  EXPECT_TRUE(w.edits[2]->hasFocus());
}

TEST(TabPageHostStripClick, ClickSwitchesKeepsFieldsAndGivesFocus) {
  HostWindow w(ui::TabPageHost::Switching::OnStripClick);
  w.edits[0]->setText(QStringLiteral("typed"));
  w.Click(2);
  EXPECT_EQ(w.host->ShownIndex(), 2);
  EXPECT_TRUE(w.host->Page(2)->isVisible());
  EXPECT_TRUE(w.edits[2]->hasFocus());
  w.Click(0);
  EXPECT_EQ(w.host->ShownIndex(), 0);
  EXPECT_EQ(w.edits[0]->text(), QStringLiteral("typed"));
}

// Assistive technology's action on a tab shows that page, under both rules.
TEST(TabPageHostBoth, ATabsAccessibleActionShowsItsPage) {
  for (auto rule : {ui::TabPageHost::Switching::OnStripClick, ui::TabPageHost::Switching::FollowSelection}) {
    // A new window for each rule starts on page 0 again, so the second round can't pass on the
    // page left by the first.
    HostWindow w(rule);
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(w.host->Strip());
    ASSERT_NE(strip, nullptr);
    QAccessibleInterface* tab = nullptr;
    // The tab is found by its name and not by its position, since a tab bar can expose children
    // that are not tabs, such as scroll buttons.
    for (int i = 0; i < strip->childCount(); ++i)
      if (strip->child(i)->text(QAccessible::Name) == QStringLiteral("Four")) tab = strip->child(i);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->actionInterface(), nullptr);
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.host->ShownIndex(), 2);
    EXPECT_TRUE(w.host->Page(2)->isVisible());
  }
}

TEST(TabPageHostFollowSelection, PageFollowsKeyboardAndMouse) {
  HostWindow w(ui::TabPageHost::Switching::FollowSelection);
  EXPECT_EQ(w.host->ShownIndex(), 0);
  w.Key(Qt::Key_Right);
  EXPECT_EQ(w.host->ShownIndex(), 1);
  EXPECT_TRUE(w.host->Page(1)->isVisible());
  EXPECT_FALSE(w.host->Page(0)->isVisible());
  w.Click(2);
  EXPECT_EQ(w.host->ShownIndex(), 2);
  EXPECT_TRUE(w.host->Page(2)->isVisible());
  // No key or mouse event is involved here: the page has to follow the strip's own change of
  // index.
  w.host->Strip()->setCurrentIndex(0);  // any change of the selection
  EXPECT_EQ(w.host->ShownIndex(), 0);
}

TEST(TabPageHostBoth, OwnsItsPages) {
  // A QPointer becomes null when its object is destroyed. The host has no parent and dies at the
  // end of the inner scope, so a null pointer after it shows that the page went too.
  QPointer<QWidget> page;
  {
    ui::TabPageHost host(ui::TabPageHost::Switching::FollowSelection);
    page = new QWidget;
    host.AddPage(QStringLiteral("A"), page);
  }
  EXPECT_TRUE(page.isNull());
}

}  // namespace
}  // namespace tagwright::test
