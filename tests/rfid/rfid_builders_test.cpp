// The tester's RFID builders, alone and through the builder loop.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_kill_builder.h"
#include "rfid/rfid_lock_grid.h"
#include "rfid/rfid_password_builder.h"
#include "rfid/rfid_read_builder.h"
#include "rfid/rfid_security_builder.h"
#include "rfid/rfid_write_builder.h"
#include "rfid_fixture.h"

namespace tagwright::test {
namespace {

using Lines = std::vector<std::string>;

// Gives the builder tests a text host that collects the inserted lines. A test either presses the
// buttons of a builder directly or lets Loop show it repeatedly, as the program's builder loop
// does.
class RfidBuildersTest : public RfidFixture {
 protected:
  // Runs builder through a loop whose showings follow steps.
  int Loop(ui::CommandBuilder& builder, std::vector<ui::ScriptedModalRunner::Step> steps) {
    // The steps have to be in place before the loop runs, since each showing uses up one. The
    // return value is the number of inserts, so an insert followed by a close gives 1.
    services.modal.steps.assign(steps.begin(), steps.end());
    ui::BuilderLoop loop(host);
    return loop.Run(builder);
  }
  // Lists the open boxes by their numbers, 1 to 12, so a range can be compared at a glance.
  static std::vector<int> EnabledBoxes(RfidWriteBuilder& b) {
    std::vector<int> out;
    for (int k = 1; k <= 12; ++k)
      if (b.Grid()->Box(k)->isEnabled()) out.push_back(k);
    return out;
  }
  // Checks the entry state: the range can no longer be changed, Reset Data is the way back, and
  // just the boxes of the range accept text.
  static void ExpectEntry(RfidWriteBuilder& b, std::vector<int> boxes) {
    for (const QString c : {"Data Type", "Start Block Number", "Number of Byte", "Set Data"})
      EXPECT_FALSE(Enabled(b, c)) << c.toStdString();
    EXPECT_TRUE(Enabled(b, "Reset Data"));
    EXPECT_EQ(EnabledBoxes(b), boxes);
  }
  TextHost host;
};

// Inserting without Set Data gives a command with the default range and empty quotes. The line is
// added behind the existing text and ends in CR LF.
TEST_F(RfidBuildersTest, WriteBuilderInsertedAtOnceCarriesNoData) {
  RfidWriteBuilder b(port());
  EXPECT_EQ(b.windowTitle(), "RFID Write");
  EXPECT_EQ(Items(b, "Start Block Number"), (QStringList{"4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(Current(b, "Data Type"), "H");
  EXPECT_EQ(Current(b, "Number of Byte"), "12");
  EXPECT_FALSE(Enabled(b, "Reset Data"));
  EXPECT_TRUE(EnabledBoxes(b).empty());
  host.text = "P1\r\n";
  EXPECT_EQ(Loop(b, {Pressing("Insert to label"), Pressing("Close")}), 1);
  EXPECT_EQ(host.text, "P1\r\n>RFW,H,4,12,''\r\n");
  // It came back in entry state, although Set Data was never pressed.
  ExpectEntry(b, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // A hex box holds one byte as two digits.
  EXPECT_EQ(b.Grid()->Box(1)->maxLength(), 2);
  // Inserting changes the label text alone; the printer gets nothing.
  EXPECT_TRUE(Writes().empty());
}

// Start block 5 is position 1, and with the default 12 bytes 1 + 12 = 13 passes the last box. The
// refusal leaves all boxes closed and the choices open, so that 11 bytes can be chosen and boxes 2
// to 12 result.
TEST_F(RfidBuildersTest, WriteBuilderRangeEndsAtBoxTwelve) {
  RfidWriteBuilder b(port());
  Choose(b, "Start Block Number", "5");
  Press(b, "Set Data");
  ExpectMessages({{"Invalid value!\r\nPlease check StartBlockNumber and Number of bytes.", WARNING}});
  EXPECT_TRUE(EnabledBoxes(b).empty());
  Choose(b, "Number of Byte", "11");
  Press(b, "Set Data");
  ExpectEntry(b, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

// Start block 6 is position 2, so three bytes open boxes 3 to 5. The same builder object is shown
// again after each insert, and its choices and texts have to survive that.
TEST_F(RfidBuildersTest, WriteBuilderKeepsItsDataAcrossInserts) {
  RfidWriteBuilder b(port());
  Choose(b, "Data Type", "A");
  Choose(b, "Start Block Number", "6");
  Choose(b, "Number of Byte", "3");
  Press(b, "Set Data");
  ExpectEntry(b, {3, 4, 5});
  // An ASCII box takes one character, so x alone stays and the focus is asked to move on. The keys
  // are aimed at this box, hence y and z do not reach the next ones.
  Keys(b.Grid()->Box(3), "xyz");
  EXPECT_EQ(b.Grid()->Box(3)->text(), "x");
  EXPECT_EQ(b.Grid()->LastFocusRequest(), b.Grid()->Box(4));
  Keys(b.Grid()->Box(4), "y");
  Keys(b.Grid()->Box(5), "z");
  EXPECT_EQ(b.Grid()->LastFocusRequest(), nullptr);  // box 6 is disabled: the focus stays
  // Two inserts without an edit in between must give the same line twice.
  Loop(b, {Pressing("Insert to label"), Pressing("Insert to label"), Pressing("Close")});
  EXPECT_EQ(host.text, ">RFW,A,6,3,'xyz'\r\n>RFW,A,6,3,'xyz'\r\n");
  ExpectEntry(b, {3, 4, 5});
  EXPECT_EQ(b.Grid()->Box(4)->text(), "y");
  EXPECT_EQ(b.Grid()->Box(4)->maxLength(), 1);

  // Reset Data restores the defaults, empties the boxes and leaves the entry state in one step.
  Press(b, "Reset Data");
  EXPECT_EQ(Current(b, "Data Type"), "H");
  EXPECT_EQ(Current(b, "Start Block Number"), "4");
  EXPECT_EQ(Current(b, "Number of Byte"), "12");
  EXPECT_TRUE(EnabledBoxes(b).empty());
  EXPECT_FALSE(Enabled(b, "Reset Data"));
  EXPECT_TRUE(b.Grid()->Box(4)->text().isEmpty());
}

TEST_F(RfidBuildersTest, WriteBuilderAsciiDataIsOneByteABoxInTheTestersCodePage) {
  // The first two rows hold characters that fit into one byte of their page: the euro sign is 80
  // in WPC1252, and the Cyrillic pair is 86 and A6 in PC866. The other two fail in different ways,
  // one missing from the page and one taking two bytes. A null warning means both characters are
  // accepted.
  const struct {
    const char* page;
    const char* typed;
    std::string line;     // inserted
    const char* warning;  // the refusal of the second box's character, as it is typed
  } cases[] = {
      {"WPC1252", "é€", ">RFW,A,4,2,'\xE9\x80'\r\n", nullptr},
      {"PC866", "Жж", ">RFW,A,4,2,'\x86\xA6'\r\n", nullptr},
      {"PC437", "a€", ">RFW,A,4,2,'a'\r\n",
       "The character \"€\" (U+20AC) in line 1 is not in the code page \"PC437 - USA\"."},
      {"BIG5", "a中", ">RFW,A,4,2,'a'\r\n",
       "The character \"中\" (U+4E2D) takes 2 bytes in the code page \"BIG5\"; the box holds 1."},
  };
  for (const auto& c : cases) {
    RfidWriteBuilder b(port());
    // Host and message list are shared by all cases, so text, page and messages are set anew
    // before each one.
    host.text.clear();
    host.page = FindTextCodePage(c.page);
    services.messages.Clear();
    Choose(b, "Data Type", "A");
    Choose(b, "Number of Byte", "2");
    // The typing is done inside the first showing, so that the characters are checked while the
    // loop has the builder open.
    Loop(b, {[&](QDialog& d) {
               Press(d, "Set Data");
               const QString typed = QString::fromUtf8(c.typed);
               // The typed text is split by QChar, which works because each character used here is
               // a single UTF-16 unit.
               Keys(b.Grid()->Box(1), typed.left(1));
               Keys(b.Grid()->Box(2), typed.mid(1));
               // A refused character does not stay in its box.
               EXPECT_EQ(b.Grid()->Box(2)->text().isEmpty(), c.warning != nullptr) << c.page;
               Press(d, "Insert to label");
               return d.result();
             },
             Pressing("Close")});
    // After a refusal the line carries just the a, while the count stays at the chosen 2.
    EXPECT_EQ(host.text, c.line) << c.page;
    if (c.warning != nullptr) {
      ASSERT_FALSE(services.messages.messages.empty()) << c.page;
      EXPECT_EQ(services.messages.Last().title, "Warning");
      EXPECT_EQ(services.messages.Last().text, QString::fromUtf8(c.warning));
    } else {
      EXPECT_TRUE(services.messages.messages.empty()) << c.page;
    }
  }
}

// Box 3 is the exception to the rule that the focus stays when the next box is disabled. Compare
// the ASCII test, where box 5 with a disabled box 6 makes no request.
TEST_F(RfidBuildersTest, WriteBuilderFocusRules) {
  RfidWriteBuilder b(port());
  Choose(b, "Number of Byte", "3");
  Press(b, "Set Data");  // boxes 1 to 3
  Keys(b.Grid()->Box(1), "01");
  EXPECT_EQ(b.Grid()->LastFocusRequest(), b.Grid()->Box(2));
  Keys(b.Grid()->Box(3), "03");
  EXPECT_EQ(b.Grid()->LastFocusRequest(), b.Grid()->Box(4));  // although box 4 is disabled
  // Box 12 is the last one of the builder, so there is no target after it.
  EXPECT_EQ(b.Grid()->FocusTargetAfter(12), nullptr);
  // Box 2 was left empty. The texts are simply joined, so the line holds 0103 with a count of 3
  // and no filler for the missing byte.
  Loop(b, {Pressing("Insert to label")});
  EXPECT_EQ(host.text, ">RFW,H,4,3,'0103'\r\n");
}

// The block in the command is 4 plus the position in the list. The entry 9 stands at position 4,
// because the list has no 8, and so gives block 8. A second insert finds the choices unchanged.
TEST_F(RfidBuildersTest, ReadBuilderSendsTheBlockOfItsPosition) {
  RfidReadBuilder b(port());
  EXPECT_EQ(b.windowTitle(), "RFID Read");
  EXPECT_EQ(Items(b, "Start Block Number"), (QStringList{"4", "5", "6", "7", "9", "10"}));
  Choose(b, "Data Type", "A");
  Choose(b, "Start Block Number", "9");
  Choose(b, "Number of Byte", "3");
  Choose(b, "Output Type", "P");
  Loop(b, {Pressing("Insert to label"), Pressing("Insert to label")});
  EXPECT_EQ(host.text, ">RFR,A,8,3,P\r\n>RFR,A,8,3,P\r\n");
  EXPECT_EQ(Current(b, "Start Block Number"), "9");
  EXPECT_EQ(Current(b, "Output Type"), "P");

  // An untouched builder gives its defaults. CommandLines returns the bare line; the CR LF seen
  // above is added on insertion.
  RfidReadBuilder fresh(port());
  Press(fresh, "Insert to label");
  EXPECT_EQ(fresh.CommandLines(), Lines{">RFR,H,4,12,S"});
}

// The eight typed characters get dots at lengths 2, 5 and 8, which makes 11 characters with the
// caret behind the last.
TEST_F(RfidBuildersTest, PasswordDotsBuildThemselves) {
  RfidPasswordBuilder b(port());
  EXPECT_EQ(b.windowTitle(), "RFID Password");
  EXPECT_EQ(TextOf(b, "Access"), "00.00.00.00");
  EXPECT_EQ(TextOf(b, "Kill"), "00.00.00.00");
  auto* access = Find<QLineEdit>(b, "Access");
  access->clear();
  Keys(access, "1a2b3c4d");
  EXPECT_EQ(access->text(), "1a.2b.3c.4d");
  EXPECT_EQ(access->cursorPosition(), 11);
  // Deleting the dot after two characters brings it back.
  access->setText("1a.");
  // Removing the dot leaves two characters, and that length makes the rule append it again.
  QTest::keyClick(access, Qt::Key_Backspace);
  EXPECT_EQ(access->text(), "1a.");

  // Eight characters pasted without dots pass (a dot follows them).
  auto* kill = Find<QLineEdit>(b, "Kill");
  // The pasted text has length 8 and gets a closing dot. Without it eight characters remain, so
  // the password passes and is sent undotted.
  Paste(kill, "DEADBEEF");
  EXPECT_EQ(kill->text(), "DEADBEEF.");
  // The access text is pasted during the showing and read again after the loop, which shows that
  // reopening does not put the zeros back.
  Loop(b, {[&](QDialog& d) {
             Paste(access, "11.22.33.44");
             Press(d, "Insert to label");
             return d.result();
           },
           Pressing("Close")});
  EXPECT_EQ(host.text, ">RFZ,'00000000,00000000,11223344,DEADBEEF'\r\n");
  EXPECT_EQ(access->text(), "11.22.33.44");  // reopened with the texts it had
}

// Deleting the second character leaves length 10, where no dot is due, so the caret must stay at
// 1. Typing A there restores the full length of 11 and moves it to 2. A caret sent to the end on
// each edit would make such corrections impossible.
TEST_F(RfidBuildersTest, PasswordEditedInTheMiddleKeepsItsCaret) {
  RfidPasswordBuilder b(port());
  auto* access = Find<QLineEdit>(b, "Access");
  access->setCursorPosition(1);
  QTest::keyClick(access, Qt::Key_Delete);
  EXPECT_EQ(access->text(), "0.00.00.00");
  EXPECT_EQ(access->cursorPosition(), 1);
  Keys(access, "A");
  EXPECT_EQ(access->text(), "0A.00.00.00");
  EXPECT_EQ(access->cursorPosition(), 2);
  // A dot appended puts the caret at the end.
  access->setText("1");
  access->setCursorPosition(1);
  // This edit reaches length 2, so a dot is added and the caret goes behind it, to 3, ready for
  // the next character.
  Keys(access, "2");
  EXPECT_EQ(access->text(), "12.");
  EXPECT_EQ(access->cursorPosition(), 3);
}

// Access is checked before kill, and the first invalid one ends the attempt. The second press has
// both wrong but warns about access alone; kill is named once access has eight characters. An
// unmarked insert means the builder stays open for a correction.
TEST_F(RfidBuildersTest, PasswordOfOtherLengthsKeepsTheBuilderOpen) {
  RfidPasswordBuilder b(port());
  Paste(Find<QLineEdit>(b, "Access"), "123456789");
  Press(b, "Insert to label");
  EXPECT_FALSE(b.InsertMarked());
  Paste(Find<QLineEdit>(b, "Access"), "1234567");
  Paste(Find<QLineEdit>(b, "Kill"), "1.2.3");
  Press(b, "Insert to label");
  EXPECT_FALSE(b.InsertMarked());
  Paste(Find<QLineEdit>(b, "Access"), "12345678");
  Press(b, "Insert to label");
  EXPECT_FALSE(b.InsertMarked());
  ExpectMessages({{"Value of acess is invalid!", WARNING},
                  {"Value of acess is invalid!", WARNING},
                  {"Value of kill is invalid!", WARNING}});
  EXPECT_EQ(TextOf(b, "Kill"), "1.2.3.");  // five characters: a dot follows
}

// Adds a lookup for radio buttons. Captions are compared exactly, which matters here: UnLock is a
// radio button of the automatic mode, Unlock a check box of the payload mode.
class RfidSecurityTest : public RfidBuildersTest {
 protected:
  static QAbstractButton* Radio(RfidSecurityBuilder& b, const QString& caption) {
    for (QRadioButton* r : b.findChildren<QRadioButton*>())
      if (r->text() == caption) return r;
    // An unknown caption fails the test and names itself in the message.
    ADD_FAILURE() << caption.toStdString();
    return nullptr;
  }
};

// The lock choice belongs to the automatic mode and starts unchosen and disabled. With no box
// checked the builder still gives a complete lock line, with all three bytes zero.
TEST_F(RfidSecurityTest, FirstShowingIsPayloadModeWithNothingChosen) {
  RfidSecurityBuilder b(port());
  EXPECT_EQ(b.windowTitle(), "RFID Security");
  EXPECT_TRUE(Radio(b, "Lock-Command Pay Load")->isChecked());
  EXPECT_FALSE(Radio(b, "Auto")->isChecked());
  EXPECT_TRUE(Enabled(b, "Unlock"));
  EXPECT_FALSE(Checked(b, "Unlock"));
  for (QCheckBox* box : b.LockGrid()->Boxes()) {
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
  }
  for (const QString c : {"Lock", "UnLock"}) {
    EXPECT_FALSE(Radio(b, c)->isChecked());
    EXPECT_FALSE(Radio(b, c)->isEnabled());
  }
  Press(b, "Insert to label");
  EXPECT_EQ(b.CommandLines(), Lines{">RFLP,L,'00,00,00'"});
}

// Assistive technology announces a button as a radio button only when it is
// exclusive with others; the two mode buttons sit in different boxes.
TEST_F(RfidSecurityTest, TheModeButtonsAreExclusiveRadioButtons) {
  // The test goes through the accessible interface as well as the buttons, since exclusivity that
  // only worked on clicks would not give the right role. Changing the mode has to switch the other
  // button off and enable or disable the lock choice.
  RfidSecurityBuilder b(port());
  b.show();
  for (const QString c : {"Lock-Command Pay Load", "Auto"}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Radio(b, c));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::RadioButton) << c.toStdString();
    EXPECT_EQ(a->text(QAccessible::Name), c);
  }
  // The space bar must choose a mode just as a click does.
  QTest::keyClick(Radio(b, "Auto"), Qt::Key_Space);
  EXPECT_TRUE(Radio(b, "Auto")->isChecked());
  EXPECT_FALSE(Radio(b, "Lock-Command Pay Load")->isChecked());
  EXPECT_TRUE(Radio(b, "Lock")->isEnabled());
  Radio(b, "Auto")->click();  // clicking the chosen mode again keeps it
  EXPECT_TRUE(Radio(b, "Auto")->isChecked());
  Radio(b, "Lock-Command Pay Load")->click();
  EXPECT_FALSE(Radio(b, "Auto")->isChecked());
  EXPECT_TRUE(Radio(b, "Lock-Command Pay Load")->isChecked());
  EXPECT_FALSE(Radio(b, "Lock")->isEnabled());
}

// The first index argument picks the half, 0 for the mask and 1 for the action, which gives 08 and
// 02. Checking Unlock in the second showing changes the letter from L to U, while the grid keeps
// its checks from the first.
TEST_F(RfidSecurityTest, PayloadModeCarriesTheGrid) {
  RfidSecurityBuilder b(port());
  b.LockGrid()->Box(RfidLockPayload::FlagIndex(0, RfidLockPayload::EPC_MEMORY, 0))->click();
  b.LockGrid()->Box(RfidLockPayload::FlagIndex(1, RfidLockPayload::EPC_MEMORY, 0))->click();
  Loop(b, {Pressing("Insert to label"), [&](QDialog& d) {
             Press(d, "Unlock");
             Press(d, "Insert to label");
             return d.result();
           }});
  EXPECT_EQ(host.text, ">RFLP,L,'08,02,00'\r\n>RFLP,U,'08,02,00'\r\n");
}

// Follows one builder through three showings. The mode survives a reopening but the choice of
// UnLock does not: it falls back to Lock, so the first line is RFUL and the second RFLK.
TEST_F(RfidSecurityTest, AutoModeComesBackWithLockChosen) {
  RfidSecurityBuilder b(port());
  // The first box is the highest bit of the first byte, hence the 80 in the last line. It is
  // checked before the loop to show that the automatic mode in between does not lose it.
  b.LockGrid()->Box(0)->click();
  Loop(b, {[&](QDialog& d) {
             Radio(b, "Auto")->click();
             EXPECT_TRUE(Radio(b, "Lock")->isChecked());
             EXPECT_FALSE(Radio(b, "Lock-Command Pay Load")->isChecked());
             EXPECT_FALSE(Enabled(b, "Unlock"));
             EXPECT_FALSE(b.LockGrid()->Box(0)->isEnabled());
             EXPECT_TRUE(b.LockGrid()->Box(0)->isChecked());  // the checks stay
             Radio(b, "UnLock")->click();
             Press(d, "Insert to label");
             return d.result();
           },
           [&](QDialog& d) {
             EXPECT_TRUE(Radio(b, "Lock")->isChecked());
             EXPECT_TRUE(Radio(b, "Auto")->isChecked());
             Press(d, "Insert to label");
             return d.result();
           },
           [&](QDialog& d) {
             // Back to the payload: the choice is cleared, the grid as it was.
             Radio(b, "Lock-Command Pay Load")->click();
             EXPECT_FALSE(Radio(b, "Lock")->isChecked());
             EXPECT_FALSE(Radio(b, "Lock")->isEnabled());
             EXPECT_FALSE(Radio(b, "Auto")->isChecked());
             Press(d, "Insert to label");
             return d.result();
           }});
  EXPECT_EQ(host.text, ">RFUL\r\n>RFLK\r\n>RFLP,L,'80,00,00'\r\n");
}

// Closing at once inserts nothing and leaves the text as it was. The existing text has no line
// end, and the first line is put directly behind it; no break is added before an insert.
TEST_F(RfidBuildersTest, KillBuilderAddsOneLinePerInsert) {
  RfidKillBuilder b(port());
  EXPECT_EQ(b.windowTitle(), "RFID Kill");
  host.text = "abc";
  EXPECT_EQ(Loop(b, {Pressing("Close")}), 0);
  EXPECT_EQ(host.text, "abc");
  RfidKillBuilder again(port());
  EXPECT_EQ(Loop(again, {Pressing("Insert to label"), Pressing("Insert to label"), Pressing("Close")}), 2);
  EXPECT_EQ(host.text, "abc>RFKL\r\n>RFKL\r\n");
  // One showing for the builder closed at once and three for the other, since each insert brings
  // it back until it is closed.
  EXPECT_EQ(services.modal.titles.size(), 4u);
}

}  // namespace
}  // namespace tagwright::test
