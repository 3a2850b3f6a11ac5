// "RFID Write" driven through its controls on a fake printer.
#include "rfid/rfid_write_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_lock_grid.h"
#include "rfid_fixture.h"

namespace tagwright::test {
namespace {

// Drives the write window through its named controls and compares what reaches a fake printer,
// over the fixture's default connection and over Ethernet. The window moves between two states:
// Set Data checks the start block and byte count and opens a run of boxes, and Reset Data closes
// them again. Write then sends the parts whose check box is on, in the order unlock, data, lock,
// print. The helpers pin down the two states so that a test can name the state it expects. A
// window that has just written is in neither, so those tests check the controls one by one.
class RfidWriteTest : public RfidFixture {
 protected:
  static QLineEdit* Box(RfidWriteWindow& w, int k) { return w.Grid()->Box(k); }
  // Box numbers are 1-based and run to 64. The result is in ascending order, so it can be compared
  // directly with Range.
  static std::vector<int> EnabledBoxes(RfidWriteWindow& w) {
    std::vector<int> out;
    for (int k = 1; k <= 64; ++k)
      if (Box(w, k)->isEnabled()) out.push_back(k);
    return out;
  }
  // Both ends are included: Range(5, 16) gives twelve numbers.
  static std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int k = first; k <= last; ++k) out.push_back(k);
    return out;
  }
  // Setup state: lists and Set Data enabled, Reset Data and every box disabled.
  static void ExpectSetup(RfidWriteWindow& w) {
    for (const QString c : {"Start Block Number", "Nuber of bytes", "Data format", "Set Data"})
      EXPECT_TRUE(Enabled(w, c)) << c.toStdString();
    EXPECT_FALSE(Enabled(w, "Reset Data"));
    EXPECT_TRUE(EnabledBoxes(w).empty());
  }
  // Entry state is the reverse of setup for these controls, and the enabled boxes must be exactly
  // first to last, with no gap and none beyond.
  static void ExpectEntry(RfidWriteWindow& w, int first, int last) {
    for (const QString c : {"Start Block Number", "Nuber of bytes", "Data format", "Set Data"})
      EXPECT_FALSE(Enabled(w, c)) << c.toStdString();
    EXPECT_TRUE(Enabled(w, "Reset Data"));
    EXPECT_EQ(EnabledBoxes(w), Range(first, last));
  }
  // The twelve bytes 01 to 0C typed into boxes 5 to 16.
  static void TypeTwelve(RfidWriteWindow& w) {
    // The value is the box number less 4, as two upper-case hex digits: box 5 gives "01", box 14
    // gives "0A" and box 16 gives "0C". It fits the default setup, where the entry starts at box
    // 5.
    for (int k = 5; k <= 16; ++k) Keys(Box(w, k), QStringLiteral("%1").arg(k - 4, 2, 16, QLatin1Char('0')).toUpper());
  }
};

TEST_F(RfidWriteTest, OpensInSetupStateWithWriteDisabled) {
  RfidWriteWindow w(port());
  EXPECT_EQ(w.windowTitle(), "RFID Write");
  ExpectSetup(w);
  EXPECT_FALSE(Enabled(w, "Write"));
  EXPECT_EQ(Current(w, "Data format"), "Hex");
  EXPECT_EQ(Current(w, "Start Block Number"), "4");
  EXPECT_EQ(Current(w, "Nuber of bytes"), "12");
  EXPECT_EQ(Items(w, "Start Block Number").size(), 17);
  EXPECT_EQ(Items(w, "Nuber of bytes").size(), 63);
  EXPECT_TRUE(Checked(w, "EPC Data :"));
  EXPECT_FALSE(Checked(w, "Label"));
  EXPECT_FALSE(Checked(w, "Metal"));
  EXPECT_EQ(TextOf(w, "Acess"), "00.00.00.00");
  EXPECT_EQ(TextOf(w, "Kill"), "00.00.00.00");
  for (const QString c : {"Unlock", "Data", "Lock-Command"}) EXPECT_FALSE(Checked(w, c));
  for (QCheckBox* b : w.LockGrid()->Boxes()) EXPECT_FALSE(b->isChecked());
}

TEST_F(RfidWriteTest, WriteIsEnabledWhileAnyOfTheThreeIsChecked) {
  RfidWriteWindow w(port());
  Press(w, "Lock-Command");
  EXPECT_TRUE(Enabled(w, "Write"));
  // Unlock goes on before Lock-Command goes off, so Write has to stay enabled through Unlock
  // alone. Pressing a checked box again clears it.
  Press(w, "Unlock");
  Press(w, "Lock-Command");
  EXPECT_TRUE(Enabled(w, "Write"));
  Press(w, "Unlock");
  EXPECT_FALSE(Enabled(w, "Write"));
  Press(w, "Data");
  EXPECT_TRUE(Enabled(w, "Write"));
}

