// "RFID Cofiguration" driven through its controls on a fake printer.
#include "rfid/rfid_config_window.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

#include "rfid_fixture.h"

namespace tagwright::test {
namespace {

// Drives the RFID configuration window through its captions against a scripted printer and checks
// the exact bytes written, the message shown and the state of the controls. A Get reads seven
// replies by position: tag type, power, position, retries, labels and the two counters. The last
// reply decides success, which fills the controls and unlocks the five values named here together
// with Set and Reset. Most tests therefore start with a Get, clear the recorded events and then
// check what the next button writes. The parameterised suites replace one reply of the stored set
// and follow it through the control into the next Set.
const QStringList VALUE_CONTROLS = {"Tag Type", "Writing Power", "Transponder Position", "Number of retry",
                                    "Number of Label"};

class RfidConfigTest : public RfidFixture {
 protected:
  // The seven replies of a Get, in query order.
  void Replies(std::vector<std::string> replies) { script->replies.assign(replies.begin(), replies.end()); }
  // Any replies left from an earlier script are dropped first, so the seven queries line up with
  // the list given here from its first entry.
  void GetWith(RfidConfigWindow& w, std::vector<std::string> replies) {
    Replies(std::move(replies));
    Press(w, "Get");
  }
  // The baseline printer state. The second reply, "1", is the power and shows as list entry "0",
  // because power replies count from one.
  static std::vector<std::string> Stored() {
    return {"GEN2\r\n", "1\r\n", "600\r\n", "3\r\n", "2\r\n", "17\r\n", "4\r\n"};
  }
  // Checks both directions, so a control that is enabled too early fails as surely as one that
  // stays disabled.
  void ExpectLocked(RfidConfigWindow& w, bool locked) {
    for (const QString& c : VALUE_CONTROLS) EXPECT_EQ(Enabled(w, c), !locked) << c.toStdString();
    EXPECT_EQ(Enabled(w, "Set"), !locked);
    EXPECT_EQ(Enabled(w, "Reset"), !locked);
    // These four stay usable in either state; Get in particular must, since it is the way out of
    // the locked state.
    for (const QString c : {"Get", "Default Setting", "Auto Calibration", "Close"}) EXPECT_TRUE(Enabled(w, c));
  }
};

TEST_F(RfidConfigTest, OpensLockedWithNothingSelected) {
  RfidConfigWindow w(port());
  EXPECT_EQ(w.windowTitle(), "RFID Cofiguration");
  ExpectLocked(w, true);
  EXPECT_FALSE(w.Unlocked());
  for (const QString list : {"Tag Type", "Writing Power", "Number of retry", "Number of Label"})
    EXPECT_EQ(Find<QComboBox>(w, list)->currentIndex(), -1) << list.toStdString();
  EXPECT_EQ(Items(w, "Tag Type"), (QStringList{"GEN2", "ISO-B"}));
  const QStringList power = Items(w, "Writing Power");
  ASSERT_EQ(power.size(), 31);
  // The list has no "8": entries "0" to "7" and "9" to "31" make 31, so from "9" on the index is
  // one less than the number shown.
  EXPECT_EQ(power.mid(6, 4), (QStringList{"6", "7", "9", "10"}));
  EXPECT_EQ(Items(w, "Number of retry").size(), 11);
  EXPECT_EQ(Items(w, "Number of Label").size(), 6);
  EXPECT_TRUE(TextOf(w, "Transponder Position").isEmpty());
  EXPECT_TRUE(Find<QLineEdit>(w, "RFID Valid")->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>(w, "RFID Void")->isReadOnly());
}

TEST_F(RfidConfigTest, GetQueriesSevenTimesAndUnlocks) {
  RfidConfigWindow w(port());
  GetWith(w, Stored());
  std::vector<std::string> queries;
  for (int n = 1; n <= 7; ++n) queries.push_back(">RFI," + std::to_string(n) + "\r");
  EXPECT_EQ(Writes(), queries);
  // One pause of 100 for each of the seven queries.
  EXPECT_EQ(printer.clock.sleeps, std::vector<int>(7, 100));
  for (const DeviceEvent& e : script->events)
    if (e.kind == DeviceEvent::Read) {
      EXPECT_EQ(e.maximum, 16);
    }
  ExpectMessages({{"Get RFID setting is successful", INFORMATION}});
  EXPECT_EQ(Current(w, "Tag Type"), "GEN2");
  EXPECT_EQ(Current(w, "Writing Power"), "0");
  EXPECT_EQ(TextOf(w, "Transponder Position"), "600");
  EXPECT_EQ(Current(w, "Number of retry"), "3");
  EXPECT_EQ(Current(w, "Number of Label"), "2");
  EXPECT_EQ(TextOf(w, "RFID Valid"), "17\r\n");  // as received
  EXPECT_EQ(TextOf(w, "RFID Void"), "4\r\n");
  ExpectLocked(w, false);
  w.show();
  QAccessibleInterface* valid = QAccessible::queryAccessibleInterface(Find<QLineEdit>(w, "RFID Valid"));
  ASSERT_NE(valid, nullptr);
  EXPECT_EQ(valid->text(QAccessible::Name), "RFID Valid");
  EXPECT_EQ(valid->text(QAccessible::Value), "17\r\n");

  // A second Get changes nothing of what is enabled, also when it fails.
  script->events.clear();
  // The script has no replies left, so this Get fails, yet the window stays unlocked from the
  // first one.
  Press(w, "Get");
  ExpectLocked(w, false);
  EXPECT_EQ(services.messages.Last().text, "Get RFID setting is faied");
}

TEST_F(RfidConfigTest, OnlyTheSeventhReplyDecides) {
  RfidConfigWindow w(port());
  // Six replies, then none: the values parsed are not shown and the window stays locked.
  GetWith(w, {"ISO-B\r\n", "5\r\n", "700\r\n", "1\r\n", "1\r\n", "9\r\n"});
  ExpectMessages({{"Get RFID setting is faied", WARNNING}});
  ExpectLocked(w, true);
  EXPECT_EQ(Find<QComboBox>(w, "Tag Type")->currentIndex(), -1);
  EXPECT_TRUE(TextOf(w, "Transponder Position").isEmpty());

  // The first six may be silent: the seventh alone makes it a success.
  services.messages.Clear();
  UseEthernet();
  // A new window starts locked, so being unlocked below can only come from the Get that follows.
  RfidConfigWindow fresh(port());
  printer.tcp.script.replies = {"", "", "", "", "", "", "8\r\n"};
  Press(fresh, "Get");
  EXPECT_EQ(services.messages.Last().text, "Get RFID setting is successful");
  EXPECT_TRUE(fresh.Unlocked());
  EXPECT_EQ(Find<QComboBox>(fresh, "Writing Power")->currentIndex(), -1);  // no reply: 0 - 1
  // The retry reply is used as the index itself, so a silent reply counts as 0 and selects the
  // first entry, unlike the power list.
  EXPECT_EQ(Current(fresh, "Number of retry"), "0");
  EXPECT_EQ(TextOf(fresh, "RFID Void"), "8\r\n");
}

// One power reply followed all the way round: what the printer says, what the list shows and what
// Set sends back.
struct PowerCase {
  const char* reply;
  const char* shown;  // "" none
  const char* sent;   // the power field of the following Set
};
class RfidConfigPower : public RfidConfigTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(RfidConfigPower, ReplySelectsAnEntryAndSetSendsIt) {
  RfidConfigWindow w(port());
  std::vector<std::string> replies = Stored();
  replies[1] = GetParam().reply;
  GetWith(w, replies);
  EXPECT_EQ(Current(w, "Writing Power"), GetParam().shown);
  script->events.clear();
  Press(w, "Set");
  // Both commands must go out in a single write, so the position command is checked as the tail of
  // the same string.
  ASSERT_EQ(Writes().size(), 1u);
  // The fields are tag type (5 for GEN2), retries, labels and power; the position travels in a
  // command of its own.
  EXPECT_EQ(Writes()[0], std::string(">RFS,5,3,2,") + GetParam().sent + "\r>RFTP,600\r");
  EXPECT_EQ(services.messages.Last().text, "Set RFID setting is successful");
}

// Reply n selects index n - 1 and Set sends index + 1. So "8" shows "7" and sends 8, while "9"
// selects index 8, shows "9" and sends 9. Zero, a number past the list and text that is no number
// all leave nothing selected, index -1, which is sent as 0.
INSTANTIATE_TEST_SUITE_P(Replies, RfidConfigPower,
                         ::testing::Values(PowerCase{"1\r\n", "0", "1"}, PowerCase{"8\r\n", "7", "8"},
                                           PowerCase{"9\r\n", "9", "9"}, PowerCase{"31\r\n", "31", "31"},
                                           PowerCase{"0\r\n", "", "0"}, PowerCase{"32\r\n", "", "0"},
                                           PowerCase{"none\r\n", "", "0"}));

// The field carries its own comma, because an unselected tag type removes the whole field and not
// just its value.
struct TagCase {
  const char* reply;
  const char* shown;
  const char* field;  // the tag type field of the following Set
};
class RfidConfigTagType : public RfidConfigTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(RfidConfigTagType, ReplySelectsGen2IsoBOrNothing) {
  RfidConfigWindow w(port());
  std::vector<std::string> replies = Stored();
  replies[0] = GetParam().reply;
  GetWith(w, replies);
  EXPECT_EQ(Current(w, "Tag Type"), GetParam().shown);
  script->events.clear();
  Press(w, "Set");
  ASSERT_EQ(Writes().size(), 1u);
  EXPECT_EQ(Writes()[0], std::string(">RFS,") + GetParam().field + "3,2,1\r>RFTP,600\r");
}

// "ISO" alone is enough to select ISO-B. An unknown type such as "EPC" selects nothing, and Set
// then sends ">RFS,3,2,1" with one field fewer.
INSTANTIATE_TEST_SUITE_P(Replies, RfidConfigTagType,
                         ::testing::Values(TagCase{"GEN2\r\n", "GEN2", "5,"}, TagCase{"ISO-B\r\n", "ISO-B", "2,"},
                                           TagCase{"ISO\r\n", "ISO-B", "2,"}, TagCase{"EPC\r\n", "", ""}));

TEST_F(RfidConfigTest, SetTakesWhatTheControlsShow) {
  RfidConfigWindow w(port());
  std::vector<std::string> replies = Stored();
  // The retry list ends at "10", index 10, so 11 selects nothing.
  replies[3] = "11\r\n";  // beyond the retry list
  GetWith(w, replies);
  EXPECT_EQ(Find<QComboBox>(w, "Number of retry")->currentIndex(), -1);
  Find<QLineEdit>(w, "Transponder Position")->setText("");
  Choose(w, "Number of Label", "5");
  script->events.clear();
  Press(w, "Set");
  // Retries go out as the bare index, so no selection becomes -1, where the power list would give
  // 0. An empty position still sends its command, with nothing after the comma.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFS,5,-1,5,1\r>RFTP,\r"}));
}

TEST_F(RfidConfigTest, PositionReplyWithACommandOfItsOwnStaysOneParameter) {
  RfidConfigWindow w(port());
  std::vector<std::string> replies = Stored();
  replies[2] = "600\r\n>RFVR";  // 16 bytes at most: the "\r\n" is not trailing
  GetWith(w, replies);
  script->events.clear();
  Press(w, "Set");
  // The inner line break is gone from what is sent, so ">RFVR" stays part of the position value
  // and does not start a line that would reset the counters.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFS,5,3,2,1\r>RFTP,600>RFVR\r"}));
}

TEST_F(RfidConfigTest, DefaultSettingFillsTheFiveValuesAndSendsNothing) {
  RfidConfigWindow w(port());
  Press(w, "Default Setting");
  EXPECT_TRUE(Writes().empty());
  EXPECT_TRUE(services.messages.messages.empty());
  // Filling in the defaults does not count as a Get: the values are shown, but Set and Reset stay
  // disabled.
  ExpectLocked(w, true);
  EXPECT_EQ(Current(w, "Tag Type"), "GEN2");
  EXPECT_EQ(Current(w, "Writing Power"), "0");
  EXPECT_EQ(TextOf(w, "Transponder Position"), "600");
  EXPECT_EQ(Current(w, "Number of retry"), "3");
  EXPECT_EQ(Current(w, "Number of Label"), "2");
  EXPECT_TRUE(TextOf(w, "RFID Valid").isEmpty());

  GetWith(w, Stored());
  // Moves one value away from its default, so the Set below proves that the button restored it.
  Choose(w, "Number of retry", "7");
  Press(w, "Default Setting");
  script->events.clear();
  Press(w, "Set");
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFS,5,3,2,1\r>RFTP,600\r"}));
  EXPECT_EQ(TextOf(w, "RFID Valid"), "17\r\n");  // the counters are left alone
}

TEST_F(RfidConfigTest, ResetZeroesTheCountersWithTheCalibrationWords) {
  RfidConfigWindow w(port());
  GetWith(w, Stored());
  services.messages.Clear();
  script->events.clear();
  // An edit that was never sent with Set, to show that Reset discards it.
  Find<QLineEdit>(w, "Transponder Position")->setText("999");
  Press(w, "Reset");
  // The counters are not queried again; the window writes the zeros itself once the command has
  // been sent.
  EXPECT_EQ(Writes(), (std::vector<std::string>{">RFVR\r"}));
  ExpectMessages({{"Auto calibration is successful", INFORMATION}});
  EXPECT_EQ(TextOf(w, "RFID Valid"), "0");
  EXPECT_EQ(TextOf(w, "RFID Void"), "0");
  EXPECT_EQ(TextOf(w, "Transponder Position"), "600");  // refreshed from the stored values
}

TEST_F(RfidConfigTest, FailedSendsOverEthernet) {
  UseEthernet();
  RfidConfigWindow w(port());
  printer.tcp.script.replies = {"GEN2\r\n", "1\r\n", "600\r\n", "3\r\n", "2\r\n", "17\r\n", "4\r\n"};
  Press(w, "Get");
  ASSERT_TRUE(w.Unlocked());
  services.messages.Clear();

  // Reset after a failed write: counters kept, unsaved edits replaced.
  Find<QLineEdit>(w, "Transponder Position")->setText("999");
  // One send result is used up by each send, and 0 makes that send fail. It has to be set again
  // before each press that should fail.
  printer.tcp.script.sendResults = {0};
  Press(w, "Reset");
  EXPECT_EQ(TextOf(w, "RFID Valid"), "17\r\n");
  // The controls are refreshed from the stored values whether or not the send worked; only the
  // counters depend on it.
  EXPECT_EQ(TextOf(w, "Transponder Position"), "600");

  printer.tcp.script.sendResults = {0};
  Press(w, "Set");
  printer.tcp.script.sendResults = {0};
  Press(w, "Auto Calibration");
  // The single failing result was used by the press before, so this one succeeds.
  Press(w, "Auto Calibration");
  // The first entry belongs to Reset, which reports with the same words as Auto Calibration.
  ExpectMessages({{"Auto calibration is faied", WARNNING},
                  {"Set RFID setting is faied", WARNNING},
                  {"Auto calibration is faied", WARNNING},
                  {"Auto calibration is successful", INFORMATION}});
  EXPECT_EQ(TcpSends().back(), ">RFCP\r");
}

}  // namespace
}  // namespace tagwright::test
