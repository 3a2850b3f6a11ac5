// End to end: the tester's sends reach the virtual printer on loopback
// unchanged.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "e2e_fixture.h"
#include "tester/bitmap_text_builder.h"
#include "tester/core/label_commands.h"
#include "tester/printing_setting_builder.h"
#include "tester/tester_window.h"
#include "ui/exchange.h"
#include "ui/widgets.h"

namespace tagwright {
namespace {

// Connected over loopback Ethernet before each test.
class TesterEndToEnd : public EndToEndTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up before ConnectEthernet runs; a test then finds port
    // already open.
    EndToEndTest::SetUp();
    ConnectEthernet();
  }
};

TEST_F(TesterEndToEnd, MultiSendDeliversTheTextEachTimeByteExact) {
  std::string text = "SW812\r\nT20,20,3,1,1,0,0,N,N,'";
  // Puts each byte from 0x20 to 0xFF inside the quoted field except the apostrophe, which would
  // end the field early.
  for (int c = 0x20; c < 0x100; ++c)
    if (c != '\'') text += static_cast<char>(c);
  text += "'\r\n";
  while (text.size() < 9000) text += "BD100,100,800,120,O\r\n";
  text += "P1";
  TesterWindow w(*port);
  w.ShowCommandText(text);
  auto* count = qobject_cast<ui::SpinEdit*>(ui::FindControl(w, "Send count"));
  ASSERT_NE(count, nullptr);
  count->SetText("2");
  ASSERT_TRUE(ui::ClickButton(w, "Multi Send"));
  // Both sends arrive back to back, so twice the length is asked for and nothing may stand between
  // the two copies.
  EXPECT_EQ(Received(2 * text.size()), text + text);
  EXPECT_EQ(qobject_cast<QLabel*>(ui::FindControl(w, "Sent counter"))->text(), "2");
  // Over 8192 bytes: two pauses after the first two pieces of each send.
  EXPECT_EQ(clock.sleeps, (std::vector<int>{500, 500, 500, 500}));
  EXPECT_TRUE(alerts.entries.empty());
}

TEST_F(TesterEndToEnd, BuilderTestPrintsArriveUnchanged) {
  BitmapTextBuilder bitmap(*port);
  std::string text = "Label\xA0";
  for (int c = 0x80; c <= 0xFF; ++c) text += static_cast<char>(c);
  auto* edit = qobject_cast<QLineEdit*>(ui::FindControl(bitmap, "Text"));
  ASSERT_NE(edit, nullptr);
  // The bytes become characters here and the builder has to turn them back, so the high half of
  // the code page is tested in both directions.
  edit->setText(ui::TextOfBytes(text, DefaultTextCodePage()));
  ASSERT_TRUE(ui::ClickButton(bitmap, "Test Print"));
  // This builder ends its lines with a lone CR, not with the CR LF pairs typed for Multi Send.
  const std::string first = "T20,20,3,1,1,0,0,N,N,'" + text + "'\rP1\r";
  EXPECT_EQ(Received(first.size()), first);

  PrintingSettingBuilder setting(*port);
  ASSERT_TRUE(ui::ClickButton(setting, "Test Print"));
  const std::string second = BuildPrintingSettingTestPrint(PrintingSettingValues{});
  // Received counts from the start of the test, so the first print is still in front of the
  // second.
  EXPECT_EQ(Received(first.size() + second.size()), first + second);
}

}  // namespace
}  // namespace tagwright