TEST_F(RfidWriteTest, TwelveHexBytesWrittenToALabel) {
  RfidWriteWindow w(port());
  Press(w, "Set Data");
  // The first box is the start block plus 1 and the last is start plus count: with the defaults 4
  // and 12, boxes 5 to 16.
  ExpectEntry(w, 5, 16);
  EXPECT_EQ(Box(w, 5)->maxLength(), 2);
  TypeTwelve(w);
  EXPECT_EQ(Box(w, 16)->text(), "0C");
  Press(w, "Label");
  Press(w, "Data");
  Press(w, "Write");
  // H stands in the command for the Hex format. With Label chosen the command letter is a capital
  // W and a separate P1 follows; the Metal test below gets a small w and no P1.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFW,H,4,12,'0102030405060708090A0B0C'\r", "P1\r"}));
  ExpectMessages({{"Writing is success", INFORMATION}});
  // Written: lists and Set Data enabled again, Reset Data and the boxes as they were.
  for (const QString c : {"Start Block Number", "Nuber of bytes", "Data format", "Set Data"})
    EXPECT_TRUE(Enabled(w, c)) << c.toStdString();
  // This mix belongs to neither helper: the setup controls are back, yet Reset Data and the filled
  // boxes stay usable, so the same data can be sent again.
  EXPECT_TRUE(Enabled(w, "Reset Data"));
  EXPECT_EQ(EnabledBoxes(w), Range(5, 16));
  EXPECT_EQ(Box(w, 5)->text(), "01");
}

// The limit is on start plus count: 16 + 54 = 70 is refused, 16 + 53 = 69 passes. The grid ends at
// box 64, so an accepted range can be longer than the boxes that open for it.
TEST_F(RfidWriteTest, RangeUpToSixtyNineIsAccepted) {
  RfidWriteWindow w(port());
  Choose(w, "Start Block Number", "16");
  Choose(w, "Nuber of bytes", "54");
  Press(w, "Set Data");
  ExpectMessages({{"Invalid value!\r\nPlease check StartBlockNumber and Number of bytes.", WARNING}});
  // A refused Set Data leaves the window in setup, which lets the next lines correct the count
  // without a reset.
  ExpectSetup(w);

  Choose(w, "Nuber of bytes", "53");
  Press(w, "Set Data");
  ExpectEntry(w, 17, 64);
  // One filled box out of 48 shows that the data is the joined box texts without padding, while
  // the count in the command stays the chosen 53.
  Keys(Box(w, 17), "AB");
  Press(w, "Data");
  Press(w, "Write");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFw,H,16,53,'AB'\r"}));  // no tag kind: w, no P1
}

// A full box asks for focus on the next target, and the grid records the request. Checking the
// record instead of the real focus also covers targets that are disabled and could not take it.
TEST_F(RfidWriteTest, FocusMovesOnFromFullBoxes) {
  RfidWriteWindow w(port());
  auto* write = Find<QPushButton>(w, "Write");
  auto* setData = Find<QPushButton>(w, "Set Data");
  Choose(w, "Start Block Number", "0");
  Choose(w, "Nuber of bytes", "3");
  Press(w, "Set Data");
  ExpectEntry(w, 1, 3);
  Keys(Box(w, 1), "A");
  EXPECT_EQ(w.Grid()->LastFocusRequest(), nullptr);  // one of two characters
  Keys(Box(w, 1), "B");
  EXPECT_EQ(w.Grid()->LastFocusRequest(), Box(w, 2));
  Keys(Box(w, 3), "CD");
  EXPECT_EQ(w.Grid()->LastFocusRequest(), Box(w, 4));  // box 4 although it is disabled
  EXPECT_FALSE(Box(w, 4)->isEnabled());

  Press(w, "Reset Data");
  Press(w, "Set Data");  // 4 and 12: boxes 5 to 16
  Keys(Box(w, 16), "EF");
  // Box 16 hands over to the Write button and not to box 17, unlike box 3 above, which went on to
  // a disabled neighbour.
  EXPECT_EQ(w.Grid()->LastFocusRequest(), write);
  EXPECT_EQ(w.Grid()->FocusTargetAfter(2), write);

  Press(w, "Reset Data");
  Choose(w, "Start Block Number", "16");
  Choose(w, "Nuber of bytes", "53");
  Press(w, "Set Data");
  Keys(Box(w, 64), "01");
  EXPECT_EQ(w.Grid()->LastFocusRequest(), setData);  // disabled in entry state
  EXPECT_FALSE(setData->isEnabled());
}

