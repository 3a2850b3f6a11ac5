// End to end: each page over a real Ethernet connection on loopback to the
// virtual printer. A Get shows what the printer holds; a Set leaves the
// printer holding the new value.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "doubles/fake_platform.h"
#include "doubles/recording_services.h"
#include "e2e_fixture.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"
#include "settings/core/settings_fields.h"
#include "settings/hardware_info_page.h"
#include "settings/language_page.h"
#include "settings/print_page.h"
#include "settings/printer_info_page.h"
#include "settings/serial_page.h"
#include "virtual_printer_harness.h"

namespace tagwright {
namespace {

using nlohmann::json;

// The real clock, except that the long identity-store pause is recorded and
// skipped (the virtual printer stores at once); every other pause is real.
class StoreSkippingClock : public Clock {
 public:
  // Pauses of 1000 ms or more are noted in skipped and return at once; shorter ones go to the real
  // clock. A test can then check how long the page meant to wait without losing that time.
  void SleepMs(int ms) override {
    if (ms >= 1000) {
      skipped.push_back(ms);
      return;
    }
    SystemClock().SleepMs(ms);
  }
  // Skipped pauses do not move this clock forward, so time measured across one covers just what
  // really passed.
  int64_t NowMs() override { return SystemClock().NowMs(); }
  std::vector<int> skipped;
};

// Runs the setting pages against a connected port whose long pauses are skipped.
class SettingsEndToEnd : public EndToEndTest {
 protected:
  // Hides the base class's StartPrinter, which starts the printer without connecting. This one
  // takes the printer's starting state and connects the port too. The base's ConnectEthernet still
  // calls its own StartPrinter, as neither is virtual.
  void StartPrinter(json state) {
    test::VirtualPrinterOptions options;
    options.state = std::move(state);
    StartPrinterWith(options);
  }
  // The printer started with these options, and the port connected to it.
  void StartPrinterWith(const test::VirtualPrinterOptions& options) {
    // Must come before ConnectEthernet: the port gets its clock from portClock while it is being
    // made, so a later change would not reach it.
    portClock = &storeClock;
    ConnectEthernet(options);
  }
  // The bytes of the last n connections, oldest first.
  std::vector<std::string> LastReceived(size_t n) {
    const test::VirtualPrinterLog log = vp->ReadLog();
    std::vector<std::string> all;
    for (const auto& [conn, bytes] : log.received) all.push_back(bytes);
    // With six connections and n of 4 the first two are dropped. With fewer than n the whole list
    // is returned, so a comparison fails instead of reading out of range.
    if (all.size() > n) all.erase(all.begin(), all.end() - static_cast<long>(n));
    return all;
  }

