// The Hardware Info and Printer Info pages offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>

#include "page_fixture.h"
#include "settings/hardware_info_page.h"
#include "settings/printer_info_page.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;

// Runs the two information pages against a fake printer and checks what they send, how long they
// wait, what they show and which message closes each action. The hardware page reads, sets or
// initializes one identity field at a time, with a short pause before a read and a long one after
// a store. The printer page sends four queries in a row and fills its fields when all are
// answered. Replies are queued in the script beforehand, and its recorded events and the recorded
// messages are compared afterwards.
class HardwareInfoPageTest : public PageFixture {
 protected:
  // Built after the base fixture's members, which it needs for the port, but before SetUp connects
  // the printer. The page must keep working with a port that is connected later.
  HardwareInfoPage page{port()};
};

TEST_F(HardwareInfoPageTest, EverythingEnabledFromTheStartAndNothingSent) {
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(page.Edit(n)->isEnabled());
    EXPECT_TRUE(page.GetButton(n)->isEnabled());
    EXPECT_TRUE(page.SetButton(n)->isEnabled());
    EXPECT_TRUE(page.InitializeButton(n)->isEnabled());
    EXPECT_TRUE(page.Edit(n)->text().isEmpty());
  }
  EXPECT_EQ(page.Edit(2)->accessibleName(), QStringLiteral("ID"));
  EXPECT_TRUE(script->events.empty());
}

// An empty reply in a row stands for a printer that does not answer.
struct IdentityGetCase {
  int n;
  std::string command;
  long capacity;
  std::string reply;
  QString shown, message;
};
class IdentityGet : public HardwareInfoPageTest, public ::testing::WithParamInterface<IdentityGetCase> {};
TEST_P(IdentityGet, QueriesWithTheLongPauseAndReportsAsInformation) {
  const IdentityGetCase& c = GetParam();
  page.Edit(c.n)->setText(QStringLiteral("old"));
  // Nothing is queued for an empty reply, so the read meets silence rather than an empty answer.
  if (!c.reply.empty()) script->replies.push_back(c.reply);
  // The start value differs from an empty text, so the check further down also fails when no
  // message was shown.
  QString shownDuringMessage = QStringLiteral("unset");
  // Runs at the moment the message is shown and catches what the field holds then.
  services.messages.onShow = [&](const ui::RecordedMessage&) { shownDuringMessage = page.Edit(c.n)->text(); };
  page.GetButton(c.n)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{c.command});
  EXPECT_EQ(PausesBeforeReads(), std::vector<int64_t>{100});
  // The read is bounded by the field's own capacity: 7, 18 or 12 bytes.
  EXPECT_EQ(ReadMaxima(), std::vector<long>{c.capacity});
  ExpectOnlyMessage(c.message, INFORMATION);
  EXPECT_EQ(shownDuringMessage, QString());  // cleared first, shown after the box
  EXPECT_EQ(page.Edit(c.n)->text(), c.shown);
}
// The line end is cut from the reply before it goes into the field and the sentence. Silence
// leaves the field empty and is still reported under the Information title, with NULL in place of
// the value.
INSTANTIATE_TEST_SUITE_P(
    Fields, IdentityGet,
    ::testing::Values(IdentityGetCase{0, "^MBX0\r", 7, "V1.2\r\n", "V1.2", "H/W version is V1.2."},
                      IdentityGetCase{1, "^MBX1\r", 18, "SN0001\r\n", "SN0001", "Serial Number is SN0001."},
                      IdentityGetCase{2, "^MBX2\r", 12, "LINE-7\r\n", "LINE-7", "Printer ID is LINE-7."},
                      IdentityGetCase{0, "^MBX0\r", 7, "", "", "H/W version is NULL"},
                      IdentityGetCase{1, "^MBX1\r", 18, "", "", "Serial Number is NULL"},
                      IdentityGetCase{2, "^MBX2\r", 12, "", "", "Printer ID is NULL"}));

TEST_F(HardwareInfoPageTest, SetSendsTheTextThenWaitsForThePrinterToStoreIt) {
  page.Edit(1)->setText(QStringLiteral("ABC123"));
  page.Edit(2)->setText(QString());
  page.SetButton(1)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBY1,ABC123\r\n"});
  // The last recorded sleep is the wait after the write. It lies between the write and the
  // message.
  EXPECT_EQ(printer.clock.sleeps.back(), 5700);
  ExpectOnlyMessage("Set serial number is successful", INFORMATION);
  services.messages.Clear();
  // Together with clearing the messages, this lets the checks below see the second action alone.
  script->events.clear();
  // Calls the action directly with an empty field, which is sent as it is and not refused.
  page.Set(2);
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBY2,\r\n"});
  ExpectOnlyMessage("Set printer ID is successful", INFORMATION);
  EXPECT_TRUE(ReadMaxima().empty());  // nothing is read back
}

