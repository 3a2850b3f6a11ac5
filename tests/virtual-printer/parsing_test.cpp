// The byte stream: commands split across reads and connections, raw bytes,
// strict line ends, labels, and bytes that are not commands.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "command_parser.h"
#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// Adds up the bytes over all connections, so a test can wait until what it sent has arrived,
// however it was divided.
std::size_t ReceivedTotal(const VirtualPrinterLog& log) {
  std::size_t n = 0;
  for (const auto& [conn, data] : log.received) n += data.size();
  return n;
}

// Counts the reads the printer made on one connection. More than one shows that the bytes did
// arrive in pieces.
int RecvEventsOf(const VirtualPrinterLog& log, int conn) {
  int n = 0;
  for (const auto& e : log.events)
    if (e["event"] == "recv" && e["conn"] == conn) ++n;
  return n;
}

// ------------------------------------------------ split across reads

class SplitReadTest : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

// One byte at a time, the printer still answers once the query is whole.
TEST_P(SplitReadTest, AnswersAQueryThatArrivesByteByByte) {
  const auto& [query, reply] = GetParam();
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  int fd = printer.Connect();
  ASSERT_GE(fd, 0);
  int one = 1;
  // Without TCP_NODELAY the system may hold back small writes and join them into one segment.
  // Together with the pause after each byte, it gives the printer the chance to read them apart.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  for (char ch : query) {
    ASSERT_TRUE(WriteAll(fd, std::string(1, ch)));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_EQ(Show(ReadFor(fd, reply.size(), 3000)), Show(reply));
  close(fd);
  VirtualPrinterLog log = printer.ReadLog();
  EXPECT_GT(RecvEventsOf(log, 1), 1) << "the query was not split";
  EXPECT_TRUE(log.unparsed.empty());
}

// The four queries differ in how they end: CR LF, no line end at all, and CR. The last has a
// binary reply: a length of 0 dots measures nothing, which gives 64 zero bytes.
INSTANTIATE_TEST_SUITE_P(Queries, SplitReadTest,
                         ::testing::Values(std::make_pair("^PI5,0\r\n"s, "832\r\n"s), std::make_pair("^MBR3,2"s, "\0"s),
                                           std::make_pair(">RFI,3\r"s, "600\r\n"s),
                                           std::make_pair("^MXd,0,B\r"s, std::string(64, '\0'))));

// ------------------------------------------------ split across connections

TEST(SplitConnectionTest, TransferPieceEndingMidCommandGoesOnInTheNextConnection) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // A file sent in 4096-byte pieces, each on a connection of its own, with
  // a text command across the piece boundary.
  std::string file;
  while (file.size() < 4080) file += "SW812\r\n";
  // The filler lines have 7 bytes, so the loop above stops at 583 * 7 = 4081 bytes. The cut at
  // 4096 then falls 15 bytes into this text command, right after "T100,100,3,1,1,".
  file += "T100,100,3,1,1,0,0,N,N,'across the piece boundary'\r\nP1\r\n";
  ASSERT_GT(file.size(), 4096u);
  ASSERT_TRUE(printer.Send(file.substr(0, 4096)));
  ASSERT_TRUE(printer.Send(file.substr(4096)));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.labels.empty(); }));
  VirtualPrinterLog log = printer.ReadLog();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.unparsed.empty()) << log.unparsed.front().dump();
  std::string bytes = VirtualPrinterLog::LabelBytes(log.labels[0]);
  EXPECT_NE(bytes.find("T100,100,3,1,1,0,0,N,N,'across the piece boundary'\r"), std::string::npos);
  // The event shows that the unfinished command was taken over into the next connection. A file
  // that happened to be cut between two commands would not test this.
  EXPECT_TRUE(HasEvent(log, "carry"));
}

