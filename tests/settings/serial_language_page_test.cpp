// The Serial and Language pages offscreen, on a fake serial printer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "page_fixture.h"
#include "settings/language_page.h"
#include "settings/serial_page.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;

// Checks two pages that turn printer bytes into list choices and back. The serial page packs six
// lists into the one byte of bank 2, while the language page keeps a code page in bank 1 and a
// character set in bank 3. Most tests queue reply bytes, run Get to fill and unlock the lists,
// then clear the recorded events and messages so that only the following Set is judged. The last
// test uses an Ethernet port, where the result of each send can be chosen.
class SerialPageTest : public PageFixture {
 protected:
  SerialPage page{port()};
  // Collects the six texts in row order. A list without a choice adds an empty text.
  std::vector<QString> Shown() const {
    std::vector<QString> out;
    for (int r = 0; r < 6; ++r) out.push_back(page.List(r)->currentText());
    return out;
  }
};

TEST_F(SerialPageTest, StartsWithGetAndDefaultOnlyAndSendsNothing) {
  for (int r = 0; r < 6; ++r) {
    EXPECT_FALSE(page.List(r)->isEnabled()) << r;
    EXPECT_EQ(page.List(r)->currentIndex(), -1) << r;
  }
  EXPECT_FALSE(page.SetButton()->isEnabled());
  EXPECT_TRUE(page.GetButton()->isEnabled());
  EXPECT_TRUE(page.DefaultButton()->isEnabled());
  EXPECT_TRUE(script->events.empty());
  EXPECT_EQ(page.List(5)->count(), 3);
  EXPECT_EQ(page.List(0)->accessibleName(), QStringLiteral("Hand Shake"));
}

TEST_F(SerialPageTest, GetDecodesBankTwoAndEnablesTheLists) {
  // 0x35 is 0x01 + 0x04 + 0x10 + 0x20. Lists 0 to 4 take one bit each, from 0x01 up to 0x10, so
  // lists 0, 2 and 4 show their second item; 0x20 alone in the baud rate bits means 38400.
  script->replies.push_back("\x35"s);
  page.GetButton()->click();
  EXPECT_EQ(Writes(), std::vector<std::string>{"^MBR2,1"});
  EXPECT_EQ(PausesBeforeReads(), std::vector<int64_t>{10});
  EXPECT_EQ(ReadMaxima(), std::vector<long>{1});
  EXPECT_EQ(Shown(), (std::vector<QString>{"Software", "1 Stop Bit", "7", "No Parity", "Odd", "38400"}));
  for (int r = 0; r < 6; ++r) EXPECT_TRUE(page.List(r)->isEnabled());
  EXPECT_TRUE(page.SetButton()->isEnabled());
  ExpectOnlyMessage("Get serial communication status is successful", INFORMATION);
}

TEST_F(SerialPageTest, BaudrateCodingOnScreen) {
  // With the 0x20 bit clear the rate is left to the dip switch, even though 0x40 is set.
  script->replies.push_back("\x40"s);
  page.Get();
  EXPECT_EQ(page.List(5)->currentText(), QStringLiteral("By Dip Switch"));
  // 0x20 and 0x40 together mean 57600. The 0x80 bit makes no difference, as Default Setting shows
  // by sending the same rate as 0x60.
  script->replies.push_back("\xE0"s);
  page.Get();
  EXPECT_EQ(page.List(5)->currentText(), QStringLiteral("57600"));
}

TEST_F(SerialPageTest, FailedGetClearsTheListsAndWarns) {
  script->replies.push_back("\x35"s);
  page.Get();
  services.messages.Clear();
  page.Get();  // nothing comes
  // The old choices are removed, so the lists never show values from an earlier Get as if they
  // were current.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(page.List(r)->currentIndex(), -1);
  ExpectOnlyMessage("Get serial communication status is faied", WARNNING);
  EXPECT_EQ(services.messages.Last().icon, ui::MessageIcon::Exclamation);
}

TEST_F(SerialPageTest, SetAfterAFailedGetWritesNothingAndSaysSo) {
  script->replies.push_back("\x35"s);
  page.Get();
  page.Get();  // nothing comes: the lists show no choice, Set stays enabled
  // click() does nothing on a disabled button, so this makes sure that the refusal below comes
  // from Set itself.
  ASSERT_TRUE(page.SetButton()->isEnabled());
  script->events.clear();
  services.messages.Clear();
  page.SetButton()->click();
  EXPECT_TRUE(Writes().empty());
  ExpectOnlyMessage("Set serial communication status is faied", WARNNING);
}