TEST_F(HardwareInfoPageTest, InitializeSendsTheRawSelectorByte) {
  page.Edit(1)->setText(QStringLiteral("kept"));
  page.InitializeButton(1)->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"\x5E\x4D\x42\x59\x0F\x2C\x31\x0D\x0A"s});
  EXPECT_EQ(printer.clock.sleeps.back(), 5700);
  ExpectOnlyMessage("Initialize serial number is successful", INFORMATION);
  // Initialize does not touch the field, so the old text stays until the next get or edit.
  EXPECT_EQ(page.Edit(1)->text(), QStringLiteral("kept"));
}

// The guard acts on text set by code as well as on typing. Cutting the text changes it once more,
// and that second change must not bring up a second box. The limits are 4, 16 and 7 characters,
// and a text exactly at the limit passes silently.
TEST_F(HardwareInfoPageTest, LengthGuardCutsAndWarnsOnce) {
  page.Edit(0)->setText(QStringLiteral("1234"));
  EXPECT_TRUE(services.messages.messages.empty());
  page.Edit(0)->setText(QStringLiteral("12345"));
  EXPECT_EQ(page.Edit(0)->text(), QStringLiteral("1234"));
  ExpectOnlyMessage("Hardware version string can't over 4 characters.", QStringLiteral("Warning"));
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
  services.messages.Clear();
  page.Edit(1)->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(page.Edit(1)->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
  ExpectOnlyMessage("Serial number string can't over 16 characters.", QStringLiteral("Warning"));
  services.messages.Clear();
  page.Edit(2)->setText(QStringLiteral("12345678"));
  EXPECT_EQ(page.Edit(2)->text(), QStringLiteral("1234567"));
  ExpectOnlyMessage("Printer ID string can't over 7 character.", QStringLiteral("Warning"));
  EXPECT_TRUE(script->events.empty());
}

// Uses its own printer because the fixture connects a serial one, and here the send results must
// be scripted.
TEST(HardwareInfoPageEthernet, FailedWriteReportsAfterThePause) {
  FakePrinter printer;
  printer.ConnectEthernet();
  ui::RecordingServices services;
  HardwareInfoPage page(*printer.port);
  // One failing send for each of the two actions below.
  printer.tcp.script.sendResults = {-1, -1};
  page.Set(0);
  page.Initialize(2);
  ASSERT_EQ(services.messages.messages.size(), 2u);
  EXPECT_EQ(services.messages.messages[0].text, QStringLiteral("Set hardware version is failed"));
  EXPECT_EQ(services.messages.messages[1].text, QStringLiteral("Initialize printer ID is failed"));
  EXPECT_EQ(services.messages.messages[1].title, QStringLiteral("Warnning"));
  // The long pause is kept even when the write has failed, once for each action, and the message
  // comes after it.
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{5700, 5700}));
}

// Records whether the busy cursor is up during each pause.
class CursorWatchingClock : public FakeClock {
 public:
  void SleepMs(int ms) override {
    // The base call records the length in sleeps, so entry i of busy belongs to entry i of sleeps.
    FakeClock::SleepMs(ms);
    // Qt returns a null pointer when no override cursor is set, hence the test before its shape is
    // read.
    const QCursor* cursor = QApplication::overrideCursor();
    busy.push_back(cursor && cursor->shape() == Qt::WaitCursor);
  }
  std::vector<bool> busy;
};

