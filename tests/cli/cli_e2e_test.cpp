// End to end: tagwright-cli run as a script runs it, against the virtual
// printer over loopback TCP and its pty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/cli_options.h"
#include "cli/job.h"
#include "cli_runner.h"
#include "support/temp_folder.h"
#include "virtual_printer_harness.h"

namespace tagwright {
namespace {

using test::CliResult;
using test::CliRun;
using test::RunCli;
using test::VirtualPrinter;
using test::VirtualPrinterOptions;

// Drives the built program against one virtual printer that offers both ways in. Ethernet and
// Serial read the address from the running printer, so a test must call Start before either. Tests
// of help and rendering need no printer and leave vp null.
class CliEndToEnd : public ::testing::Test {
 protected:
  // The pty is switched on whatever the caller passed, so one printer can be reached over TCP and
  // serial in the same test. An ASSERT here returns from Start only: the failure is recorded, but
  // the calling test goes on.
  void Start(VirtualPrinterOptions options = {}) {
    options.pty = true;
    vp = std::make_unique<VirtualPrinter>(options);
    std::string error;
    ASSERT_TRUE(vp->Start(&error)) << error;
  }
  std::vector<std::string> Ethernet() const { return {"--ethernet", "127.0.0.1:" + std::to_string(vp->Port())}; }
  std::vector<std::string> Serial() const { return {"--serial", vp->PtyPath()}; }
  // The first list is taken by value and extended, so calls can be nested to put run options ahead
  // of the connection and the subcommand after it.
  static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  CliResult Run(const std::vector<std::string>& args) {
    CliRun run;
    run.args = args;
    return RunCli(run);
  }
  // Joins the bytes of every logged connection, the serial line (key 0) included, so an empty
  // result means that nothing arrived by either way.
  std::string AllReceived() const {
    std::string all;
    for (const auto& [conn, bytes] : vp->ReadLog().received) all += bytes;
    return all;
  }
  // Made on first use and then kept, so repeated calls within a test name the same folder, and
  // tests without files create none.
  std::filesystem::path Folder() {
    if (!folder_) folder_ = std::make_unique<test::TempFolder>("tagwright-cli-test");
    return folder_->Path();
  }
  std::unique_ptr<VirtualPrinter> vp;

 private:
  std::unique_ptr<test::TempFolder> folder_;
};

struct QueryCase {
  std::string name;
  // Chooses the pty when true and loopback TCP when false.
  bool serial;
  std::vector<std::string> args;
  std::string out;   // standard output, exactly
  std::string wire;  // what the printer received
};

class CliQuery : public CliEndToEnd, public ::testing::WithParamInterface<QueryCase> {};

// The output is compared whole rather than searched, so an added newline or a dropped carriage
// return fails the case. The wait for a logged reply comes before the look at the received bytes
// because the program's exit does not tell that the printer's log is up to date.
TEST_P(CliQuery, WritesTheTextAndPrintsTheReplyExactly) {
  Start();
  const QueryCase& c = GetParam();
  const CliResult r = Run(Join(c.serial ? Serial() : Ethernet(), c.args));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.out);
  ASSERT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& log) { return !log.replies.empty(); }));
  EXPECT_EQ(AllReceived(), c.wire);
}

// The doubled backslashes put a literal \r\n on the command line, which the program itself turns
// into the bytes 0D 0A; the wire column holds those real bytes. With --hex the reply 832 CR LF
// prints as 38 33 32 0D 0A and a newline, while --bytes=2 ends the same reply after "83".
// RawBankRead has no line ending on the wire, which shows that none is added to the text.
INSTANTIATE_TEST_SUITE_P(
    Table, CliQuery,
    ::testing::Values(
        QueryCase{"Tcp", false, {"query", "^PI5,0\\r\\n"}, "832\r\n", "^PI5,0\r\n"},
        QueryCase{"TcpHex", false, {"query", "--hex", "^PI5,0\\r\\n"}, "38 33 32 0D 0A\n", "^PI5,0\r\n"},
        QueryCase{"Pty", true, {"query", "^PI5,0\\r\\n", "--wait", "50", "--bytes", "5"}, "832\r\n", "^PI5,0\r\n"},
        QueryCase{"PtyFewBytes", true, {"query", "--bytes=2", "^PI5,0\\r\\n"}, "83", "^PI5,0\r\n"},
        QueryCase{"RawBankRead", false, {"query", "--hex", "^MBR4,2"}, "00\n", "^MBR4,2"}),
    [](const auto& info) { return info.param.name; });