TEST_F(SerialPageTest, SetWithOneListWithoutAChoiceWritesNothing) {
  script->replies.push_back("\x00"s);
  page.Get();
  script->events.clear();
  services.messages.Clear();
  for (int r = 0; r < 6; ++r) {
    // All lists get a valid choice first, which leaves row r as the only one without.
    for (int other = 0; other < 6; ++other) page.List(other)->setCurrentIndex(0);
    page.List(r)->setCurrentIndex(-1);
    page.Set();
    EXPECT_TRUE(Writes().empty()) << r;
  }
  // Messages are not cleared inside the loop, so six rounds must leave six refusals.
  EXPECT_EQ(Texts(), std::vector<QString>(6, QStringLiteral("Set serial communication status is faied")));
}

TEST_F(SerialPageTest, DefaultSettingKeepsBaudrateAndSetSendsIt) {
  // All bits set puts the first five lists on their second item, so each default applied below is
  // a visible change.
  script->replies.push_back("\xFF"s);
  page.Get();
  EXPECT_EQ(page.List(5)->currentText(), QStringLiteral("57600"));
  script->events.clear();
  services.messages.Clear();
  page.DefaultButton()->click();
  EXPECT_TRUE(script->events.empty());  // nothing sent
  EXPECT_EQ(Shown(), (std::vector<QString>{"Hardware", "1 Stop Bit", "8", "No Parity", "Even", "57600"}));
  page.SetButton()->click();
  // The five defaults are all zero bits, which leaves only 0x60 for 57600. The value write has no
  // carriage return, unlike the bank writes of the Print&Page page.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS2,\x60"s, "^MBA\x02\r"s}));
  EXPECT_EQ(Texts(), (std::vector<QString>{"Set serial communication status is successful",
                                           "Please, turn off the printer and turn on the printer",
                                           "Please, close application and re-connect printer"}));
  for (const auto& m : services.messages.messages) EXPECT_EQ(m.title, INFORMATION);
}

TEST_F(SerialPageTest, SetBuildsTheByteFromTheLists) {
  script->replies.push_back("\x00"s);
  page.Get();
  script->events.clear();
  const int picks[6] = {1, 1, 0, 1, 0, 1};  // 0x01 | 0x02 | 0x08 | 0x20
  for (int r = 0; r < 6; ++r) page.List(r)->setCurrentIndex(picks[r]);
  page.Set();
  // 1 + 2 + 8 + 32 = 43, or 0x2B.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS2,\x2B"s, "^MBA\x02\r"s}));
}

class LanguagePageTest : public PageFixture {
 protected:
  LanguagePage page{port()};
};

TEST_F(LanguagePageTest, ListsHoldTheirItemsAndStartDisabled) {
  EXPECT_EQ(page.CodePageList()->count(), 24);
  EXPECT_EQ(page.CharacterSetList()->count(), 17);
  // An item's index is the code exchanged with the printer, so the order of the items is part of
  // the protocol. Moving one would change what a Get shows and what a Set sends.
  EXPECT_EQ(page.CodePageList()->itemText(19), QStringLiteral("PC928 -  Greek"));
  EXPECT_EQ(page.CodePageList()->itemText(20), QStringLiteral("PC864 -  Arabic"));
  EXPECT_EQ(page.CharacterSetList()->itemText(16), QStringLiteral("China"));
  EXPECT_FALSE(page.CodePageList()->isEnabled());
  EXPECT_FALSE(page.CharacterSetList()->isEnabled());
  EXPECT_FALSE(page.SetButton()->isEnabled());
  EXPECT_TRUE(script->events.empty());
}

TEST_F(LanguagePageTest, GetReadsBothBanksWithFiftyMillisecondPauses) {
  script->replies.push_back("\x17"s);  // 23: PC858
  // Replies are used in order, so the code page must be queued before the character set.
  script->replies.push_back("\x0B"s);  // 11: Japan
  page.GetButton()->click();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBR1,1", "^MBR3,1"}));
  EXPECT_EQ(PausesBeforeReads(), (std::vector<int64_t>{50, 50}));
  EXPECT_EQ(page.CodePageList()->currentText(), QStringLiteral("PC858 - Latin 1 + Euro"));
  EXPECT_EQ(page.CharacterSetList()->currentText(), QStringLiteral("Japan"));
  EXPECT_TRUE(page.SetButton()->isEnabled());
  EXPECT_TRUE(page.CodePageList()->isEnabled());
  ExpectOnlyMessage("Get default codepage && ICS is successful", INFORMATION);
}