TEST(HardwareInfoPageCursor, BusyCursorDuringTheStorePauseOnly) {
  FakePrinter printer;
  CursorWatchingClock clock;
  Platform platform = printer.platform;
  platform.clock = &clock;
  PrinterPort port(platform, printer.alerts);
  port.SetPortName("ETHERNET");
  port.SetNetworkParameters("127.0.0.1", 9100);
  ASSERT_EQ(port.Open(), 1);
  ui::RecordingServices services;
  HardwareInfoPage page(port);
  bool busyAtMessage = true;
  services.messages.onShow = [&](const ui::RecordedMessage&) {
    busyAtMessage = QApplication::overrideCursor() != nullptr;
  };
  page.Set(1);
  page.Initialize(0);
  EXPECT_EQ(clock.sleeps, (std::vector<int>{5700, 5700}));
  EXPECT_EQ(clock.busy, (std::vector<bool>{true, true}));
  EXPECT_FALSE(busyAtMessage);  // gone before the outcome is reported
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class PrinterInfoPageTest : public PageFixture {
 protected:
  PrinterInfoPage page{port()};
};

TEST_F(PrinterInfoPageTest, StartsEmptyWithTheBarAtZero) {
  EXPECT_EQ(page.Progress()->value(), 0);
  EXPECT_EQ(page.Progress()->maximum(), 100);
  for (int r = 0; r < 4; ++r) {
    EXPECT_TRUE(page.Field(r)->isReadOnly());
    EXPECT_TRUE(page.Field(r)->text().isEmpty());
  }
  EXPECT_EQ(page.Field(3)->accessibleName(), QStringLiteral("TPH Temperature"));
  EXPECT_TRUE(script->events.empty());
}

// Values() keeps the first three replies with their line ends. The temperature is trimmed before
// the unit is added, so "35\r\n" becomes "35 Celsius".
TEST_F(PrinterInfoPageTest, GetReadsFourRepliesAndOnlyTheTemperatureLosesItsLineEnd) {
  script->replies = {"KV-412\r\n", "DT\r\n", "V2.10\r\n", "35\r\n"};
  page.GetButton()->click();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^PI0", "^PI1", "^PI2", "^PI4,0"}));
  EXPECT_EQ(PausesBeforeReads(), (std::vector<int64_t>{10, 10, 10, 10}));
  EXPECT_EQ(ReadMaxima(), (std::vector<long>{32, 32, 32, 32}));
  EXPECT_EQ(page.Values().modelName, "KV-412\r\n");
  EXPECT_EQ(page.Values().firmwareVersion, "V2.10\r\n");
  EXPECT_EQ(page.Values().headTemperature, "35 Celsius");
  EXPECT_EQ(page.Field(3)->text(), QStringLiteral("35 Celsius"));
  // The bar goes back to 0 after a success; after a failure it stays at 100.
  EXPECT_EQ(page.Progress()->value(), 0);
  ExpectOnlyMessage("Get printer information is successful", INFORMATION);
}

// The rightmost column of a field where its text is drawn, inside the frame.
int RightmostTextColumn(QLineEdit* field) {
  const QImage image = field->grab().toImage();
  const QColor base = field->palette().color(QPalette::Base);
  const int inset = 4;
  for (int x = image.width() - inset - 1; x >= inset; --x) {
    for (int y = inset; y < image.height() - inset; ++y) {
      if (std::abs(qGray(image.pixel(x, y)) - qGray(base.rgb())) > 96) return x;
    }
  }
  return -1;
}

TEST_F(PrinterInfoPageTest, LineEndsAreKeptButNotDrawnSoTheFieldsLineUp) {
  script->replies = {"KV-412\r\n", "DT\r\n", "V2.10\r\n", "35\r\n"};
  // A fixed size and a shown page give the fields their final layout before they are grabbed.
  page.resize(420, 300);
  page.show();
  page.Get();
  const char* shown[] = {"KV-412", "DT", "V2.10", "35 Celsius"};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(page.Field(r)->text(), QString::fromLatin1(shown[r])) << r;
  EXPECT_EQ(page.Values().modelType, "DT\r\n");  // the text as received
  // The temperature has no line end, so its right edge is the reference for the other three. A
  // line end that was drawn would push their text to the left.
  const int right = RightmostTextColumn(page.Field(3));
  // Without this stop, four fields with nothing drawn would all return -1 and pass as lined up.
  ASSERT_GT(right, 0);
  // Two pixels of play, since the last letters differ in shape and in the space beside them.
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(RightmostTextColumn(page.Field(r)), right, 2) << r;
}

// The three answers that did arrive are not shown either: the fields are filled together or not at
// all.
TEST_F(PrinterInfoPageTest, SilentTemperatureQueryFailsAndShowsNoField) {
  script->replies = {"KV-412\r\n", "DT\r\n", "V2.10\r\n"};
  page.Get();
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(page.Field(r)->text().isEmpty()) << r;
  EXPECT_EQ(page.Progress()->value(), 100);
  ExpectOnlyMessage("Get printer information is failed", WARNNING);
}

}  // namespace
}  // namespace tagwright::test