  StoreSkippingClock storeClock;
};

// The serial settings are one byte in the second bank, banks[1]. Get must spread 0x35 over several
// lists, and Set must pack the lists into one byte again.
TEST_F(SettingsEndToEnd, SerialPageGetAndSet) {
  StartPrinter({{"banks", {0, 0x35, 0, 0}}});
  SerialPage page(*port);
  page.Get();
  EXPECT_EQ(page.List(0)->currentText(), QStringLiteral("Software"));
  EXPECT_EQ(page.List(2)->currentText(), QStringLiteral("7"));
  EXPECT_EQ(page.List(4)->currentText(), QStringLiteral("Odd"));
  EXPECT_EQ(page.List(5)->currentText(), QStringLiteral("38400"));
  page.List(5)->setCurrentIndex(2);
  page.DefaultSetting();
  page.Set();
  EXPECT_EQ(Texts().back(), QStringLiteral("Please, close application and re-connect printer"));
  // The count passed to State has to cover what Get and Set send together. With a lower one the
  // snapshot could be taken before the last write was handled, and show the old byte.
  EXPECT_EQ(State(3)["banks"][1], 0x60);
}

TEST_F(SettingsEndToEnd, LanguagePageGetAndSet) {
  // The code page is in banks[0] and the character set in banks[2], each as a plain list index
  // here: 7 is WPC1252 and 11 is Japan.
  StartPrinter({{"banks", {7, 0, 11, 0}}});
  LanguagePage page(*port);
  page.Get();
  EXPECT_EQ(page.CodePageList()->currentText(), QStringLiteral("WPC1252 - Latin I"));
  EXPECT_EQ(page.CharacterSetList()->currentText(), QStringLiteral("Japan"));
  page.CodePageList()->setCurrentIndex(23);
  page.CharacterSetList()->setCurrentIndex(4);
  page.Set();
  EXPECT_EQ(Texts().back(), QStringLiteral("Set default codepage && ICS is successful"));
  // Six commands: two reads from Get, then two writes for each of the two banks.
  const json state = State(6);
  EXPECT_EQ(state["banks"][0], 23);
  EXPECT_EQ(state["banks"][2], 4);
  using namespace std::string_literals;
  // Commands number the banks from 1, so bank 1 is banks[0] and bank 3 is banks[2]. Values travel
  // as raw bytes, not digits: index 23 is \x17. Each ^MBS is followed by a ^MBA naming the same
  // bank. Four connections hold the four writes of Set, since each write is a connection of its
  // own.
  EXPECT_EQ(LastReceived(4), (std::vector<std::string>{"^MBS1,\x17"s, "^MBA\x01\r"s, "^MBS3,\x04"s, "^MBA\x03\r"s}));
}

TEST_F(SettingsEndToEnd, PrintPageNumbersOffsetAndBanks) {
  // The strobe is in the top two bits of banks[3] and the speed in the top three of banks[2]. So
  // 0x40 is strobe button 1 (0x40 >> 6), and 0x60 is speed index 3 (0x60 >> 5), shown as 5ips.
  StartPrinter(
      {{"paper", {{"width", 640}, {"density", 12}, {"offset", -12}, {"tearOff", 30}}}, {"banks", {0, 0, 0x60, 0x40}}});
  PrintPage page(*port);
  page.GetNumber(PAPER_WIDTH);
  page.GetNumber(PRINT_DENSITY);
  // The flag chooses the position: false is the offset, true the tear-off.
  page.GetPosition(false);
  page.GetPosition(true);
  page.GetStrobe();
  page.GetSpeed();
  EXPECT_EQ(page.NumberEdit(PAPER_WIDTH)->text(), QStringLiteral("640"));
  EXPECT_EQ(page.NumberEdit(PRINT_DENSITY)->text(), QStringLiteral("12"));
  // A negative offset is split on the page: -12 becomes a checked sign box and the digits 12.
  EXPECT_TRUE(page.OffsetSign()->isChecked());
  EXPECT_EQ(page.OffsetEdit()->text(), QStringLiteral("12"));
  EXPECT_EQ(page.TearOffEdit()->text(), QStringLiteral("30"));
  EXPECT_TRUE(page.StrobeButtons()[1]->isChecked());
  EXPECT_EQ(page.SpeedList()->currentText(), QStringLiteral("5ips"));
  // Each read leaves a message, so a failed one shows here even if its field happened to look
  // right.
  for (const QString& t : Texts()) EXPECT_TRUE(t.endsWith(QStringLiteral("is successful"))) << t.toStdString();

  page.NumberEdit(PAPER_WIDTH)->setText(QStringLiteral("832"));
  page.SetNumber(PAPER_WIDTH);
  page.OffsetSign()->setChecked(false);
  page.OffsetEdit()->setText(QStringLiteral("7"));
  page.SetPosition(false);
  page.StrobeButtons()[2]->setChecked(true);
  page.SetStrobe();
  page.SpeedList()->setCurrentIndex(6);
  page.SetSpeed();
  page.LabelLengthButtons()[1]->setChecked(true);
  page.SetLabelLengthCheck();
  // Thirteen commands: six reads, one write each for width, offset and label length check, and two
  // each for the strobe and speed banks.
  const json state = State(13);
  EXPECT_EQ(state["paper"]["width"], 832);
  EXPECT_EQ(state["paper"]["offset"], 7);
  EXPECT_EQ(state["paper"]["labelLengthCheck"], true);
  // Strobe button 2 gives 2 << 6 = 0x80; speed index 6 gives 6 << 5 = 0xC0.
  EXPECT_EQ(state["banks"][3], 0x80);
  EXPECT_EQ(state["banks"][2], 0xC0);
}

TEST_F(SettingsEndToEnd, PrintPageInitializeRestoresTheFactorySettings) {
  // The two widths differ so that a restore can be told from no change: 300 is in use, 832 is the
  // factory value.
  StartPrinter({{"paper", {{"width", 300}}}, {"paperFactory", {{"width", 832}}}});
  PrintPage page(*port);
  page.Initialize();
  EXPECT_EQ(Texts().back(), QStringLiteral("Initialize all user setting data is successful"));
  // Initialize reports success by message alone, so the width is read again from the printer to
  // show that it changed there.
  page.GetNumber(PAPER_WIDTH);
  EXPECT_EQ(page.NumberEdit(PAPER_WIDTH)->text(), QStringLiteral("832"));
}

TEST_F(SettingsEndToEnd, HardwareInfoPageGetSetAndInitialize) {
  StartPrinter(
      {{"identity", {{"hardwareVersion", "B7"}, {"serialNumber", "VL0000000042"}, {"printerId", "LINE3"}}},
       {"identityFactory", {{"hardwareVersion", "A1"}, {"serialNumber", "VL0000000001"}, {"printerId", "PRN0001"}}}});
  // Rows are numbered 0 for the hardware version, 1 for the serial number and 2 for the printer
  // ID.
  HardwareInfoPage page(*port);
  page.Get(1);
  EXPECT_EQ(page.Edit(1)->text(), QStringLiteral("VL0000000042"));
  EXPECT_EQ(Texts().back(), QStringLiteral("Serial Number is VL0000000042."));
  page.Edit(2)->setText(QStringLiteral("DOCK9"));
  page.Set(2);
  EXPECT_EQ(Texts().back(), QStringLiteral("Set printer ID is successful"));
  page.Initialize(0);
  // Two stores, two long pauses: Set and Initialize wait 5700 ms each, while Get adds none.
  EXPECT_EQ(storeClock.skipped, (std::vector<int>{5700, 5700}));
  const json state = State(3);
  // Initialize(0) restores its own row alone, so the printer ID written just before must survive
  // it.
  EXPECT_EQ(state["identity"]["printerId"], "DOCK9");
  EXPECT_EQ(state["identity"]["hardwareVersion"], "A1");
  page.Get(0);
  EXPECT_EQ(page.Edit(0)->text(), QStringLiteral("A1"));
}

TEST_F(SettingsEndToEnd, PrinterInfoPageGet) {
  StartPrinter({{"model", {{"name", "VL-4200"}, {"type", "VL-4200T"}, {"firmware", "1.42"}, {"headTemperature", 41}}}});
  PrinterInfoPage page(*port);
  page.Get();
  EXPECT_EQ(Texts().back(), QStringLiteral("Get printer information is successful"));
  // Values keeps the line end of the printer's reply. ReadSettings, used further down, gives the
  // same name without it.
  EXPECT_EQ(page.Values().modelName, "VL-4200\r\n");
  EXPECT_EQ(page.Values().firmwareVersion, "1.42\r\n");
  EXPECT_EQ(page.Field(3)->text(), QStringLiteral("41 Celsius"));
}

TEST_F(SettingsEndToEnd, SilentPrinterIsAFailureNotAHang) {
  test::VirtualPrinterOptions options;
  // The printer is told to leave the command after the @ unanswered. The page must then report a
  // failure and leave its first field empty.
  options.args = {"--fault", "no-reply@^PI4,0"};
  StartPrinterWith(options);
  PrinterInfoPage page(*port);
  page.Get();
  EXPECT_EQ(Texts().back(), QStringLiteral("Get printer information is failed"));
  EXPECT_TRUE(page.Field(0)->text().isEmpty());
}

TEST_F(SettingsEndToEnd, WholeSetReadWriteAndReadAgainGivesTheWrittenValues) {
  // Bank 3 starts as 0x45: speed index 2 (0x40 >> 5, 4ips) in the top bits and 5 in the low ones.
  StartPrinter({{"banks", {7, 0x35, 0x45, 0x40}},
                {"paper", {{"width", 640}, {"density", 12}, {"offset", -12}, {"tearOff", 30}}},
                {"identity", {{"hardwareVersion", "B7"}, {"serialNumber", "VL0000000042"}, {"printerId", "LINE3"}}},
                {"model", {{"name", "VL-4200"}, {"type", "VL-4200T"}, {"firmware", "1.42"}, {"headTemperature", 41}}}});
  QuietNotices quiet;
  const SettingValues before = ReadSettings(*port, quiet);
  // An assertion, because the next line reads through the value and must not run when there is
  // none.
  ASSERT_TRUE(before[PRINT_SPEED]);
  EXPECT_EQ(ItemText(GetSettingField(PRINT_SPEED), before[PRINT_SPEED]->number), "4ips");
  EXPECT_FALSE(before[LANGUAGE_ICS]) << "bank 3 holds the speed bits too: the Language page shows no choice";
  EXPECT_EQ(before[INFO_MODEL_NAME], FieldValue::Text("VL-4200"));

  // Starting from what was read leaves untouched fields with their old values, and the character
  // set with no value at all.
  SettingValues wanted = before;
  // 8ips is index 6, so the speed bits become 0xC0. The low 5 must be kept, which gives the 0xC5
  // checked at the end.
  wanted[PRINT_SPEED] = FieldValue::Number(ItemIndex(GetSettingField(PRINT_SPEED), "8ips"));
  wanted[PRINT_STROBE] = FieldValue::Number(2);
  wanted[PRINT_PAPER_WIDTH] = FieldValue::Number(400);
  wanted[PRINT_OFFSET] = FieldValue::Number(7);
  wanted[HARDWARE_PRINTER_ID] = FieldValue::Text("DOCK9");
  wanted[SERIAL_BAUDRATE] = FieldValue::Number(2);
  RecordedNotices notices;
  const SettingsWriteResult result = WriteSettings(*port, wanted, notices);
  // Success overall does not need every field to be written: the read-only model name is reported
  // as such and does not count as a failure.
  EXPECT_TRUE(result.AllWritten());
  EXPECT_EQ(result.outcome[INFO_MODEL_NAME], FieldWrite::ReadOnly);

  const SettingValues after = ReadSettings(*port, quiet);
  for (const SettingField& field : SettingFields())
    EXPECT_EQ(after[field.id], wanted[field.id]) << field.page << " / " << FieldName(field);
  // The character set the Language page could not show stayed in bank 3.
  EXPECT_EQ(vp->Snapshot()["banks"][2], 0xC5);
}

}  // namespace
}  // namespace tagwright