TEST(SplitConnectionTest, ImageSpansConnectionsAndItsBytesAreNotCommands) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // Image bytes that look like commands, line ends and quotes.
  std::string image;
  // As 7 and 256 have no common factor, any 256 bytes in a row hold each byte value once, before
  // the two replacements below.
  for (int i = 0; i < 12000; ++i) image += static_cast<char>(i * 7 % 256);
  // Both replacements put in as many bytes as they take out, so the image keeps its 12000 bytes
  // and the announced size stays right.
  image.replace(100, 6, "^PI0\r\n");
  // The quote lands on offset 5119, the last byte of the first piece, and CR LF opens the second.
  // A parser that looked for commands at the start of a connection would stumble here.
  image.replace(5119, 3, "'\r\n");
  ASSERT_TRUE(printer.Send("IS" + std::to_string(image.size()) + ",'logo'"));
  // The pieces have 5120, 5120 and 1760 bytes, and the IS line went on a connection before them.
  for (std::size_t at = 0; at < image.size(); at += 5120) ASSERT_TRUE(printer.Send(image.substr(at, 5120)));
  ASSERT_TRUE(printer.Send("\r\rIR100,100,'logo'\rP1\r"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.labels.empty(); }));
  VirtualPrinterLog log = printer.ReadLog();
  EXPECT_EQ(log.CommandKeys(), (std::vector<std::string>{"IS", "IR", "P"}));
  // The ^PI0 inside the image would have produced a reply if it had been taken for a command.
  EXPECT_TRUE(log.replies.empty());
  EXPECT_TRUE(log.unparsed.empty());
  nlohmann::json dump = printer.Stop();
  ASSERT_EQ(dump["images"].size(), 1u);
  EXPECT_EQ(dump["images"][0]["name"], "logo");
  EXPECT_EQ(dump["images"][0]["data"], Hex(image));
}

TEST(SplitConnectionTest, HalfACommandThatNeverGoesOnIsLoggedAndTheNextCommandWorks) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("^MBR4"));
  // The bytes are reported only once the printer has given up waiting for the rest, so the test
  // waits for the entry and not just for the send.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.unparsed.empty(); }));
  VirtualPrinterLog log = printer.ReadLog();
  EXPECT_EQ(log.unparsed[0]["hex"], Hex("^MBR4"));
  EXPECT_EQ(log.unparsed[0]["reason"], "incomplete command");
  EXPECT_EQ(printer.Query("^PI0", 9), "VL-4200\r\n");
}

// ------------------------------------------------ bytes that are not commands

struct JunkCase {
  const char* name;
  std::string junk;      // sent before a query, on the same connection
  std::string unparsed;  // what the log reports as not parsed
};
void PrintTo(const JunkCase& c, std::ostream* os) { *os << c.name; }

class JunkTest : public ::testing::TestWithParam<JunkCase> {};

TEST_P(JunkTest, IsLoggedAndSkippedWithoutLosingThePlace) {
  const JunkCase& c = GetParam();
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // Junk and query go out together on one connection. The reply comes only if the parser finds its
  // way back to the start of ^PI0.
  EXPECT_EQ(Show(printer.Query(c.junk + "^PI0", 9)), Show("VL-4200\r\n"));
  VirtualPrinterLog log = printer.ReadLog();
  // The skipped bytes may be spread over several log entries, so their hex is joined before it is
  // compared.
  std::string skipped;
  for (const auto& u : log.unparsed) skipped += u["hex"].get<std::string>();
  EXPECT_EQ(skipped, Hex(c.unparsed));
  EXPECT_EQ(log.CommandKeys().back(), "^PI0");
}