TEST_F(LanguagePageTest, OnlyTheCharacterSetReadDecidesTheOutcome) {
  script->replies.push_back("\x02"s);  // bank 1 answers, bank 3 does not
  page.Get();
  ExpectOnlyMessage("Get default codepage && ICS is failed", WARNNING);
  EXPECT_FALSE(page.SetButton()->isEnabled());
  // The code page that did arrive is not shown: the lists are filled only when the second read
  // succeeds as well.
  EXPECT_EQ(page.CodePageList()->currentIndex(), -1);
}

TEST_F(LanguagePageTest, SetSendsBothBanksWithoutLineEnds) {
  script->replies.push_back("\x01"s);
  script->replies.push_back("\x00"s);
  page.Get();
  script->events.clear();
  services.messages.Clear();
  page.CodePageList()->setCurrentIndex(13);
  page.CharacterSetList()->setCurrentIndex(3);
  page.SetButton()->click();
  // Index 13 is the byte 0x0D, the same as a carriage return, but here it is the value itself. The
  // value writes have no line end, while the ^MBA writes do.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS1,\x0D"s, "^MBA\x01\r"s, "^MBS3,\x03"s, "^MBA\x03\r"s}));
  ExpectOnlyMessage("Set default codepage && ICS is successful", INFORMATION);
}

TEST_F(LanguagePageTest, ValueBeyondTheListIsNoChoiceAndIsNotWrittenBack) {
  script->replies.push_back("\x05"s);
  // The byte is taken whole: 0x45 is 69, past the last index of 16, so no item is chosen. That
  // does not make the Get fail, and the code page is still shown.
  script->replies.push_back("\x45"s);  // print speed bits set by the Print&Page page
  page.Get();
  EXPECT_EQ(page.CharacterSetList()->currentIndex(), -1);
  EXPECT_EQ(page.CodePageList()->currentIndex(), 5);
  script->events.clear();
  services.messages.Clear();
  page.Set();
  // No 0xFF "no choice" byte reaches bank 3; the code page is still set.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"^MBS1,\x05"s, "^MBA\x01\r"s}));
  ExpectOnlyMessage("Set default codepage && ICS is successful", INFORMATION);
}

TEST_F(LanguagePageTest, SetWithNeitherChoiceSendsNothingAndSaysSo) {
  script->replies.push_back("\x30"s);  // 48: beyond the code-page list
  // 0xE0 is 224, beyond the character sets too, so neither bank has anything to send.
  script->replies.push_back("\xE0"s);
  page.Get();
  script->events.clear();
  services.messages.Clear();
  page.Set();
  EXPECT_TRUE(Writes().empty());
  ExpectOnlyMessage("Set default codepage && ICS is failed", WARNNING);
}

TEST(LanguagePageEthernet, SetIsJudgedByTheLastWrite) {
  FakePrinter printer;
  printer.ConnectEthernet();
  ui::RecordingServices services;
  LanguagePage page(*printer.port);
  printer.tcp.script.replies = {"\x01"s, "\x02"s};
  page.Get();
  services.messages.Clear();
  // The results belong to the four writes of one Set: value and ^MBA for bank 1, then the same
  // pair for bank 3.
  printer.tcp.script.sendResults = {-1, 7, 6, -1};  // last write fails
  page.Set();
  ASSERT_EQ(services.messages.messages.size(), 1u);
  EXPECT_EQ(services.messages.Last().text, QStringLiteral("Set default codepage && ICS is failed"));
  EXPECT_EQ(services.messages.Last().title, QStringLiteral("Warnning"));
  services.messages.Clear();
  // The fourth result is reached only because a failed write does not end the sequence.
  printer.tcp.script.sendResults = {-1, -1, -1, 6};  // only the last succeeds
  page.Set();
  EXPECT_EQ(services.messages.Last().text, QStringLiteral("Set default codepage && ICS is successful"));
}

}  // namespace
}  // namespace tagwright::test