struct StatusCase {
  std::string name;
  // Passed on to the virtual printer's own command line, not to the program under test.
  std::vector<std::string> printerArgs;  // faults of the printer
  std::vector<std::string> args;         // after the connection ("-" in place of it: none)
  int status;
  std::string says;  // on standard error
  // True demands an empty log; false makes no claim, so a case that does send bytes need not spell
  // them out.
  bool nothingSent;
};

class CliExitStatus : public CliEndToEnd, public ::testing::WithParamInterface<StatusCase> {};

// Fixes the meaning of the exit status: 0 for success, 1 for a run that failed at the printer, 2
// for a command line or file the program will not work with.
TEST_P(CliExitStatus, TellsSuccessFromFailureFromMisuse) {
  VirtualPrinterOptions options;
  options.args = GetParam().printerArgs;
  Start(options);
  std::vector<std::string> args = GetParam().args;
  // An empty list still gets the connection, which is how NoSubcommand runs with a connection and
  // nothing else. Only a leading "-" keeps the connection out, and it is erased so that the
  // program does not see it.
  if (args.empty() || args[0] != "-")
    args = Join(Ethernet(), args);
  else
    args.erase(args.begin());
  const CliResult r = Run(args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  // An empty text is found at position 0 of any string, so the Replied case passes here whatever
  // standard error holds.
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  // Misuse must give exactly one line on standard error and leave standard output empty, so a
  // script reading the output gets no half result.
  if (GetParam().status == 2) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  if (GetParam().nothingSent) {
    EXPECT_EQ(AllReceived(), "");
  }
}

// Refused is the one failure at the printer that also sends nothing, since no connection is made.
// TraceNotWritable puts --trace after the connection, while other tests put run options before it,
// so both orders are covered.
INSTANTIATE_TEST_SUITE_P(
    Table, CliExitStatus,
    ::testing::Values(
        StatusCase{"Replied", {}, {"query", "^PI0\\r\\n"}, 0, "", false},
        StatusCase{"NoReply",
                   {"--fault", "close@^PI0"},
                   {"query", "--wait=0", "^PI0\\r\\n"},
                   1,
                   "no reply from the printer",
                   false},
        StatusCase{"Refused", {"--refuse-connections"}, {"query", "^PI0\\r\\n"}, 1, "Cannot open port!", true},
        StatusCase{"UnknownSubcommand", {}, {"frobnicate"}, 2, "unknown subcommand frobnicate", true},
        StatusCase{"UnknownOption", {}, {"query", "--loud", "^PI0"}, 2, "(see tagwright-cli query --help)", true},
        StatusCase{"BadEscape", {}, {"query", "^PI0\\q"}, 2, "unknown escape \\q", true},
        StatusCase{"BadWait", {}, {"query", "--wait", "soon", "^PI0"}, 2, "--wait wants a whole number", true},
        StatusCase{"NoConnection", {}, {"-", "query", "^PI0"}, 2, "no connection", true},
        StatusCase{"NoSubcommand", {}, {}, 2, "no subcommand given", true},
        StatusCase{"TraceNotWritable",
                   {},
                   {"--trace", "/nonexistent/t.jsonl", "query", "^PI0"},
                   2,
                   "cannot write the trace to /nonexistent/t.jsonl",
                   true}),
    [](const auto& info) { return info.param.name; });

// The silent printer accepts the query and does not answer, so only the run's own bound can end it
// in 300 ms. Running out of time is a failed run, status 1, not misuse.
TEST_F(CliEndToEnd, TimeoutEndsARunThatWaitsOnASilentPrinter) {
  VirtualPrinterOptions options;
  options.args = {"--fault", "no-reply"};
  Start(options);
  // The port would wait 5 s for the reply; the run's bound is shorter.
  const CliResult r = Run(Join({"--timeout", "300"}, Join(Ethernet(), {"query", "^PI0\\r\\n"})));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("timed out after 300 ms"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// Trace bytes are upper-case hex without spaces, unlike the output of --hex: 5E 50 49 35 2C 30 0D
// 0A is the query ^PI5,0 with CR LF, and 38 33 32 0D 0A is the reply.
TEST_F(CliEndToEnd, TraceRecordsTheExchange) {
  Start();
  const std::string trace = Folder() / "trace.jsonl";
  const CliResult r = Run(Join({"--trace", trace}, Join(Ethernet(), {"query", "^PI5,0\\r\\n"})));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(trace);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find(R"("event":"send")"), std::string::npos);
  EXPECT_NE(all.find(R"("hex":"5E5049352C300D0A")"), std::string::npos);
  EXPECT_NE(all.find(R"("hex":"3833320D0A")"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(trace.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group and others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The list of commands comes from the program's own table, so a subcommand added there is checked
// here without a change to this test.
TEST_F(CliEndToEnd, EveryHelpGoesToStandardOutputWithStatusZero) {
  std::vector<std::vector<std::string>> asks = {{"--help"}};
  for (const cli::Subcommand& s : cli::Subcommands()) {
    std::vector<std::string> words;
    // Splits a name of several words into separate arguments. For "calibrate measure" the space is
    // at 9, giving "calibrate"; the search goes on at 10, finds no space, takes the end at 17 and
    // gives "measure"; at is then 18 and the loop ends.
    for (size_t at = 0, next; at <= s.name.size(); at = next + 1) {
      next = s.name.find(' ', at);
      if (next == std::string::npos) next = s.name.size();
      words.push_back(s.name.substr(at, next - at));
    }
    words.push_back("--help");
    asks.push_back(words);
  }
  for (const auto& ask : asks) {
    const CliResult r = Run(ask);
    EXPECT_EQ(r.status, 0) << ask[0];
    EXPECT_EQ(r.err, "") << ask[0];
    EXPECT_NE(r.out.find("Usage: tagwright-cli"), std::string::npos) << ask[0];
  }
}

TEST_F(CliEndToEnd, RenderDrawsThroughTheDesktopProgramsRenderer) {
  const std::filesystem::path labels = Folder() / "labels.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the program reads it.
  std::ofstream(labels) << "SW400\r\nSL300\r\nP1\r\n";
  // The renderer is looked up beside the program or on PATH: the build's.
  const std::string gui = TAGWRIGHT_GUI;
  // Changes the environment of the test process itself. It reaches the program because RunCli
  // passes on the current environment when the run names none, and it stays changed for later
  // tests in this process.
  setenv("PATH", (gui.substr(0, gui.rfind('/')) + ":" + std::getenv("PATH")).c_str(), 1);
  const CliResult r = Run({"render", labels.string(), "--output", (Folder() / "out").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Folder() / "out" / "label-1.png"));
  // An input file that does not exist counts as misuse, status 2, unlike a file with a bad line in
  // it, which gives status 1 below.
  const CliResult missing = Run({"render", (Folder() / "none.txt").string(), "--output", (Folder() / "out").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
  // A line that cannot be drawn: named, the pictures still written, status 1.
  std::ofstream(labels) << "SW400\r\nZZ\r\nP1\r\n";
  // ZZ stands on the second line of the file, so the message must carry the file name and the line
  // number 2.
  const CliResult bad = Run({"render", labels.string(), "--output", (Folder() / "out").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("labels.txt:2:"), std::string::npos) << bad.err;
}

// Fills a buffer so that misplaced data shows. The product i * 131 repeats every 256 bytes, so
// 4096-byte blocks would all be alike; adding i / 4096 shifts each block by one. Byte 0 is 0 and
// byte 4096 is 1, so a swapped or repeated neighbouring block changes the result.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
  return s;
}

// The count in "N of M bytes were sent".
int64_t SentCount(const std::string& err) {
  // Relies on the first " of " in the text being the one of the count. From "failed: 8192 of
  // 12293" the backward search stops at the space before 8192. Without the phrase the result is
  // -1, which also fails the callers' checks for a multiple of the piece size, as -1 % 4096 is -1.
  const size_t of = err.find(" of ");
  if (of == std::string::npos) return -1;
  size_t start = err.rfind(' ', of - 1);
  return std::stoll(err.substr(start + 1, of - start - 1));
}

TEST_F(CliEndToEnd, SendDeliversFilesAndStandardInputWhole) {
  Start();
  // The first file is 8199 bytes, two pieces of 4096 and a rest of 7; the second is shorter than
  // one piece. Together they cover full pieces, a short last piece and the step from one file to
  // the next.
  const std::string a = Pattern(4096 * 2 + 7), b = Pattern(100);
  const std::string fa = Folder() / "a.bin", fb = Folder() / "b.bin";
  std::ofstream(fa, std::ios::binary) << a;
  std::ofstream(fb, std::ios::binary) << b;
  CliResult r = Run(Join(Ethernet(), {"send", fa, fb}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("b.bin: Binary file download is completed."), std::string::npos);
  // Waits for at least the expected length, then compares exactly: missing bytes run out the wait,
  // and extra, reordered or altered bytes fail the comparison.
  EXPECT_TRUE(vp->WaitForLog(
      [&](const test::VirtualPrinterLog& log) { return log.ReceivedOverTcp().size() >= a.size() + b.size(); }));
  EXPECT_EQ(vp->ReadLog().ReceivedOverTcp(), a + b);

  // Standard input over the pty, in the pieces of a file of its length.
  CliRun run;
  run.args = Join(Serial(), {"--quiet", "send", "-"});
  run.args = Join(Serial(), {"send", "-"});
  // 10339 bytes: two serial pieces of 5120 and a rest of 99.
  const std::string c = Pattern(5120 * 2 + 99);
  run.input = c;
  r = RunCli(run);
  EXPECT_EQ(r.status, 0) << r.err;
  // Key 0 of the log is the serial line. It has no entry until something has arrived, so count is
  // asked before at, which would throw.
  EXPECT_TRUE(vp->WaitForLog([&](const test::VirtualPrinterLog& log) {
    return log.received.count(0) && log.received.at(0).size() >= c.size();
  }));
  EXPECT_EQ(vp->ReadLog().received.at(0), c);
}

// Every argument is checked before the printer is contacted. The good file comes ahead of the
// missing one, so a program that opened files only as it reached them would already have sent its
// byte.
TEST_F(CliEndToEnd, SendOfAFileThatCannotBeReadSendsNothing) {
  Start();
  const std::string good = Folder() / "good.bin";
  std::ofstream(good) << "x";
  // The four refusals are a missing second file, a folder in place of a file, no file at all, and
  // standard input named twice.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"send", good, (Folder() / "missing.bin").string()},
        std::vector<std::string>{"send", Folder().string()}, std::vector<std::string>{"send"},
        std::vector<std::string>{"send", "-", "-"}}) {
    const CliResult r = Run(Join(Ethernet(), args));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("(see tagwright-cli send --help)"), std::string::npos) << r.err;
  }
  EXPECT_EQ(AllReceived(), "");
  // Stricter than no bytes: the printer must not have logged an opened connection either.
  EXPECT_TRUE(vp->ReadLog().Events("open").empty());
}

TEST_F(CliEndToEnd, APrinterThatStopsTakingBytesFailsWithTheCountItTook) {
  // The printer takes 64 bytes every 50 ms from its serial line: 1 MB cannot
  // go in 1 s, whatever the buffers on the way hold.
  VirtualPrinterOptions options;
  // 64 bytes every 50 ms is 1280 bytes a second, so the 1048576 bytes would need about 819 seconds
  // against a bound of one.
  options.args = {"--slow-read", "64:50"};
  Start(options);
  const std::string file = Folder() / "big.bin";
  std::ofstream(file, std::ios::binary) << Pattern(1 << 20);
  {
    const CliResult r = Run(Join({"--timeout", "1000"}, Join(Serial(), {"send", file})));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("timed out after 1000 ms"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("big.bin: Binary file download failed: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" of 1048576 bytes were sent."), std::string::npos) << r.err;
    const int64_t sent = SentCount(r.err);
    EXPECT_GE(sent, 0);
    EXPECT_LT(sent, 1 << 20);
    // The count grows by whole pieces, so it is a multiple of one of the two piece sizes; 0 passes
    // too, for a run that ended before any piece was counted.
    EXPECT_EQ(sent % 4096 == 0 || sent % 5120 == 0, true) << sent;
  }
}

TEST_F(CliEndToEnd, ACutTransferFailsWithTheBytesThatWentBeforeIt) {
  // The printer stops listening after the connection of the first piece.
  VirtualPrinterOptions options;
  options.args = {"--refuse-from", "4"};
  Start(options);
  const std::string file = Folder() / "cut.bin";
  // 12293 bytes: three pieces of 4096 and a rest of 5, so the file needs more than the one piece
  // that gets through.
  std::ofstream(file, std::ios::binary) << Pattern(4096 * 3 + 5);
  const CliResult r = Run(Join(Ethernet(), {"send", file}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cut.bin: Binary file download failed: "), std::string::npos) << r.err;
  // Whole pieces that the printer's TCP acknowledged, and not all of them.
  const int64_t sent = SentCount(r.err);
  // The exact count is left open, since it depends on when the refusal is noticed: 0, 4096, 8192
  // and 12288 all pass, and the full 12293 does not.
  EXPECT_EQ(sent % 4096, 0);
  EXPECT_LT(sent, 4096 * 3 + 5);
  EXPECT_NE(r.err.find(" of 12293 bytes were sent."), std::string::npos) << r.err;
}

TEST_F(CliEndToEnd, ProgressIsDrawnOnATerminalAndNeverIntoAPipe) {
  Start();
  const std::string file = Folder() / "p.bin";
  // 20480 bytes, shown as 20.5 kB because the display counts 1000 bytes to the kB.
  std::ofstream(file, std::ios::binary) << Pattern(5120 * 4);
  CliRun run;
  run.args = Join(Serial(), {"send", file});
  run.stderrOnTerminal = true;
  const CliResult onTerminal = RunCli(run);
  EXPECT_EQ(onTerminal.status, 0) << onTerminal.err;
  EXPECT_NE(onTerminal.err.find("of 20.5 kB"), std::string::npos) << onTerminal.err;
  EXPECT_NE(onTerminal.err.find("100%"), std::string::npos) << onTerminal.err;
  run.args = Join(Serial(), {"--quiet", "send", file});
  run.args.insert(run.args.begin(), "--quiet");
  // The search starts one past the front, so it removes the copy behind the connection and keeps
  // the one just inserted. The run then has --quiet as its very first argument.
  run.args.erase(std::find(run.args.begin() + 1, run.args.end(), "--quiet"));
  const CliResult quiet = RunCli(run);
  EXPECT_EQ(quiet.status, 0);
  // Standard error is still a terminal in this run, so the missing percentage is due to --quiet
  // alone.
  EXPECT_EQ(quiet.err.find('%'), std::string::npos) << quiet.err;
  run.stderrOnTerminal = false;
  run.args = Join(Serial(), {"send", file});
  const CliResult piped = RunCli(run);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err.find('%'), std::string::npos) << piped.err;
  // Checked for the pipe only: a terminal may itself turn each newline into CR LF, so a carriage
  // return there would prove nothing.
  EXPECT_EQ(piped.err.find('\r'), std::string::npos);
}

TEST_F(CliEndToEnd, StatusReadsThePagesTheConnectionAllows) {
  VirtualPrinterOptions options;
  // Seeds one raised condition on the cp page and leaves the others at rest. The run still ends
  // with status 0, since a condition the printer reports is a successful reading.
  options.state = {{"status", {{"cp", {1, 0}}, {"cu", 0}, {"ee", "00"}, {"cps", 0}}}};
  Start(options);
  CliResult r = Run(Join(Ethernet(), {"status", "--json"}));
  EXPECT_EQ(r.status, 0) << r.err;
  const nlohmann::json tcp = nlohmann::json::parse(r.out);
  EXPECT_EQ(tcp["pages"].size(), 3u) << "the serial-only page is not asked over Ethernet";
  // The page must be absent, not present and marked unread, so a reader of the JSON does not take
  // it for a failure.
  EXPECT_FALSE(tcp["pages"].contains("^ee Command"));
  EXPECT_TRUE(tcp["pages"]["^cu Command"]["read"]);
  EXPECT_EQ(tcp["pages"]["^cu Command"]["raised"], nlohmann::json::array({"Status OK"}));
  EXPECT_NE(tcp["pages"]["^cp Command"]["raised"], nlohmann::json::array({"Status OK"}));

  r = Run(Join(Serial(), {"status"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("^ee Command: No Error\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("^cu Command: Status OK\n"), std::string::npos) << r.out;
}

// One lost page does not stop the others: the CPS page is still read, and standard output stays a
// complete JSON document beside status 1.
TEST_F(CliEndToEnd, AStatusPageThatCannotBeReadIsLeftOutAndFailsTheRun) {
  VirtualPrinterOptions options;
  options.args = {"--fault", "close@^cu"};
  Start(options);
  const CliResult r = Run(Join(Ethernet(), {"status", "--json"}));
  EXPECT_EQ(r.status, 1);
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  EXPECT_FALSE(doc["pages"]["^cu Command"]["read"]);
  // An unread page has nothing raised, not even "Status OK", so a reader must look at "read"
  // before trusting an empty list.
  EXPECT_TRUE(doc["pages"]["^cu Command"]["raised"].empty());
  EXPECT_TRUE(doc["pages"]["CPS Command"]["read"]);
  EXPECT_NE(r.err.find("Status Data Read Fail!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("^cu Command: the status could not be read"), std::string::npos) << r.err;
}

TEST_F(CliEndToEnd, CalibrationMeasuresSavesAndCancelsOverSerialOnly) {
  VirtualPrinterOptions options;
  // 32 sensor counts with two humps: 500, 900, 300 at indexes 3 to 5 and 50, 200, 150 at 20 to 22.
  // The tops at 4 and 21 are the low and high peaks expected below.
  options.state = {{"sensing",
                    {{"gap", {0, 0, 0, 500, 900, 300, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0,   50,  200, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                     {"referenceDots", 40}}}};  // 5 mm at 8 dots a millimetre
  Start(options);
  CliResult r = Run(Join(Serial(), {"calibrate", "measure", "--media", "gap", "--length", "5", "--json"}));
  EXPECT_EQ(r.status, 0) << r.err;
  const nlohmann::json m = nlohmann::json::parse(r.out);
  EXPECT_EQ(m["counts"].size(), 32u);
  EXPECT_EQ(m["counts"][4], 900);
  EXPECT_EQ(m["peaks"]["low"], 4);
  EXPECT_EQ(m["peaks"]["high"], 21);
  EXPECT_EQ(m["threshold"], 136);
  // Saves the threshold just measured, with a gap count inside the allowed 4 to 10.
  r = Run(Join(Serial(), {"calibrate", "save", "--threshold", "136", "--gap-count", "7"}));
  EXPECT_EQ(r.status, 0) << r.err;
  r = Run(Join(Serial(), {"calibrate", "cancel"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // Taken after the cancel, so it also shows that cancelling leaves the saved values in place.
  const nlohmann::json state = vp->Snapshot();
  EXPECT_EQ(state["sensing"]["threshold"], 136);
  EXPECT_EQ(state["sensing"]["gapCount"], 7);

  // Serial traffic has already been logged by now, so the refusals are checked against this copy
  // and not against an empty string.
  const std::string before = AllReceived();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"calibrate", "cancel"},
        std::vector<std::string>{"calibrate", "measure", "--media", "gap", "--length", "5"}}) {
    r = Run(Join(Ethernet(), args));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Calibration is not supported on Ethernet connection."), std::string::npos) << r.err;
  }
  // Runs over serial, where calibration is allowed, so the refusal can only come from 11 being one
  // past the upper limit.
  r = Run(Join(Serial(), {"calibrate", "save", "--threshold", "136", "--gap-count", "11"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--gap-count wants a whole number from 4 to 10"), std::string::npos) << r.err;
  EXPECT_EQ(AllReceived(), before) << "a refused run sends nothing";
}

TEST_F(CliEndToEnd, ImagesAreStoredRecalledAndDeletedWithTheWindowsCommands) {
  Start();
  const std::string image = Folder() / "logo.pcx";
  // The content is a pattern, not a picture, so the test depends on the file being passed on as it
  // is.
  std::ofstream(image, std::ios::binary) << Pattern(5120 + 77);
  CliResult r = Run(Join(Ethernet(), {"image", "store", image}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("PCX file download is completed."), std::string::npos) << r.err;
  r = Run(Join(Ethernet(), {"image", "recall", "logo", "--at", "20,30"}));
  EXPECT_EQ(r.status, 0) << r.err;
  r = Run(Join(Ethernet(), {"image", "delete", "logo"}));
  EXPECT_EQ(r.status, 0) << r.err;
  // The printer logs each connection as it handles it: wait for the last.
  EXPECT_TRUE(vp->WaitForLog([](const test::VirtualPrinterLog& log) {
    return log.ReceivedOverTcp().find("ID'logo'II") != std::string::npos;
  }));
  const std::string wire = vp->ReadLog().ReceivedOverTcp();
  // 5120 + 77 is the 5197 announced ahead of the data, and the stored name is the file's name
  // without its extension. Position 0 means nothing was sent before it.
  EXPECT_EQ(wire.find("IS5197,'logo'"), 0u);
  EXPECT_NE(wire.find("IR20,30,'logo'\rP1\r"), std::string::npos);
  EXPECT_NE(wire.find("ID'logo'II"), std::string::npos);

  const std::string before = AllReceived();
  // The name travels between single quotes, so one inside it would end it early. The other
  // refusals are a file with nothing before its extension, a position with one coordinate, a
  // delete with neither a name nor --all, and one with both.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"image", "store", image, "--name", "it's"},
        std::vector<std::string>{"image", "store", (Folder() / ".pcx").string()},
        std::vector<std::string>{"image", "recall", "logo", "--at", "20"}, std::vector<std::string>{"image", "delete"},
        std::vector<std::string>{"image", "delete", "a", "--all"}}) {
    r = Run(Join(Ethernet(), args));
    EXPECT_EQ(r.status, 2) << args.back();
  }
  EXPECT_EQ(AllReceived(), before);
}

}  // namespace
}  // namespace tagwright