// Line ends after a bad command are skipped without being reported: "SWabc" with CR LF is logged
// as "SWabc" alone. BankAsDigit and NoSuchBank are wrong in a single character, and their whole
// text is still reported, not just the part from that character on.
INSTANTIATE_TEST_SUITE_P(
    Forms, JunkTest,
    ::testing::Values(JunkCase{"Letters", "xyz", "xyz"}, JunkCase{"RawBytes", "\0\xFF\x01"s, "\0\xFF\x01"s},
                      JunkCase{"UnknownCaret", "^ZZ", "^ZZ"}, JunkCase{"UnknownInfo", "^PI9", "^PI9"},
                      JunkCase{"BadNumber", "SWabc\r\n", "SWabc"},
                      JunkCase{"QuoteNotClosed", "T1,2,3,1,1,0,0,N,N,'open\r\n", "T1,2,3,1,1,0,0,N,N,'open"},
                      JunkCase{"BankAsDigit", "^MBA3\r", "^MBA3"}, JunkCase{"NoSuchBank", "^MBR5,2", "^MBR5,2"},
                      JunkCase{"TooFewTextFields", "T1,2,'x'\r", "T1,2,'x'"},
                      JunkCase{"BadMediaLetter", "SL100,24,X\r", "SL100,24,X"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------ the parser on its own

// What the parser makes of the bytes at the front of a buffer: a literal
// found whole, cut short or broken off; a byte of a set or one beside it; a
// number that may still grow, ends, runs too long or is missing; and the
// keys and texts built from the bytes read.
TEST(CommandParserTest, LiteralsSetsAndNumbers) {
  using vp::ParseStatus;
  // One row holds the input and the whole expected result. The atEnd flag tells the parser that no
  // more bytes will come. A reason is expected for Invalid alone, and text has a default because
  // few commands carry one.
  struct Case {
    std::string bytes;
    bool atEnd;
    ParseStatus status;
    std::size_t length;
    std::string key;
    std::vector<std::string> args;
    std::string reason;
    std::string text = "";
  };
  const ParseStatus DONE = ParseStatus::Done, MORE = ParseStatus::NeedMore, BAD = ParseStatus::Invalid;
  // Done gives the length of the command, which can be less than the buffer: "SW812" with CR LF
  // has length 6, and the LF is left over. NeedMore gives length 0. An open number is complete
  // only at the end of the input, so "SW812" needs more bytes until atEnd is set, while "SW-" has
  // no digit and stays unfinished even then. Ten digits are accepted, eleven are too long, and a
  // sign stays in the argument as typed.
  const Case cases[] = {
      {"^PI1", false, DONE, 4, "^PI1", {}, ""},
      {"^PI4,2\r\n", false, DONE, 8, "^PI4,2", {}, ""},
      {"^PI4,0", false, DONE, 6, "^PI4,0", {}, ""},
      {"^PI5,3\r\n", false, DONE, 8, "^PI5,3", {}, ""},
      {"^PI3", false, BAD, 4, "", {}, "expected 0, 1, 2, 4 or 5 after ^PI"},
      {"^PI5,3\rX", false, BAD, 6, "", {}, R"(expected "\r\n")"},
      {"^PI5,3\r", false, MORE, 0, "", {}, ""},
      {"^PI5,3", true, MORE, 0, "", {}, ""},
      {"^MBR3,7", false, DONE, 7, "^MBR3", {"3", "7"}, ""},
      {"^MBR5,7", false, BAD, 7, "", {}, "expected bank digit 1 to 4"},
      {"^MBR3", false, MORE, 0, "", {}, ""},
      {"^MBX1\r", false, DONE, 6, "^MBX1", {"1"}, ""},
      {"^MBX1\n", false, BAD, 5, "", {}, R"(expected "\r")"},
      {"^MBU\x0F,99\r", false, DONE, 9, "^MBU-init", {}, ""},
      {"^MBU\x0F,98\r", false, BAD, 8, "", {}, R"(expected ",99\r")"},
      {">RFI,7\r", false, DONE, 7, ">RFI,7", {"7"}, ""},
      {">RFI,8\r", false, BAD, 6, "", {}, "expected query digit 1 to 7"},
      {">RX", false, BAD, 3, "", {}, R"(expected ">RF")"},
      {">RF", false, MORE, 0, "", {}, ""},
      {"^MXd,-80,B\r", false, DONE, 11, "^MXd", {"-80", "B"}, ""},
      {"^MXd,+12,G\r", false, DONE, 11, "^MXd", {"+12", "G"}, ""},
      {"^MXd,12", false, MORE, 0, "", {}, ""},
      {"^MXd,12", true, MORE, 0, "", {}, ""},
      {"^MXd,,G\r", false, BAD, 7, "", {}, "expected a number"},
      {"^MXd,1234567890,G\r", false, DONE, 18, "^MXd", {"1234567890", "G"}, ""},
      {"^MXd,12345678901,G\r", false, BAD, 18, "", {}, "number too long"},
      {"SW812\r\n", false, DONE, 6, "SW", {"812"}, ""},
      {"SW812", false, MORE, 0, "", {}, ""},
      {"SW812", true, DONE, 5, "SW", {"812"}, ""},
      {"SW-", true, MORE, 0, "", {}, ""},
      {"SL1219,24,C\r\n", false, DONE, 12, "SL", {"1219", "24", "C"}, ""},
      {"SL1219;24,C\r\n", false, BAD, 11, "", {}, R"(expected ",")"},
      {"CPS\r", false, DONE, 4, "CPS", {}, ""},
      {"CPX\r", false, BAD, 3, "", {}, R"(expected "S\r")"},
      {"^cp\n", false, BAD, 3, "", {}, R"(expected "\r")"},
      {"^cpX", false, BAD, 4, "", {}, R"(expected "\r")"},
      {"^MBY1,hello\r\n", false, DONE, 13, "^MBY", {"1"}, "", "hello"},
      {">RFTP,600\r", false, DONE, 10, ">RFTP", {}, "", "600"},
      {"^MBS3,x", false, DONE, 7, "^MBS", {"3"}, "", "x"},
  };
  // Each case on a result of its own, and on one result used for every
  // case in turn, as the server parses: nothing of a case stays for the next.
  vp::ParseResult reused;
  // The text is filled beforehand so that even the first row would show a parser that fails to
  // clear it.
  reused.command.text = "left over";
  for (const Case& c : cases) {
    // Names the row in the failure message, since the checks below are the same lines for all rows
    // and for both results.
    SCOPED_TRACE(Show(c.bytes) + (c.atEnd ? " at the end" : ""));
    vp::ParseResult fresh = vp::ParseCommand(c.bytes, c.atEnd);
    vp::ParseCommand(c.bytes, c.atEnd, reused);
    for (const vp::ParseResult* r : {&fresh, &reused}) {
      EXPECT_EQ(r->status, c.status);
      EXPECT_EQ(r->length, c.length);
      EXPECT_EQ(r->command.key, c.key);
      EXPECT_EQ(r->command.args, c.args);
      EXPECT_EQ(r->command.text, c.text);
      EXPECT_EQ(r->reason, c.reason);
      // The raw bytes are set for Done alone and are exactly the part that the length covers. For
      // the other two results they must be empty, also in the reused object.
      EXPECT_EQ(Show(r->command.raw), r->status == DONE ? Show(c.bytes.substr(0, c.length)) : "");
    }
  }
}

// ------------------------------------------------ exact line ends

struct NoReplyCase {
  const char* name;
  std::string query;
};
void PrintTo(const NoReplyCase& c, std::ostream* os) { *os << c.name; }

class NoReplyTest : public ::testing::TestWithParam<NoReplyCase> {};

// A query with a wrong line end or channel gets no reply, as the printer
// would give none: that is how a test sees the mistake.
TEST_P(NoReplyTest, WrongFormGetsNoReply) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // One byte would be enough to fail the test, and the 300 ms are waited out in full when it
  // passes.
  EXPECT_EQ(Show(printer.Query(GetParam().query, 1, 300)), "");
  // A reply held back by a fault would still be logged, so an empty list shows that the printer
  // made none at all.
  EXPECT_TRUE(printer.ReadLog().replies.empty());
}

// Most cases break the line end. The two channel cases are complete in form, as "^MBR3,7" is to
// the parser, so their silence comes from the channel digit: over the network the digit 2 is
// answered, as in SplitReadTest.
INSTANTIATE_TEST_SUITE_P(
    Forms, NoReplyTest,
    ::testing::Values(NoReplyCase{"PaperWidthWithoutLf", "^PI5,0\r"}, NoReplyCase{"PaperWidthWithoutLineEnd", "^PI5,0"},
                      NoReplyCase{"OffsetWithCrOnly", "^SA\r"}, NoReplyCase{"IdentityWithoutCr", "^MBX0"},
                      NoReplyCase{"StatusWithoutCr", "^cp"}, NoReplyCase{"SensingWithoutCr", "^MXd,1200,G"},
                      NoReplyCase{"BankOverSerialChannel", "^MBR4,1"}, NoReplyCase{"BankOverUsbChannel", "^MBR4,3"},
                      NoReplyCase{"UserReadWithMetalLetterOnLabel", ">RFR,u,0,2,S\r"},
                      NoReplyCase{"RfidInfoWithoutCr", ">RFI,3"}, NoReplyCase{"RfidReadWithoutCr", ">RFR,H,4,4,S"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------ labels

struct LabelCase {
  const char* name;
  std::string bytes;
  std::vector<std::vector<std::string>> labels;  // command keys of each printed label
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class LabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, EveryPrintCommandRecordsTheCommandsThatMadeItsLabel) {
  const LabelCase& c = GetParam();
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send(c.bytes));
  // Both conditions are needed: the bytes may all be received before the last label is logged, and
  // the labels may be there before the last bytes. The exact number is checked afterwards, so a
  // label too many fails as well.
  ASSERT_TRUE(printer.WaitForLog([&](const VirtualPrinterLog& log) {
    return ReceivedTotal(log) == c.bytes.size() && log.labels.size() >= c.labels.size();
  }));
  VirtualPrinterLog log = printer.ReadLog();
  EXPECT_TRUE(log.unparsed.empty()) << log.unparsed.front().dump();
  ASSERT_EQ(log.labels.size(), c.labels.size());
  for (std::size_t i = 0; i < c.labels.size(); ++i) {
    std::vector<std::string> keys;
    // The print command itself is not among the keys. It completes the label and is kept apart
    // from the commands that made it.
    for (const auto& cmd : log.labels[i]["commands"]) keys.push_back(cmd["key"]);
    EXPECT_EQ(keys, c.labels[i]) << "label " << i;
  }
}

// A label with the 96 characters from 0x20 to 0x7F in one text. The quote and the backslash get a
// backslash before them, which makes 98 bytes. An unescaped quote would end the text early.
std::string Under80hLine() {
  std::string chars;
  for (int ch = 0x20; ch <= 0x7F; ++ch) {
    if (ch == '\'' || ch == '\\') chars += '\\';
    chars += static_cast<char>(ch);
  }
  return "SW780\rCS0,0\rT20,20,3,1,1,10,0,N,N,'" + chars + "'\rP1\r";
}

// The 128 bytes from 0x80 to 0xFF in one text. The loop counts in an int, because a signed char
// could never reach 0xFF.
std::string Over80hLine() {
  std::string chars;
  for (int ch = 0x80; ch <= 0xFF; ++ch) chars += static_cast<char>(ch);
  return "SW780\rCS0,0\rV20,20,U,35,35,+1,N,N,N,0,L,0,'" + chars + "'\rP1\r";
}

// 94 two-byte codes, each the byte 0xB0 followed by one from 0xA1 to 0xFE, which makes 188 bytes
// with the high bit set.
std::string TwoByteRow() {
  std::string row = "T20,20,d,1,1,0,0,N,N,'";
  for (int t = 0xA1; t <= 0xFE; ++t) {
    row += '\xB0';
    row += static_cast<char>(t);
  }
  return row + "'\rP1\r";
}

// Settings and text lines take turns here, and settings are part of the label like the texts: the
// twelve commands before P1 are all expected, in this order. The empty line made by the double CR
// adds none.
const char* TEST_PRINT =
    "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r"
    "T100,150,3,1,1,0,0,N,N,'============================='\r"
    "T100,200,3,1,1,0,0,N,N,'Printing Speed     : 5.0 ips'\rSS3\r"
    "T100,250,3,1,1,0,0,N,N,'Density(0~20)      : 20'\rSD20\r"
    "T100,300,3,1,1,0,0,N,N,'Printing Direction : SOT'\rSOT\r"
    "T100,350,3,1,1,0,0,N,N,'============================='\r"
    "BD150,500,495,750,B,15\rBD200,550,300,700,S,30\rBD430,550,330,700,S,30\r\rP1\r";

// TwoLabelsBackToBack has no line end between P1 and T2: the number ends at the first character
// that is not a digit, and the second label starts empty. Line ends inside quotes belong to the
// data, so TwoDimensionalDataWithLineEnds has three commands. In RfidReadAndPrint no P command is
// sent: >RFR makes the label and is listed in it.
INSTANTIATE_TEST_SUITE_P(
    Commands, LabelTest,
    ::testing::Values(
        // The tester adds no line end after its last line: the end of the
        // connection completes "P1".
        LabelCase{"TesterTextWithoutFinalLineEnd", "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r\nP1", {{"T"}}},
        LabelCase{
            "SettingsTestPrint", TEST_PRINT, {{"T", "T", "T", "SS", "T", "SD", "T", "SO", "T", "BD", "BD", "BD"}}},
        LabelCase{"BuilderLines",
                  "SW812\r\nSL1219,24,G\r\nSM40,40\r\nB1100,100,7,2,7,100,1,0,12,'123456789'\r\n"
                  "BD100,100,800,300,S,10\r\nV20,20,U,35,35,-5,B,N,N,0,C,1,'VARNELO Label Printer'\r\nP3,2\r\n",
                  {{"SW", "SL", "SM", "B1", "BD", "V"}}},
        LabelCase{"TwoDimensionalDataWithLineEnds",
                  "B2100,100,Q,2,H,4,180,'line one\r\nline two'\r\nB2100,100,M,0,'999,840,06810,7317,MSG'\r\n"
                  "B2100,100,P,30,5,0,0,1,1,3,10,0,'PDF'\r\nP1\r\n",
                  {{"B2", "B2", "B2"}}},
        LabelCase{"EscapedQuoteAndBackslash", Under80hLine(), {{"SW", "CS", "T"}}},
        LabelCase{"HighBytes", Over80hLine(), {{"SW", "CS", "V"}}}, LabelCase{"TwoByteCodeRow", TwoByteRow(), {{"T"}}},
        LabelCase{"ComparisonPrint",
                  "SL600,0,C\rT50,50,3,1,1,0,0,N,N,'TEST148'\rT50,350,3,1,1,0,0,N,N,'TEST148'\rP1\r",
                  {{"SL", "T", "T"}}},
        LabelCase{"RfidLabel", ">RFUL\r>RFW,H,4,2,'0102'\r>RFLP,L,'C0,30,00'\rP1\r", {{">RFUL", ">RFW", ">RFLP"}}},
        LabelCase{"RfidReadAndPrint", ">RFR,H,4,12,P\r", {{">RFR"}}},
        LabelCase{"TwoLabelsBackToBack", "T1,1,3,1,1,0,0,N,N,'a'\r\nP1T2,2,3,1,1,0,0,N,N,'b'\r\nP1", {{"T"}, {"T"}}},
        LabelCase{"ImageRecall", "IR20,30,'logo'\rP1\r", {{"IR"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabelCountTest, PrintCommandCarriesItsCounts) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("P3,2\r\n"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.labels.empty(); }));
  VirtualPrinterLog log = printer.ReadLog();
  // Three copies of two sets are one entry in the log with its counts, not six labels.
  EXPECT_EQ(log.labels[0]["copies"], 3);
  EXPECT_EQ(log.labels[0]["sets"], 2);
  // The command ends with its CR. The LF that was sent after it is not part of the recorded bytes.
  EXPECT_EQ(log.labels[0]["print"]["hex"], Hex("P3,2\r"));
}

}  // namespace
}  // namespace tagwright::test
