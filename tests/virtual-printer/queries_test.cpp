// Queries answer in the form the program decodes; Sets store what they
// send; state lives in the printer, across connections.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// Checks the printer's command language from three sides: queries against a known preset, Sets
// against the dumped state, and Sets followed by a query. Each side is a table of cases fed to one
// parameterised test. The query cases share one printer, reached over both TCP and a
// pseudo-terminal, and compare the bytes read with the reply in the log. The Set and round-trip
// cases start a fresh printer each, since they change its state.
const nlohmann::json& Preset() {
  // The expected replies in the query table restate these values, so change both together. The
  // form can differ: tearOff 7 reads back as "+007" and offset -12 as "-012", but gapLength -5 as
  // plain "-5".
  static const nlohmann::json preset = {
      {"model", {{"name", "VL-9"}, {"type", "VL-9T"}, {"firmware", "1.39"}, {"headTemperature", 41}}},
      {"identity", {{"hardwareVersion", "B2"}, {"serialNumber", "SN0123456789ABCD"}, {"printerId", "ID12345"}}},
      {"banks", {0x05, 0x35, 0x45, 0x60}},
      {"paper",
       {{"width", 800},
        {"length", 2432},
        {"gapLength", -5},
        {"horizontalMargin", 16},
        {"verticalMargin", 8},
        {"density", 20},
        {"offset", -12},
        {"tearOff", 7}}},
      {"status", {{"cp", {0x40, 0x00}}, {"cu", 0x80}, {"ee", "08"}, {"cps", 0x02}}},
      {"rfid",
       {{"tagType", "ISO-B"},
        {"power", 31},
        {"position", "612"},
        {"retries", 10},
        {"labels", 5},
        {"validCount", 123},
        {"voidCount", 4},
        {"epc", "000102030405060708090A0B0C0D0E0F41424344"},
        {"user", "DEADBEEF"}}},
  };
  return preset;
}

// The 64 measurement bytes: 32 counts, low byte first.
std::string Distribution(std::initializer_list<std::pair<int, int>> counts) {
  // Levels that the caller doesn't name stay at zero.
  std::string out(64, '\0');
  for (auto [level, n] : counts) {
    // Level 4 with 900, which is 0x0384, puts 0x84 in byte 8 and 0x03 in byte 9. Levels run from 0
    // to 31 and a count must fit in 16 bits.
    out[2 * level] = static_cast<char>(n & 0xFF);
    out[2 * level + 1] = static_cast<char>(n >> 8);
  }
  return out;
}

// The length of the reply also tells the test how many bytes to read, so it must be exact. Replies
// with zero bytes need std::string literals with the s suffix.
struct QueryCase {
  const char* name;
  std::string query;
  std::string reply;
};
// Googletest finds this by argument-dependent lookup and uses it to show a case in its messages,
// so it must stay in the namespace of the type.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