TEST_F(RfidWriteTest, AsciiBoxesTakeOneCharacter) {
  RfidWriteWindow w(port());
  Choose(w, "Data format", "ASCII");
  Press(w, "Set Data");
  EXPECT_EQ(Box(w, 5)->maxLength(), 1);
  // The limit of one character cuts "Hi" to "H", so the second letter has to be typed into box 6.
  // The command joins the two boxes to 'Hi' and carries A as the format letter.
  Keys(Box(w, 5), "Hi");
  EXPECT_EQ(Box(w, 5)->text(), "H");
  Keys(Box(w, 6), "i");
  Press(w, "Metal");
  Press(w, "Data");
  Press(w, "Write");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFw,A,4,12,'Hi'\r"}));
}

TEST_F(RfidWriteTest, UserMemoryHasNoFormatFieldButKeepsTheBoxLimits) {
  RfidWriteWindow w(port());
  Press(w, "User Data");
  EXPECT_FALSE(Enabled(w, "Data format"));
  Press(w, "Set Data");
  // The format list is disabled for user memory but still holds Hex, and the boxes take their
  // limit of two characters from it.
  EXPECT_EQ(Box(w, 5)->maxLength(), 2);
  Keys(Box(w, 5), "A");  // partly filled, sent unchanged
  Press(w, "Label");
  Press(w, "Data");
  Press(w, "Write");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFW,U,4,12,'A'\r", "P1\r"}));

  // EPC again after Set Data: the format list comes back; the format changes
  // the letter, not the limits.
  Press(w, "Reset Data");
  Press(w, "EPC Data :");
  Press(w, "Set Data");
  Press(w, "User Data");
  Press(w, "EPC Data :");
  EXPECT_TRUE(Enabled(w, "Data format"));
  Choose(w, "Data format", "ASCII");
  // Set Data fixed the limit at two while the format was Hex. Choosing ASCII afterwards does not
  // lower it to one, so "4142" is cut to "41" and goes out under the letter A.
  Keys(Box(w, 5), "4142");
  EXPECT_EQ(Box(w, 5)->text(), "41");
  // Drops the first write from the record, so the next check sees the second one alone. Label and
  // Data are still checked, as Reset Data does not clear them.
  script->events.clear();
  Press(w, "Write");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFW,A,4,12,'41'\r", "P1\r"}));
}

// Write does not depend on Set Data: the command takes the list defaults 4 and 12 and an empty
// data part, and the print still follows.
TEST_F(RfidWriteTest, WriteBeforeSetDataSendsEmptyData) {
  RfidWriteWindow w(port());
  Press(w, "Label");
  Press(w, "Data");
  Press(w, "Write");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFW,H,4,12,''\r", "P1\r"}));
}

TEST_F(RfidWriteTest, UnlockAndLockOnAMetalTag) {
  RfidWriteWindow w(port());
  w.LockGrid()->Box(RfidLockPayload::FlagIndex(0, RfidLockPayload::EPC_MEMORY, 0))->click();
  w.LockGrid()->Box(RfidLockPayload::FlagIndex(1, RfidLockPayload::EPC_MEMORY, 0))->click();
  Press(w, "Metal");
  Press(w, "Unlock");
  Press(w, "Lock-Command");
  Press(w, "Write");
  // Unlock goes out before lock, and no RFW is sent because Data is unchecked. With no lock box
  // ticked the payload is '00,00,00', as in the Ethernet tests; the two ticked boxes turn it into
  // '08,02,00'.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFUL\r", ">RFLP,L,'08,02,00'\r"}));
  ExpectMessages({{"Writing is success", INFORMATION}});
}

TEST_F(RfidWriteTest, ResetDataGoesBackToSetup) {
  RfidWriteWindow w(port());
  Choose(w, "Data format", "ASCII");
  Choose(w, "Start Block Number", "0");
  Choose(w, "Nuber of bytes", "2");
  Press(w, "Set Data");
  Keys(Box(w, 1), "x");
  w.LockGrid()->Box(0)->click();  // not taken yet; Reset Data leaves it
  Find<QLineEdit>(w, "Acess")->setText("11.22.33.44");
  Press(w, "Reset Data");
  ExpectSetup(w);
  EXPECT_EQ(Current(w, "Data format"), "Hex");
  EXPECT_EQ(Current(w, "Start Block Number"), "4");
  EXPECT_EQ(Current(w, "Nuber of bytes"), "12");
  EXPECT_TRUE(Box(w, 1)->text().isEmpty());
  EXPECT_TRUE(w.LockGrid()->Box(0)->isChecked());
  EXPECT_EQ(TextOf(w, "Acess"), "11.22.33.44");
}

