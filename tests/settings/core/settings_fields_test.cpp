// The settings field table and the whole-set read and write, on a fake
// serial printer: the bytes of the pages' own Gets and Sets, the values as
// the pages show them, and the shared memory-bank bytes written whole.
#include "settings/core/settings_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "doubles/fake_platform.h"
#include "doubles/job_fixture.h"
#include "settings/core/settings_commands.h"

namespace tagwright::test {
namespace {

using namespace std::string_literals;

// Covers the table that describes the settings and the two passes built on it, one reading the
// whole set and one writing it. A scripted fake printer hands out replies in order and records the
// commands and pauses, which are compared exactly. Several settings share one memory-bank byte, so
// the write pass has to merge the values it is given. When some are left out, it first reads the
// byte from the printer. Outcomes are kept per field, so one failure or refusal does not hide the
// rest.
TEST(SettingFieldTable, EveryFieldIsFoundByItsPageAndNameAndNamesAreUnique) {
  std::set<std::pair<std::string, std::string>> seen;
  for (const SettingField& field : SettingFields()) {
    // The addresses are compared: the lookup must return the table entry itself, not a copy. The
    // pointer checks on FindSettingField below rely on this too.
    EXPECT_EQ(&GetSettingField(field.id), &field);
    const std::string name = FieldName(field);
    // The key is page plus name, so the same name may appear on two pages but not twice on one.
    EXPECT_TRUE(seen.insert({field.page, name}).second) << field.page << " / " << name;
    EXPECT_EQ(FindSettingField(field.page, name), &field);
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name.back(), ' ');
    EXPECT_NE(name.back(), ':');
    // A list field must have items and any other kind must have none, so the pointer can be tested
    // in place of the kind.
    EXPECT_EQ(field.kind == FieldKind::List, field.items != nullptr) << name;
  }
  EXPECT_EQ(FindSettingField("Print&Page", "Gap Detect Position"), &GetSettingField(PRINT_GAP_DETECT));
  EXPECT_EQ(FindSettingField("Language", "Default CodePage"), &GetSettingField(LANGUAGE_CODE_PAGE));
  EXPECT_EQ(FindSettingField("Serial", "Hand Shake"), &GetSettingField(SERIAL_HAND_SHAKE));
  // Page and name must match exactly: neither a doubled ampersand nor a trailing colon is stripped
  // from what the caller passes.
  EXPECT_EQ(FindSettingField("Print&&Page", "Paper Width"), nullptr);
  EXPECT_EQ(FindSettingField("Print&Page", "Paper Width:"), nullptr);
  // Only the Printer Info page is read-only; only the label-length check has no Get.
  for (const SettingField& field : SettingFields()) {
    EXPECT_EQ(field.readOnly, std::string(field.page) == "Printer Info") << FieldName(field);
    EXPECT_EQ(field.readable, field.id != PRINT_LABEL_LENGTH_CHECK) << FieldName(field);
  }
}

TEST(SettingFieldTable, ItemsByTextAndIndex) {
  const SettingField& speed = GetSettingField(PRINT_SPEED);
  EXPECT_EQ(ItemText(speed, 3), "5ips");
  EXPECT_EQ(ItemIndex(speed, "5ips"), 3);
  EXPECT_EQ(ItemIndex(speed, "5 ips"), -1);
  // There are seven speeds, 0 to 6, so 7 is the first index past the end. An index outside the
  // list gives an empty text, not an error.
  EXPECT_EQ(ItemText(speed, 7), "");
  EXPECT_EQ(ItemText(speed, -1), "");
  EXPECT_EQ(ItemText(GetSettingField(LANGUAGE_CODE_PAGE), 19), "PC928 -  Greek");
  EXPECT_EQ(ItemIndex(GetSettingField(SERIAL_BAUDRATE), "57600"), 2);
  // A field without a list answers -1 for any text, the same as a text that is not found.
  EXPECT_EQ(ItemIndex(GetSettingField(PRINT_PAPER_WIDTH), "0"), -1);
}

// The check returns a problem text, or no value when the field accepts the input. For a list field
// the number is an index, so -1, the decoders' sign for no choice, is refused.
TEST(SettingFieldTable, CheckFieldValue) {
  struct Case {
    SettingFieldId id;
    FieldValue value;
    bool accepted;
  };
  // Cases sit on both sides of a limit where there is one: 832 and 833, 100 and 101, index 6 and
  // 7, four and five characters. A byte above 0x7F is accepted in a text; it is split from the
  // digits after it so that the hex escape ends there.
  const Case cases[] = {
      {PRINT_PAPER_WIDTH, FieldValue::Number(832), true},
      {PRINT_PAPER_WIDTH, FieldValue::Number(833), false},
      {PRINT_PAPER_WIDTH, FieldValue::Number(-1), false},
      {PRINT_GAP_LENGTH, FieldValue::Number(-5), true},  // any integer
      {PRINT_PRINT_DENSITY, FieldValue::Number(21), false},
      {PRINT_OFFSET, FieldValue::Number(-100), true},
      {PRINT_OFFSET, FieldValue::Number(101), false},
      {PRINT_TEAR_OFF, FieldValue::Number(-101), false},
      {PRINT_SPEED, FieldValue::Number(6), true},
      {PRINT_SPEED, FieldValue::Number(7), false},
      {PRINT_STROBE, FieldValue::Number(-1), false},
      {LANGUAGE_ICS, FieldValue::Number(16), true},
      {LANGUAGE_ICS, FieldValue::Number(17), false},
      {HARDWARE_VERSION, FieldValue::Text("B7x9"), true},
      {HARDWARE_VERSION, FieldValue::Text("B7x9z"), false},
      {HARDWARE_SERIAL_NUMBER,
       FieldValue::Text("VL\xC4"
                        "0000000042"),
       true},
      {HARDWARE_PRINTER_ID, FieldValue::Text(""), true},
      // A line end would end the command and start another one.
      {HARDWARE_PRINTER_ID, FieldValue::Text("A\r\n^MBU"), false},
      {HARDWARE_PRINTER_ID, FieldValue::Text("A\tB"), false},
      {HARDWARE_PRINTER_ID, FieldValue::Text("A\x7F"), false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = CheckFieldValue(GetSettingField(c.id), c.value);
    EXPECT_EQ(!problem.has_value(), c.accepted)
        << FieldName(GetSettingField(c.id)) << " " << c.value.number << " " << c.value.text;
  }
  EXPECT_EQ(CheckFieldValue(GetSettingField(PRINT_PAPER_WIDTH), FieldValue::Number(900)),
            "Please enter an integer between 0 and 832.");
}

class SettingsPassTest : public JobFixture {
 protected:
  // The replies of every Get in the order ReadSettings asks for them.
  void ScriptAllReplies() {
    // One reply per Get, 21 in total, used in order, so adding or moving a Get in ReadSettings
    // means changing the same place here. Banks 3 and 4 are read twice, and bank 4 answers
    // differently each time: 0x60 for the strobe, 0x20 for the gap detect.
    for (const std::string& reply : {
             "\x35"s,                  // bank 2
             "\x07"s,        "\x45"s,  // bank 1, bank 3 (ICS 5 with the speed 0x40)
             "640\r\n"s,     "1200\r\n"s,
             " 24\r\n"s,     "8\r\n"s,
             "abc\r\n"s,     "\r\n"s,      // numbers
             "\x60"s,                      // bank 4 for the strobe: both bits, no choice
             "\x45"s,                      // bank 3 for the speed: "4ips"
             "-012\r\n"s,    "+030\r\n"s,  // offset, tear-off
             "\x20"s,                      // bank 4 for the gap detect: upper
             "B7\r\n"s,      "VL0000000042\r\n"s,
             "\r\n"s,  // identity
             "VL-4200\r\n"s, "VL-4200T\r\n"s,
             "1.42\r\n"s,    "41\r\n"s,
         })
      script->replies.push_back(reply);
  }
};

TEST_F(SettingsPassTest, ReadRunsEveryGetOnceInPageOrderAndShowsWhatThePagesShow) {
  ScriptAllReplies();
  const SettingValues values = ReadSettings(*printer.port, notices);
  // Each page does its own Gets, which is why ^MBR3,1 and ^MBR4,1 appear twice: bank 3 for the ICS
  // and again for the speed, bank 4 for the strobe and again for the gap detect.
  EXPECT_EQ(script->Writes(),
            (std::vector<std::string>{
                "^MBR2,1",    "^MBR1,1",    "^MBR3,1", "^PI5,0\r\n", "^PI5,1\r\n", "^PI5,2\r\n", "^PI5,3\r\n",
                "^PI5,4\r\n", "^PI4,1\r\n", "^MBR4,1", "^MBR3,1",    "^SA\r\n",    "^PI4,2\r\n", "^MBR4,1",
                "^MBX0\r",    "^MBX1\r",    "^MBX2\r", "^PI0",       "^PI1",       "^PI2",       "^PI4,0"}));
  // One pause per command, in the same order: 50 for the two language reads, 100 for the three
  // identity reads and 10 elsewhere. The second read of bank 3, for the speed, waits 10 and not
  // 50.
  EXPECT_EQ(printer.clock.sleeps,
            (std::vector<int>{10, 50, 50, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 100, 100, 100, 10, 10, 10, 10}));
  auto number = [&](SettingFieldId id) { return values[id] ? values[id]->number : -9999; };
  // Bank 2 0x35: "Software", "1 Stop Bit", "7", "No Parity", "Odd", "38400".
  EXPECT_EQ((std::vector<int>{number(SERIAL_HAND_SHAKE), number(SERIAL_STOP_BIT), number(SERIAL_DATA_LENGTH),
                              number(SERIAL_PARITY_CHECK), number(SERIAL_PARITY_SELECTION), number(SERIAL_BAUDRATE)}),
            (std::vector<int>{1, 0, 1, 0, 1, 1}));
  EXPECT_EQ(number(LANGUAGE_CODE_PAGE), 7);
  EXPECT_FALSE(values[LANGUAGE_ICS]) << "0x45 is past the list: the page shows no choice";
  EXPECT_EQ(number(PRINT_PAPER_WIDTH), 640);
  EXPECT_EQ(number(PRINT_PAPER_LENGTH), 1200);
  // The reply was " 24" with a leading blank, which is trimmed before the number is read.
  EXPECT_EQ(number(PRINT_GAP_LENGTH), 24);
  EXPECT_EQ(number(PRINT_HORIZONTAL_MARGIN), 8);
  EXPECT_FALSE(values[PRINT_VERTICAL_MARGIN]) << "a reply that is no number";
  EXPECT_EQ(number(PRINT_PRINT_DENSITY), 0) << "a reply that trims to nothing shows 0";
  EXPECT_FALSE(values[PRINT_STROBE]);
  // The speed comes from the top three bits of 0x45: 0x40 / 0x20 = 2. The low five bits of that
  // byte are 5 and do not disturb it.
  EXPECT_EQ(number(PRINT_SPEED), 2);
  EXPECT_EQ(number(PRINT_OFFSET), -12);
  EXPECT_EQ(number(PRINT_TEAR_OFF), 30);
  // This comes from the second read of bank 4. The first one, 0x60, left the strobe without a
  // choice, and that does not affect this field.
  EXPECT_EQ(number(PRINT_GAP_DETECT), 1);
  EXPECT_FALSE(values[PRINT_LABEL_LENGTH_CHECK]);
  EXPECT_EQ(values[HARDWARE_VERSION], FieldValue::Text("B7"));
  EXPECT_EQ(values[HARDWARE_SERIAL_NUMBER], FieldValue::Text("VL0000000042"));
  // An empty reply counts as an answer: the field holds an empty text, which differs from a field
  // that was not read.
  EXPECT_EQ(values[HARDWARE_PRINTER_ID], FieldValue::Text(""));
  EXPECT_EQ(values[INFO_MODEL_NAME], FieldValue::Text("VL-4200"));
  EXPECT_EQ(values[INFO_MODEL_TYPE], FieldValue::Text("VL-4200T"));
  EXPECT_EQ(values[INFO_FIRMWARE_VERSION], FieldValue::Text("1.42"));
  // The unit is added to the reply, so this value is display text and not a number.
  EXPECT_EQ(values[INFO_HEAD_TEMPERATURE], FieldValue::Text("41 Celsius"));
  const std::vector<std::string> texts = notices.Texts();
  EXPECT_EQ(texts.front(), "Get serial communication status is successful");
  EXPECT_EQ(texts.back(), "Get printer information is successful");
}

TEST_F(SettingsPassTest, ASilentPrinterLeavesEveryFieldUnread) {
  const SettingValues values = ReadSettings(*printer.port, notices);
  for (const SettingField& field : SettingFields()) EXPECT_FALSE(values[field.id]) << FieldName(field);
  // A Get without an answer does not end the pass: the same 21 commands go out as when the printer
  // replies.
  EXPECT_EQ(script->Writes().size(), 21u);
  EXPECT_EQ(notices.Texts().back(), "Get printer information is failed");
}

TEST_F(SettingsPassTest, PrinterInfoIsShownOnlyWhenTheTemperatureAnswers) {
  // Every query answers but the temperature's.
  ScriptAllReplies();
  // The temperature is the last Get, so removing the last reply silences it and leaves the others
  // in step.
  script->replies.pop_back();
  const SettingValues values = ReadSettings(*printer.port, notices);
  std::vector<std::string> answered;
  // Gathers the replies that did arrive. They prove that model name, type and firmware were
  // answered, so the empty fields below are due to the missing temperature alone.
  for (const DeviceEvent& e : script->events)
    if (e.kind == DeviceEvent::Read && !e.bytes.empty()) answered.push_back(e.bytes);
  // Without three entries, end() - 3 in the next check would point before the start of the vector,
  // so the test has to stop here.
  ASSERT_GE(answered.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(answered.end() - 3, answered.end()),
            (std::vector<std::string>{"VL-4200\r\n", "VL-4200T\r\n", "1.42\r\n"}));
  // The loss is limited to the Printer Info group; a field read earlier in the pass keeps its
  // value.
  EXPECT_TRUE(values[HARDWARE_SERIAL_NUMBER]);
  for (SettingFieldId id : {INFO_MODEL_NAME, INFO_MODEL_TYPE, INFO_FIRMWARE_VERSION, INFO_HEAD_TEMPERATURE})
    EXPECT_FALSE(values[id]) << FieldName(GetSettingField(id));
  EXPECT_EQ(notices.Texts().back(), "Get printer information is failed");
}

// A valid value for every field that can be written. Because all the fields of a shared byte are
// present, a write of this set needs no read first.
SettingValues AllWritable() {
  SettingValues v;
  v[SERIAL_HAND_SHAKE] = FieldValue::Number(1);
  v[SERIAL_STOP_BIT] = FieldValue::Number(0);
  v[SERIAL_DATA_LENGTH] = FieldValue::Number(1);
  v[SERIAL_PARITY_CHECK] = FieldValue::Number(0);
  v[SERIAL_PARITY_SELECTION] = FieldValue::Number(1);
  v[SERIAL_BAUDRATE] = FieldValue::Number(2);
  v[LANGUAGE_CODE_PAGE] = FieldValue::Number(23);
  v[LANGUAGE_ICS] = FieldValue::Number(5);
  v[PRINT_PAPER_WIDTH] = FieldValue::Number(832);
  v[PRINT_PAPER_LENGTH] = FieldValue::Number(1200);
  v[PRINT_GAP_LENGTH] = FieldValue::Number(-5);
  v[PRINT_HORIZONTAL_MARGIN] = FieldValue::Number(0);
  v[PRINT_VERTICAL_MARGIN] = FieldValue::Number(16);
  v[PRINT_PRINT_DENSITY] = FieldValue::Number(12);
  v[PRINT_STROBE] = FieldValue::Number(1);
  v[PRINT_SPEED] = FieldValue::Number(2);
  v[PRINT_OFFSET] = FieldValue::Number(-12);
  v[PRINT_TEAR_OFF] = FieldValue::Number(30);
  v[PRINT_GAP_DETECT] = FieldValue::Number(1);
  v[PRINT_LABEL_LENGTH_CHECK] = FieldValue::Number(1);
  v[HARDWARE_VERSION] = FieldValue::Text("B7");
  v[HARDWARE_SERIAL_NUMBER] = FieldValue::Text("VL0000000042");
  v[HARDWARE_PRINTER_ID] = FieldValue::Text("");
  return v;
}

TEST_F(SettingsPassTest, WriteOfEveryFieldSendsThePagesSetsWithSharedBytesWrittenOnce) {
  SettingValues values = AllWritable();
  values[INFO_MODEL_NAME] = FieldValue::Text("VL-9999");  // read-only: never written
  const SettingsWriteResult result = WriteSettings(*printer.port, values, notices);
  // A read-only field that was given and fields that were not given do not count against
  // AllWritten, as the next two outcomes show.
  EXPECT_TRUE(result.AllWritten());
  EXPECT_EQ(result.outcome[INFO_MODEL_NAME], FieldWrite::ReadOnly);
  EXPECT_EQ(result.outcome[INFO_FIRMWARE_VERSION], FieldWrite::NotGiven);
  EXPECT_EQ(result.outcome[PRINT_SPEED], FieldWrite::Written);
  // A bank write is a pair, ^MBS with the byte and ^MBA with the bank number. Bank 3 joins ICS 5
  // and speed 2 as 0x05 | 0x40 = 0x45 and goes out with the language fields, so no second write
  // follows for the speed. Bank 4 joins 0x40 and 0x20 to 0x60. Code page 23 is 0x17.
  EXPECT_EQ(script->Writes(),
            (std::vector<std::string>{
                "^MBS2,\x75"s,  "^MBA\x02\r"s,  // 0x01 | 0x04 | 0x10 | 0x60 (no read: all six given)
                "^MBS1,\x17"s,  "^MBA\x01\r"s,  // code page 23
                "^MBS3,\x45"s,  "^MBA\x03\r"s,  // ICS 5 with speed "4ips" in one byte
                "^MBU0,832\r"s, "^MBU2,1200\r"s, "^MBU5,-5\r"s, "^MBU3,0\r"s,    "^MBU4,16\r"s,
                "^MBU1,12\r"s,  "^MBS4,\x60\r"s, "^MBA\x04\r"s,  // strobe "3" with the upper gap position
                "SA-12\r\n"s,   "TA+30\r\n"s,    "^MBL1"s,      "^MBY0,B7\r\n"s, "^MBY1,VL0000000042\r\n"s,
                "^MBY2,\r\n"s}));
  EXPECT_EQ(script->CountOf(DeviceEvent::Read), 0);
  EXPECT_EQ(printer.clock.sleeps, (std::vector<int>{5700, 5700, 5700}));
  const std::vector<std::string> texts = notices.Texts();
  // Merged bytes still give a notice per setting: speed, strobe and gap detect each report
  // success. The loop checks that the texts are present, not their order.
  for (const char* text :
       {"Set serial communication status is successful", "Please, turn off the printer and turn on the printer",
        "Set default codepage && ICS is successful", "Setting speed is successful", "Setting strobe is successful",
        "Setting gap detect position is successful", "Setting offset is successful", "Set printer ID is successful"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

// A field given alone means read, replace its own bits, write back. Skipping the read would reset
// the neighbours in the same byte.
TEST_F(SettingsPassTest, AFieldAloneInASharedByteKeepsTheOtherFieldsBits) {
  struct Case {
    SettingFieldId id;
    int value;
    std::string held;  // the byte the printer holds
    std::string read;  // the read made first
    std::string set;   // the byte written, with its line end
    int pause;
  };
  // Speed 6 is 0xC0, joined to the held 0x05 makes 0xC5. ICS 2 replaces the low five bits of 0xA5,
  // giving 0xA2. Gap detect 0 keeps just the two strobe bits of 0x7F, giving 0x40. Baud 0 clears
  // bits 5 and 6 of 0x35, giving 0x15.
  const Case cases[] = {
      {PRINT_SPEED, 6, "\x05", "^MBR3,1", "^MBS3,\xC5"s, 50},         // the ICS bits stay
      {LANGUAGE_ICS, 2, "\xA5", "^MBR3,1", "^MBS3,\xA2"s, 50},        // the speed bits stay
      {PRINT_STROBE, 2, "\x20", "^MBR4,1", "^MBS4,\xA0\r"s, 10},      // the gap detect bit stays
      {PRINT_GAP_DETECT, 0, "\x7F", "^MBR4,1", "^MBS4,\x40\r"s, 10},  // the strobe bits stay, the rest are 0
      {SERIAL_BAUDRATE, 0, "\x35", "^MBR2,1", "^MBS2,\x15"s, 10},     // the five one-bit settings stay
  };
  for (const Case& c : cases) {
    // The cases share one fake printer, so the commands and pauses of the case before must go, or
    // the checks on the first entries would look at old ones.
    script->events.clear();
    printer.clock.sleeps.clear();
    script->replies.push_back(c.held);
    SettingValues values;
    values[c.id] = FieldValue::Number(c.value);
    const SettingsWriteResult result = WriteSettings(*printer.port, values, notices);
    EXPECT_EQ(result.outcome[c.id], FieldWrite::Written) << FieldName(GetSettingField(c.id));
    const std::vector<std::string> writes = script->Writes();
    // The three are the read, the ^MBS with the merged byte and the ^MBA. The assertion stops the
    // test before the list is indexed if one is absent.
    ASSERT_EQ(writes.size(), 3u) << FieldName(GetSettingField(c.id));
    EXPECT_EQ(writes[0], c.read);
    EXPECT_EQ(writes[1], c.set) << FieldName(GetSettingField(c.id));
    // The first pause belongs to the read. It depends on the bank: 50 for bank 3, 10 for banks 2
    // and 4, also when the speed is the field being written.
    EXPECT_EQ(printer.clock.sleeps.front(), c.pause);
  }
}

// No reply is scripted, so the bits of the ICS next to the speed are unknown. Sending a byte
// anyway would overwrite them with a guess, so the field fails, while the paper width, which has a
// command of its own, still goes out.
TEST_F(SettingsPassTest, ASharedByteThatCannotBeReadIsNotWritten) {
  SettingValues values;
  values[PRINT_SPEED] = FieldValue::Number(3);
  values[PRINT_PAPER_WIDTH] = FieldValue::Number(400);
  const SettingsWriteResult result = WriteSettings(*printer.port, values, notices);
  EXPECT_EQ(result.outcome[PRINT_SPEED], FieldWrite::Failed);
  // A failed field also carries a problem text, so a caller can give a reason and not just the
  // outcome.
  EXPECT_FALSE(result.problem[PRINT_SPEED].empty());
  EXPECT_EQ(result.outcome[PRINT_PAPER_WIDTH], FieldWrite::Written);
  EXPECT_FALSE(result.AllWritten());
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"^MBR3,1", "^MBU0,400\r"}));
  EXPECT_EQ(notices.Texts().front(), "Setting speed is failed");
}

// Values are checked per field before anything is sent for them. A refused field has its own
// outcome, apart from Failed, and the good value after it is still written.
TEST_F(SettingsPassTest, RefusedValuesSendNothingAndTheRestIsWritten) {
  SettingValues values;
  values[PRINT_PAPER_WIDTH] = FieldValue::Number(833);
  values[HARDWARE_PRINTER_ID] = FieldValue::Text("X\r\n^MBU\x0F,99\r");
  values[PRINT_PRINT_DENSITY] = FieldValue::Number(3);
  const SettingsWriteResult result = WriteSettings(*printer.port, values, notices);
  EXPECT_EQ(result.outcome[PRINT_PAPER_WIDTH], FieldWrite::Refused);
  EXPECT_EQ(result.problem[PRINT_PAPER_WIDTH], "Please enter an integer between 0 and 832.");
  EXPECT_EQ(result.outcome[HARDWARE_PRINTER_ID], FieldWrite::Refused);
  EXPECT_EQ(result.outcome[PRINT_PRINT_DENSITY], FieldWrite::Written);
  // The single command proves that neither refused value reached the printer, not even in part.
  EXPECT_EQ(script->Writes(), (std::vector<std::string>{"^MBU1,3\r"}));
  EXPECT_FALSE(result.AllWritten());
}

TEST(SettingsPassEthernet, AWriteThePrinterDidNotTakeFails) {
  FakePrinter printer;
  printer.ConnectEthernet();
  // With the connection refused, no command can be delivered, so the failures come from the
  // sending and not from a missing reply.
  printer.tcp.script.connectResult = ConnectResult::Refused;
  SettingValues values;
  values[PRINT_PAPER_WIDTH] = FieldValue::Number(400);
  values[PRINT_STROBE] = FieldValue::Number(0);
  // Strobe and gap detect are both given, so their byte needs no read and the write itself is what
  // fails. The one lost byte marks both fields as failed.
  values[PRINT_GAP_DETECT] = FieldValue::Number(0);
  RecordedNotices notices;
  const SettingsWriteResult result = WriteSettings(*printer.port, values, notices);
  EXPECT_EQ(result.outcome[PRINT_PAPER_WIDTH], FieldWrite::Failed);
  EXPECT_EQ(result.outcome[PRINT_STROBE], FieldWrite::Failed);
  EXPECT_EQ(result.outcome[PRINT_GAP_DETECT], FieldWrite::Failed);
  EXPECT_EQ(notices.Texts().front(), "Setting paper width is failed");
  // The notice kind tells a failed exchange apart from other notices, so a caller need not examine
  // the text.
  EXPECT_EQ(notices.notices.front().first, NoticeKind::ExchangeFailure);
}

}  // namespace
}  // namespace tagwright::test