// One printer for the whole table, on TCP and on its pty.
class QueryTest : public ::testing::TestWithParam<QueryCase> {
 protected:
  static void SetUpTestSuite() {
    VirtualPrinterOptions options = Quick(Preset());
    options.pty = true;
    printer_ = std::make_unique<VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(printer_->Start(&error)) << error;
    pty_ = ::open(printer_->PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(pty_, 0);
    termios t{};
    tcgetattr(pty_, &t);
    // Raw mode stops the terminal from echoing replies back to the printer and from turning \r
    // into \n, either of which would spoil the byte comparison.
    cfmakeraw(&t);
    tcsetattr(pty_, TCSANOW, &t);
  }
  // Runs once after the last case. Ending the printer here, not at program exit, lets any failure
  // it raises still count.
  static void TearDownTestSuite() {
    if (pty_ >= 0) ::close(pty_);
    pty_ = -1;
    printer_.reset();
  }
  // Static because googletest builds a new fixture object for each case, while the printer and the
  // open terminal must outlive them.
  static std::unique_ptr<VirtualPrinter> printer_;
  static int pty_;
};
std::unique_ptr<VirtualPrinter> QueryTest::printer_;
int QueryTest::pty_ = -1;

TEST_P(QueryTest, AnswersInTheFormTheProgramDecodes) {
  const QueryCase& c = GetParam();
  // If start-up failed or the printer died in an earlier case, this stops the case before the
  // pointer is used.
  ASSERT_TRUE(printer_ && printer_->Running() && pty_ >= 0);
  std::string reply = printer_->Query(c.query, c.reply.size());
  EXPECT_EQ(Show(reply), Show(c.reply)) << "over TCP";
  // The whole reply, not only its first bytes: nothing follows it.
  VirtualPrinterLog log = printer_->ReadLog();
  ASSERT_FALSE(log.replies.empty());
  EXPECT_EQ(log.replies.back()["hex"], Hex(c.reply));

  // Over the serial line a bank query carries channel 1.
  std::string serial = c.query;
  // The table writes bank queries for the network channel, so "^MBR1,2" becomes "^MBR1,1" here.
  // Replacing the last character works because these queries end in the channel digit; one with a
  // line end would be damaged.
  if (serial.rfind("^MBR", 0) == 0) serial.back() = '1';
  ASSERT_TRUE(tagwright::test::WriteAll(pty_, serial));
  EXPECT_EQ(Show(tagwright::test::ReadFor(pty_, c.reply.size(), 3000)), Show(c.reply)) << "over the pty";
  log = printer_->ReadLog();
  // The log gives the terminal connection number 0, so this reply did not go out over TCP.
  EXPECT_EQ(log.replies.back()["conn"], 0);
  EXPECT_EQ(log.replies.back()["hex"], Hex(c.reply));
}

// The RFID reads take an offset and a length in bytes. Offset 4, length 4 of the preset epc gives
// 04050607; offset 16 gives 41 42 43 44, in ASCII "ABCD"; offset 18 has only 43 44 left and is
// filled up with zeros. Reading user memory DEADBEEF from offset 1 for two bytes gives ADBE.
// Measured counts grow with the length: 500 at 1200 becomes 1000 at 2400, and length 0 gives all
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Parts, QueryTest,
    ::testing::Values(
        QueryCase{"ModelName", "^PI0", "VL-9\r\n"}, QueryCase{"ModelType", "^PI1", "VL-9T\r\n"},
        QueryCase{"Firmware", "^PI2", "1.39\r\n"}, QueryCase{"HeadTemperature", "^PI4,0", "41\r\n"},
        QueryCase{"Density", "^PI4,1\r\n", "20\r\n"}, QueryCase{"TearOff", "^PI4,2\r\n", "+007\r\n"},
        QueryCase{"PaperWidth", "^PI5,0\r\n", "800\r\n"}, QueryCase{"PaperLength", "^PI5,1\r\n", "2432\r\n"},
        QueryCase{"GapLengthNegative", "^PI5,2\r\n", "-5\r\n"}, QueryCase{"HorizontalMargin", "^PI5,3\r\n", "16\r\n"},
        QueryCase{"VerticalMargin", "^PI5,4\r\n", "8\r\n"}, QueryCase{"OffsetNegative", "^SA\r\n", "-012\r\n"},
        QueryCase{"Bank1", "^MBR1,2", "\x05"s}, QueryCase{"Bank2", "^MBR2,2", "\x35"s},
        QueryCase{"Bank3", "^MBR3,2", "\x45"s}, QueryCase{"Bank4", "^MBR4,2", "\x60"s},
        QueryCase{"HardwareVersion", "^MBX0\r", "B2\r\n"},
        QueryCase{"SerialNumberFillsItsCapacity", "^MBX1\r", "SN0123456789ABCD\r\n"},
        QueryCase{"PrinterId", "^MBX2\r", "ID12345\r\n"},
        QueryCase{"MeasureGap", "^MXd,1200,G\r",
                  Distribution({{3, 500}, {4, 900}, {5, 300}, {20, 50}, {21, 200}, {22, 150}})},
        QueryCase{"MeasureScalesWithLength", "^MXd,2400,G\r",
                  Distribution({{3, 1000}, {4, 1800}, {5, 600}, {20, 100}, {21, 400}, {22, 300}})},
        QueryCase{"MeasureBlackMark", "^MXd,600,B\r",
                  Distribution({{5, 30}, {6, 125}, {7, 60}, {26, 200}, {27, 500}, {28, 150}})},
        QueryCase{"MeasureZeroLength", "^MXd,0,G\r", std::string(64, '\0')},
        QueryCase{"StatusCp", "^cp\r", "\x40\x00"s}, QueryCase{"StatusCu", "^cu\r", "\x80"s},
        QueryCase{"StatusEe", "^ee\r", "08\r\n"}, QueryCase{"StatusCps", "CPS\r", "\x02"s},
        QueryCase{"RfidTagType", ">RFI,1\r", "ISO-B\r\n"}, QueryCase{"RfidPower", ">RFI,2\r", "31\r\n"},
        QueryCase{"RfidPosition", ">RFI,3\r", "612\r\n"}, QueryCase{"RfidRetries", ">RFI,4\r", "10\r\n"},
        QueryCase{"RfidLabels", ">RFI,5\r", "5\r\n"}, QueryCase{"RfidValid", ">RFI,6\r", "123\r\n"},
        QueryCase{"RfidVoidWithCrLf", ">RFI,7\r\n", "4\r\n"}, QueryCase{"RfidReadHex", ">RFR,H,4,4,S\r", "04050607"},
        QueryCase{"RfidReadAscii", ">RFR,A,16,4,S\r", "ABCD"},
        QueryCase{"RfidReadPastTheData", ">RFR,H,18,4,S\r", "43440000"},
        QueryCase{"RfidReadMetalUser", ">RFr,u,1,2,S\r", "ADBE"},
        QueryCase{"RfidReadLabelUser", ">RFR,U,0,4,S\r", "DEADBEEF"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Sets

struct SetCase {
  // Becomes the last part of the test name, so it must be unique in its table and hold no spaces
  // or punctuation.
  const char* name;
  nlohmann::json preset;
  std::vector<std::string> writes;                             // each on its own connection, in order
  std::vector<std::pair<std::string, nlohmann::json>> expect;  // JSON pointer into the dump, value
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class SetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetTest, StoresWhatTheCommandSends) {
  const SetCase& c = GetParam();
  VirtualPrinter printer(Quick(c.preset));
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  ASSERT_TRUE(SendAll(printer, c.writes));
  // Reading the dump instead of asking a query judges what was stored, even for values that this
  // file's queries don't read.
  nlohmann::json dump = printer.Stop();
  ASSERT_TRUE(dump.is_object());
  // On a dump that isn't const, a pointer to a missing member yields null instead of throwing, so
  // a missing value shows up as an ordinary mismatch.
  for (const auto& [pointer, value] : c.expect)
    EXPECT_EQ(dump[nlohmann::json::json_pointer(pointer)], value) << pointer;
  // Stored values alone are not enough: bytes that the printer could not parse fail the case as
  // well.
  EXPECT_TRUE(printer.ReadLog().unparsed.empty());
}

// An empty object, not the null that a default-constructed json would be.
const nlohmann::json NONE = nlohmann::json::object();

// Banks count from 1 in commands and from 0 in the dump, so ^MBS3 ends up in /banks/2. ^MBS only
// stages a value and ^MBA applies it, which is why the case without ^MBA finds 0x35 under
// stagedBanks and 0 under banks. The byte after the comma is the value even when it is \r or zero.
// ImageStore splits one image over connections: the header announces 4 bytes, and the next
// connection brings 00 0D 27 5E, whose quote and caret must be kept as data.
INSTANTIATE_TEST_SUITE_P(
    Parts, SetTest,
    ::testing::Values(
        SetCase{"PaperWidth", NONE, {"^MBU0,812\r"}, {{"/paper/width", 812}}},
        SetCase{"Density", NONE, {"^MBU1,15\r"}, {{"/paper/density", 15}}},
        SetCase{"PaperLength", NONE, {"^MBU2,2432\r"}, {{"/paper/length", 2432}}},
        SetCase{"Margins",
                NONE,
                {"^MBU3,16\r", "^MBU4,24\r"},
                {{"/paper/horizontalMargin", 16}, {"/paper/verticalMargin", 24}}},
        SetCase{"NegativeGap", NONE, {"^MBU5,-5\r"}, {{"/paper/gapLength", -5}}},
        SetCase{"OffsetAsTyped", NONE, {"SA-012\r\n"}, {{"/paper/offset", -12}}},
        SetCase{"TearOff", NONE, {"TA+5\r\n"}, {{"/paper/tearOff", 5}}},
        SetCase{"LabelLengthCheck", NONE, {"^MBL1"}, {{"/paper/labelLengthCheck", true}}},
        SetCase{"BankWithLineEnd", NONE, {"^MBS3,\x40\r", "^MBA\x03\r"}, {{"/banks/2", 0x40}}},
        SetCase{"BankValueIsCarriageReturn", NONE, {"^MBS1,\r", "^MBA\x01\r"}, {{"/banks/0", 0x0D}}},
        SetCase{
            "BankValueZeroWithoutLineEnd", {{"banks", {9, 9, 9, 9}}}, {"^MBS4,\0"s, "^MBA\x04\r"}, {{"/banks/3", 0}}},
        SetCase{"BankValueFF", NONE, {"^MBS3,\xFF", "^MBA\x03\r"}, {{"/banks/2", 0xFF}}},
        SetCase{"LanguageSetInOneStream",
                NONE,
                {"^MBS1,\x07^MBA\x01\r^MBS3,\x0B^MBA\x03\r"},
                {{"/banks/0", 7}, {"/banks/2", 11}}},
        SetCase{"BankNotAppliedWithoutMba", NONE, {"^MBS2,\x35"}, {{"/banks/1", 0}, {"/stagedBanks/1", 0x35}}},
        SetCase{"IdentitySet", NONE, {"^MBY1,SN42\r\n"}, {{"/identity/serialNumber", "SN42"}}},
        SetCase{"IdentityEmpty", NONE, {"^MBY2,\r\n"}, {{"/identity/printerId", ""}}},
        SetCase{"IdentityInitialize",
                {{"identity", {{"serialNumber", "X"}}}},
                {"^MBY\x0F,1\r\n"},
                {{"/identity/serialNumber", "VL0000000001"}}},
        SetCase{"InitializeAllUserSettings",
                {{"paper", {{"width", 100}}}, {"banks", {1, 2, 3, 4}}},
                {"^MBU\x0F,99\r"},
                {{"/paper/width", 832}, {"/banks", {0, 0, 0, 0}}}},
        SetCase{"SensingSave", NONE, {"^MXs,136,7\r"}, {{"/sensing/threshold", 136}, {"/sensing/gapCount", 7}}},
        SetCase{"SensingCancel", NONE, {"^MXc\r"}, {{"/sensing/cancels", 1}}},
        SetCase{"ManualCalibration",
                NONE,
                {"^MA8,16,1500\r"},
                {{"/manualCalibration/detectCount", "8"},
                 {"/manualCalibration/detectMargin", "16"},
                 {"/manualCalibration/labelLength", "1500"}}},
        SetCase{"ManualCalibrationEmptyLength", NONE, {"^MA5,20,\r"}, {{"/manualCalibration/labelLength", ""}}},
        SetCase{"ManualCalibrationCancel", NONE, {"^MAC\r"}, {{"/manualCalibration/cancels", 1}}},
        SetCase{"RfidSetInOneWrite",
                {{"rfid", {{"tagType", "ISO-B"}}}},
                {">RFS,5,3,2,1\r>RFTP,600\r"},
                {{"/rfid/tagType", "GEN2"},
                 {"/rfid/retries", 3},
                 {"/rfid/labels", 2},
                 {"/rfid/power", 1},
                 {"/rfid/position", "600"}}},
        SetCase{"RfidSetWithoutTagType",
                {{"rfid", {{"tagType", "ISO-B"}}}},
                {">RFS,-1,-1,0\r>RFTP,\r"},
                {{"/rfid/tagType", "ISO-B"}, {"/rfid/retries", -1}, {"/rfid/power", 0}, {"/rfid/position", ""}}},
        SetCase{"RfidResetCounts",
                {{"rfid", {{"validCount", 5}, {"voidCount", 2}}}},
                {">RFVR\r"},
                {{"/rfid/validCount", 0}, {"/rfid/voidCount", 0}}},
        SetCase{"RfidAutoCalibration", NONE, {">RFCP\r"}, {{"/rfid/calibrated", true}}},
        SetCase{"RfidPasswords",
                NONE,
                {">RFZ,'00000000,00000000,12345678,ABCDEF01'\r"},
                {{"/rfid/accessPassword", "12345678"}, {"/rfid/killPassword", "ABCDEF01"}}},
        SetCase{"RfidLockPayload",
                NONE,
                {">RFLP,L,'08,02,00'\r"},
                {{"/rfid/lockPayload", "08,02,00"}, {"/rfid/locked", true}}},
        SetCase{"RfidKill", NONE, {">RFKL\r\n"}, {{"/rfid/killed", true}}},
        SetCase{"ImageStore",
                NONE,
                {"IS4,'logo'", "\0\r'^"s, "\r\rIR100,100,'logo'\rP1\r"},
                {{"/images/0/name", "logo"}, {"/images/0/data", "000D275E"}, {"/labelsPrinted", 1}}},
        SetCase{"ImageDeleteOne",
                {{"images", {{{"name", "a"}, {"data", "01"}}, {{"name", "b"}, {"data", "02"}}}}},
                {"ID'a'II"},
                {{"/images", {{{"name", "b"}, {"data", "02"}}}}}},
        SetCase{"ImageDeleteAll",
                {{"images", {{{"name", "a"}, {"data", "01"}}}}},
                {"ID*II"},
                {{"/images", nlohmann::json::array()}}},
        SetCase{"LabelSettings",
                NONE,
                {"SW812\r\nSL1219,24,G\r\nSM40,0\r\nSS3\r\nSD20\r\nSOB\r\nCS15,21\r\n"},
                {{"/job/width", 812},
                 {"/job/length", 1219},
                 {"/job/gap", 24},
                 {"/job/media", "G"},
                 {"/job/marginX", 40},
                 {"/job/marginY", 0},
                 {"/job/speed", 3},
                 {"/job/density", 20},
                 {"/job/direction", "B"},
                 {"/job/ics", 15},
                 {"/job/codeTable", 21}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- Set, then Get

struct RoundTripCase {
  const char* name;
  std::vector<std::string> writes;
  std::string query;
  // Empty means that the printer must stay silent.
  std::string reply;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Every write and the query on connections of their own: what a Set
// stores, a later Get reads back.
TEST_P(RoundTripTest, StateLivesInThePrinterNotInTheConnection) {
  const RoundTripCase& c = GetParam();
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  for (const std::string& w : c.writes) ASSERT_TRUE(printer.Send(w));
  // The writes' connections are closed before the query connects, and the
  // printer serves connections in the order they were made.
  std::size_t want = std::max<std::size_t>(1, c.reply.size());
  EXPECT_EQ(Show(printer.Query(c.query, want, c.reply.empty() ? 300 : 3000)), Show(c.reply));
  VirtualPrinterLog log = printer.ReadLog();
  // Each write and the query should leave an entry of received bytes, so two writes call for at
  // least three.
  EXPECT_GE(log.received.size(), c.writes.size() + 1);
}

// In ">RFS,5,3,2,7" the last number is the power, while the position comes from >RFTP, so the same
// write serves two cases. Strobe reads back one raw byte, 0x80, with no line end. UserMemory
// writes two bytes at offset 2 as the hex digits BEEF and reads them from the same place, and
// EpcAsciiMetal does the same with plain characters. After >RFKL a tag read brings no bytes at
// all, not an error text.
INSTANTIATE_TEST_SUITE_P(
    Parts, RoundTripTest,
    ::testing::Values(RoundTripCase{"PaperWidth", {"^MBU0,812\r"}, "^PI5,0\r\n", "812\r\n"},
                      RoundTripCase{"Offset", {"SA-012\r\n"}, "^SA\r\n", "-012\r\n"},
                      RoundTripCase{"TearOff", {"TA+100\r\n"}, "^PI4,2\r\n", "+100\r\n"},
                      RoundTripCase{"Strobe", {"^MBS4,\x80\r", "^MBA\x04\r"}, "^MBR4,2", "\x80"},
                      RoundTripCase{"PrinterId", {"^MBY2,ABC\r\n"}, "^MBX2\r", "ABC\r\n"},
                      RoundTripCase{"RfidPosition", {">RFS,5,3,2,7\r>RFTP,615\r"}, ">RFI,3\r", "615\r\n"},
                      RoundTripCase{"RfidPower", {">RFS,5,3,2,7\r>RFTP,615\r"}, ">RFI,2\r", "7\r\n"},
                      RoundTripCase{"RfidCountsAWrite", {">RFW,H,4,2,'0102'\r"}, ">RFI,6\r", "1\r\n"},
                      RoundTripCase{"EpcHex",
                                    {">RFW,H,4,12,'0102030405060708090A0B0C'\rP1\r"},
                                    ">RFR,H,4,12,S\r",
                                    "0102030405060708090A0B0C"},
                      RoundTripCase{"EpcAsciiMetal", {">RFw,A,0,3,'abc'\r"}, ">RFr,A,0,3,S\r", "abc"},
                      RoundTripCase{"UserMemory", {">RFW,U,2,2,'BEEF'\r"}, ">RFR,U,2,2,S\r", "BEEF"},
                      RoundTripCase{"KilledTagDoesNotAnswer", {">RFKL\r"}, ">RFR,H,0,2,S\r", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagwright::test