TEST_F(RfidWriteTest, PasswordChecksTheCountAndSendsAsTyped) {
  RfidWriteWindow w(port());
  Find<QLineEdit>(w, "Acess")->setText("12.34.56");
  Press(w, "Password");
  // The dots are optional: eight characters without them pass, whereas "12.34.56" leaves six and
  // "00.00.00.00.0" leaves nine, and both are refused.
  Find<QLineEdit>(w, "Acess")->setText("1234abcd");
  Find<QLineEdit>(w, "Kill")->setText("00.00.00.00.0");
  Press(w, "Password");
  EXPECT_TRUE(Writes().empty());
  // The check is on the count alone, so letters outside hex pass and go out as typed, less the
  // dots. Access fills the third field of the command and kill the fourth.
  Find<QLineEdit>(w, "Kill")->setText("zz.zz.zz.zz");
  Press(w, "Password");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFZ,'00000000,00000000,1234abcd,zzzzzzzz'\r"}));
  ExpectMessages({{"Value of acess is invalid!", WARNING},
                  {"Value of kill is invalid!", WARNING},
                  {"Set RFID setting is successful", INFORMATION}});
}

TEST_F(RfidWriteTest, PopupOpensTheReadWindow) {
  RfidWriteWindow w(port());
  Press(w, "Popup RFID Read Dialog");
  EXPECT_EQ(services.modal.titles, (std::vector<QString>{"RFID Read"}));
  EXPECT_TRUE(Writes().empty());
}

class RfidWriteEthernetTest : public RfidWriteTest {
 protected:
  void SetUp() override {
    // The base setup runs first, and the switch to Ethernet comes before a test body creates its
    // window.
    RfidWriteTest::SetUp();
    UseEthernet();
  }
};

TEST_F(RfidWriteEthernetTest, AFailedSendIsReportedAndNoSuccessFollows) {
  RfidWriteWindow w(port());
  Press(w, "Set Data");
  TypeTwelve(w);
  Press(w, "Label");
  Press(w, "Unlock");
  Press(w, "Data");
  Press(w, "Lock-Command");
  // The unlock fails; data, lock and print go out.
  printer.tcp.script.sendResults = {0};
  Press(w, "Write");
  ExpectMessages({{"Writing unlock-command is failed", WARNNING}});
  // The failed unlock is missing from this list, so TcpSends shows delivered commands. A failure
  // does not stop the commands after it.
  EXPECT_EQ(TcpSends(),
            (std::vector<std::string>{">RFW,H,4,12,'0102030405060708090A0B0C'\r", ">RFLP,L,'00,00,00'\r", "P1\r"}));
  EXPECT_EQ(EnabledBoxes(w), Range(5, 16));

  // Only the print fails: no message of its own, and no success either.
  services.messages.Clear();
  // The numbers are the full lengths of the commands: 6 for the unlock, 39 for the data with its
  // 24 hex digits, 19 for the lock.
  printer.tcp.script.sendResults = {6, 39, 19, 0};  // whole sends, then the print fails
  Press(w, "Write");
  EXPECT_TRUE(services.messages.messages.empty());

  // Every send delivered: success.
  Press(w, "Write");
  ExpectMessages({{"Writing is success", INFORMATION}});
}

TEST_F(RfidWriteEthernetTest, AFailedDataSendDisablesTheBoxes) {
  RfidWriteWindow w(port());
  Press(w, "Set Data");
  Keys(Box(w, 5), "01");
  Press(w, "Data");
  Press(w, "Lock-Command");
  printer.tcp.script.sendResults = {0};
  Press(w, "Write");
  ExpectMessages({{"Writing data is failed", WARNNING}});
  // Unlike a failed unlock, a failed data send closes the boxes. Their text is kept, and Reset
  // Data stays enabled to clear them.
  EXPECT_TRUE(EnabledBoxes(w).empty());
  EXPECT_EQ(Box(w, 5)->text(), "01");
  for (const QString c : {"Start Block Number", "Nuber of bytes", "Data format", "Set Data"})
    EXPECT_TRUE(Enabled(w, c)) << c.toStdString();
  EXPECT_TRUE(Enabled(w, "Reset Data"));
  EXPECT_EQ(TcpSends(), (std::vector<std::string>{">RFLP,L,'00,00,00'\r"}));

  services.messages.Clear();
  // This press unchecks Data, so the lock command is now the first send and takes the scripted 0.
  Press(w, "Data");
  printer.tcp.script.sendResults = {0};
  Press(w, "Write");
  ExpectMessages({{"Writing lock-command is failed", WARNNING}});
}

}  // namespace
}  // namespace tagwright::test
