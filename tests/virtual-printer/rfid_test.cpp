// What the RFID windows and builders send: the state each write leaves
// behind, and what the information and read queries answer from it.
#include <gtest/gtest.h>

#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// One row of the table below: the state the printer starts in, what is sent to it, and what must
// be true afterwards. Rows leave out the query and reply at the end when the dump alone proves the
// point.
struct RfidCase {
  // Becomes part of the test's name, so it must be unique in the table and hold just letters and
  // digits.
  const char* name;
  nlohmann::json preset;
  std::vector<std::string> writes;                             // each on its own connection, in order
  std::vector<std::pair<std::string, nlohmann::json>> expect;  // JSON pointer into the dump, value
  std::string query = "";                                      // then asked, with this reply
  // Compared byte for byte, line end included. Left empty beside a query, it means that the
  // printer must stay silent.
  std::string reply = "";
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RfidCase. It makes a failing row show its name instead of its raw contents.
void PrintTo(const RfidCase& c, std::ostream* os) { *os << c.name; }

class RfidStateTest : public ::testing::TestWithParam<RfidCase> {};

// Each row gets a printer of its own, so no tag, lock or counter carries over. The query runs
// before Stop because it needs a live printer, and the dump therefore also shows what the query
// changed.
TEST_P(RfidStateTest, ChangesTheTagAndTheEncoderAsAPrinterWould) {
  const RfidCase& c = GetParam();
  VirtualPrinter printer(Quick(c.preset));
  std::string error;
  ASSERT_TRUE(printer.Start(&error)) << error;
  // Waits until the byte count received equals the sum of the writes, so the query cannot overtake
  // them.
  ASSERT_TRUE(SendAll(printer, c.writes));
  if (!c.query.empty()) {
    // At least one byte is asked for even when silence is expected; otherwise an unwanted reply
    // could go unseen. Silence is given 300 ms, a real reply up to 3000 ms.
    EXPECT_EQ(Show(printer.Query(c.query, std::max<std::size_t>(1, c.reply.size()), c.reply.empty() ? 300 : 3000)),
              Show(c.reply));
  }
  nlohmann::json dump = printer.Stop();
  ASSERT_TRUE(dump.is_object());
  // On a dump that is not const, looking up a missing path yields null, so a misspelt pointer
  // fails the comparison instead of throwing.
  for (const auto& [pointer, value] : c.expect)
    EXPECT_EQ(dump[nlohmann::json::json_pointer(pointer)], value) << pointer;
  VirtualPrinterLog log = printer.ReadLog();
  // Even data that the encoder refuses must parse as a command: the odd digits 'ABC' count as a
  // void, not as junk. The message is built only on failure, when front() has an element.
  EXPECT_TRUE(log.unparsed.empty()) << log.unparsed.front().dump();
}

const nlohmann::json NONE = nlohmann::json::object();
nlohmann::json Rfid(nlohmann::json r) { return {{"rfid", r}}; }
nlohmann::json Lock(bool lock, bool perma) { return {{"lock", lock}, {"permalock", perma}}; }
// Sixteen bytes as hex: four zero bytes that the write leaves alone, then the twelve it puts at
// offset 4.
const char* EPC12 = "000000000102030405060708090A0B0C";

// Start and count are in bytes: DEADBEEF written at 2 for 4 reads back from 0 for 6 as
// 0000DEADBEEF. A lock payload holds ten mask bits, then ten action bits, a pair for each lock. In
// C0,30,00 the first pair is set in both halves, which gives kill lock and permalock; 00,C0,00
// selects the user pair with no action, which unlocks it. In PasswordsAsTyped the text is 35
// characters with commas at 8, 17 and 26, so the parser cuts it by position and "1,345678" stays
// whole.
INSTANTIATE_TEST_SUITE_P(
    Windows, RfidStateTest,
    ::testing::Values(
        RfidCase{"ConfigSetWithMinusOneFields",
                 Rfid({{"tagType", "GEN2"}}),
                 {">RFS,2,-1,-1,0\r>RFTP,\r"},
                 {{"/rfid/tagType", "ISO-B"},
                  {"/rfid/retries", -1},
                  {"/rfid/labels", -1},
                  {"/rfid/power", 0},
                  {"/rfid/position", ""}},
                 ">RFI,4\r",
                 "-1\r\n"},
        RfidCase{"ConfigPositionAsTyped",
                 NONE,
                 {">RFS,3,2,31\r>RFTP,6'0, 5\r"},
                 {{"/rfid/position", "6'0, 5"}, {"/rfid/power", 31}},
                 ">RFI,3\r",
                 "6'0, 5\r\n"},
        RfidCase{"ConfigResetAndCalibrate",
                 Rfid({{"validCount", 9}, {"voidCount", 3}}),
                 {">RFVR\r", ">RFCP\r"},
                 {{"/rfid/validCount", 0}, {"/rfid/voidCount", 0}, {"/rfid/calibrations", 1}},
                 ">RFI,7\r",
                 "0\r\n"},
        RfidCase{"WriteWindowLabelTag",
                 NONE,
                 {">RFUL\r", ">RFW,H,4,12,'0102030405060708090A0B0C'\r", ">RFLP,L,'08,02,00'\r", "P1\r"},
                 {{"/rfid/validCount", 1},
                  {"/rfid/lockBits/epc", Lock(true, false)},
                  {"/rfid/locked", true},
                  {"/rfid/lockMode", "L"},
                  {"/labelsPrinted", 1}},
                 ">RFR,H,0,16,S\r",
                 EPC12},
        RfidCase{"WriteWindowMetalUserMemory",
                 NONE,
                 {">RFw,U,2,4,'DEADBEEF'\r"},
                 {{"/rfid/validCount", 1}},
                 ">RFr,u,0,6,S\r",
                 "0000DEADBEEF"},
        RfidCase{"WriteWindowAsciiMetal", NONE, {">RFw,A,0,3,'a,b'\r"}, {}, ">RFR,A,0,3,S\r", "a,b"},
        RfidCase{"EmptyDataWritesNothing", Rfid({{"epc", "AABB"}}), {">RFW,H,4,12,''\r"}, {}, ">RFR,H,0,2,S\r", "AABB"},
        RfidCase{"OddHexIsVoid", NONE, {">RFW,H,0,2,'ABC'\r"}, {{"/rfid/voidCount", 1}, {"/rfid/validCount", 0}}},
        RfidCase{"LockedEpcRefusesAWriteButUserMemoryTakesOne",
                 Rfid({{"lockBits", {{"epc", Lock(true, false)}}}}),
                 {">RFW,H,0,2,'ABCD'\r", ">RFW,U,0,2,'ABCD'\r"},
                 {{"/rfid/voidCount", 1}, {"/rfid/validCount", 1}},
                 ">RFR,H,0,2,S\r",
                 "0000"},
        RfidCase{"UnlockCommandOpensWhatIsNotPermalocked",
                 Rfid({{"lockBits", {{"epc", Lock(true, false)}, {"user", Lock(true, true)}}}}),
                 {">RFUL\r\n"},
                 {{"/rfid/lockBits/epc", Lock(false, false)},
                  {"/rfid/lockBits/user", Lock(true, true)},
                  {"/rfid/locked", true}}},
        RfidCase{"LockCommandLocksEpcAndUser",
                 NONE,
                 {">RFLK\r\n"},
                 {{"/rfid/lockBits/epc", Lock(true, false)},
                  {"/rfid/lockBits/user", Lock(true, false)},
                  {"/rfid/lockBits/tid", Lock(false, false)}}},
        RfidCase{"PayloadUnlockForm",
                 Rfid({{"lockBits", {{"epc", Lock(true, false)}}}}),
                 {">RFLP,U,'08,02,00'\r"},
                 {{"/rfid/lockBits/epc", Lock(false, false)}, {"/rfid/locked", false}, {"/rfid/lockMode", "U"}}},
        RfidCase{"PayloadBothKillBoxes",
                 NONE,
                 {">RFLP,L,'C0,30,00'\r\n"},
                 {{"/rfid/lockBits/kill", Lock(true, true)}, {"/rfid/lockPayload", "C0,30,00"}}},
        RfidCase{"PayloadMaskWithoutActionUnlocks",
                 Rfid({{"lockBits", {{"user", Lock(true, false)}}}}),
                 {">RFLP,L,'00,C0,00'\r"},
                 {{"/rfid/lockBits/user", Lock(false, false)}}},
        RfidCase{"PayloadNotHexLocksNothing",
                 NONE,
                 {">RFLP,L,'0G,02,00'\r"},
                 {{"/rfid/locked", false}, {"/rfid/lockPayload", "0G,02,00"}}},
        RfidCase{"PasswordsAsTyped",
                 NONE,
                 {">RFZ,'00000000,00000000,1,345678,ABCDEF01'\r"},
                 {{"/rfid/accessPassword", "1,345678"}, {"/rfid/killPassword", "ABCDEF01"}}},
        RfidCase{"PermalockedPasswordStays",
                 Rfid({{"lockBits", {{"access", Lock(true, true)}}}}),
                 {">RFZ,'00000000,00000000,11111111,22222222'\r"},
                 {{"/rfid/accessPassword", "00000000"}, {"/rfid/killPassword", "22222222"}}},
        RfidCase{"KilledTagTakesNothingButTheEncoderStillAnswers",
                 NONE,
                 {">RFKL\r\n", ">RFW,H,0,2,'ABCD'\r", ">RFUL\r"},
                 {{"/rfid/killed", true}, {"/rfid/voidCount", 1}},
                 ">RFI,7\r",
                 "1\r\n"},
        RfidCase{"ReadAndPrint",
                 Rfid({{"epc", "0000000000000000414243"}}),
                 {">RFR,A,8,3,P\r\n"},
                 {{"/rfid/printedReads", 1}, {"/labelsPrinted", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RfidLogTest, EveryCommandOfTheWriteWindowIsLoggedWithItsFields) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // The order matters: P1 closes the label, so the password command after it is logged but belongs
  // to no label.
  for (const char* w : {">RFUL\r", ">RFW,U,4,2,'BEEF'\r", ">RFLP,L,'00,C0,30'\r", "P1\r",
                        ">RFZ,'00000000,00000000,12345678,87654321'\r"})
    ASSERT_TRUE(printer.Send(w));
  // The print command counts too, which makes five. Waiting comes first because the printer
  // handles sent bytes in its own time.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return log.commands.size() == 5; }));
  VirtualPrinterLog log = printer.ReadLog();
  EXPECT_EQ(log.CommandKeys(), (std::vector<std::string>{">RFUL", ">RFW", ">RFLP", "P", ">RFZ"}));
  // Arguments stay strings as typed, and the quoted part is logged apart as data.
  EXPECT_EQ(log.commands[1]["args"], nlohmann::json({"U", "4", "2"}));
  EXPECT_EQ(log.commands[1]["data"], "BEEF");
  EXPECT_EQ(log.commands[2]["args"], nlohmann::json({"L"}));
  EXPECT_EQ(log.commands[2]["data"], "00,C0,30");
  // The passwords are the exception: the parser splits the quoted text into four arguments.
  EXPECT_EQ(log.commands[4]["args"], nlohmann::json({"00000000", "00000000", "12345678", "87654321"}));
  ASSERT_EQ(log.labels.size(), 1u);
  std::vector<std::string> parts;
  for (const auto& c : log.labels[0]["commands"]) parts.push_back(c["key"]);
  // The label lists what came before P1, without the print command itself, although each command
  // arrived on its own connection.
  EXPECT_EQ(parts, (std::vector<std::string>{">RFUL", ">RFW", ">RFLP"}));
}

}  // namespace
}  // namespace tagwright::test
