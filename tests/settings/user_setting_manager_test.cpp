// The User Setting Manager: its tabs, how it ends, and its defaults.
#include "settings/user_setting_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/tool_windows.h"
#include "page_fixture.h"
#include "settings/print_page.h"
#include "settings/serial_page.h"
#include "ui/tab_page_host.h"

namespace tagwright::test {
namespace {

class UserSettingManagerTest : public PageFixture {};

// Opens the window without a scripted reply, so the empty event list at the end shows that neither
// building it nor changing tabs reaches the port.
TEST_F(UserSettingManagerTest, FiveTabsSerialFirstAndNothingSent) {
  UserSettingManager manager(port());
  EXPECT_EQ(manager.windowTitle(), QStringLiteral("User Setting Manager"));
  ui::TabPageHost* host = manager.Host();
  ASSERT_EQ(host->PageCount(), 5);
  // The doubled ampersand is Qt's escape for a literal one; a single & would mark a shortcut key.
  // tabText returns the caption with the escape still in it.
  const QStringList captions = {"Serial", "Language", "Print&&Page", "Hardware Info", "Printer Info"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(host->Strip()->tabText(i), captions[i]);
  EXPECT_EQ(host->SwitchingRule(), ui::TabPageHost::Switching::OnStripClick);
  EXPECT_EQ(host->ShownIndex(), 0);
  EXPECT_EQ(host->Page(0), manager.Serial());
  EXPECT_EQ(host->Page(2), manager.Print());
  EXPECT_EQ(manager.CloseButton()->text(), QStringLiteral("Close"));
  manager.show();
  // A real click on the strip is needed, as the host switches pages on strip clicks. The window is
  // shown first so that the tab has a place to click.
  QTest::mouseClick(host->Strip(), Qt::LeftButton, {}, host->Strip()->tabRect(2).center());
  EXPECT_EQ(host->ShownIndex(), 2);
  EXPECT_TRUE(script->events.empty());  // opening and switching talk to no printer
}

TEST_F(UserSettingManagerTest, CloseEnterAndEscapeEndTheWindow) {
  // A new window for each way, since the one before has been closed; a failure prints the way's
  // number.
  for (int way = 0; way < 3; ++way) {
    UserSettingManager manager(port());
    manager.show();
    if (way == 0) manager.CloseButton()->click();
    if (way == 1) QTest::keyClick(&manager, Qt::Key_Escape);
    if (way == 2) QTest::keyClick(&manager, Qt::Key_Return);
    EXPECT_FALSE(manager.isVisible()) << way;
  }
}

TEST_F(UserSettingManagerTest, EachOpeningStartsFromTheDefaults) {
  // One reply is enough: the first opening reads the printer, the second must not.
  script->replies.push_back("\x35");
  // Each step plays the user for one opening, in order. The first leaves a value in the list that
  // the second would see if the window were reused.
  services.modal.steps.push_back([](QDialog& d) {
    auto& m = static_cast<UserSettingManager&>(d);
    m.Serial()->Get();
    EXPECT_EQ(m.Serial()->List(0)->currentText(), QStringLiteral("Software"));
    return 0;
  });
  services.modal.steps.push_back([](QDialog& d) {
    auto& m = static_cast<UserSettingManager&>(d);
    // In Qt an index of -1 means nothing is chosen.
    EXPECT_EQ(m.Serial()->List(0)->currentIndex(), -1);
    EXPECT_FALSE(m.Serial()->SetButton()->isEnabled());
    return 0;
  });
  ToolWindowTable table;
  RegisterToolWindows(table, port());
  const ToolWindowTable::Opener* open = table.Find("User Setting Manager");
  // The opener is called through this pointer next, so a missing entry has to end the test here.
  ASSERT_NE(open, nullptr);
  (*open)(nullptr);
  (*open)(nullptr);
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"User Setting Manager", "User Setting Manager"}));
}

}  // namespace
}  // namespace tagwright::test
