// The program as a whole: start-up, state file, dump, several connections
// at once, and bad input.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/temp_folder.h"
#include "vp_test_util.h"

namespace tagwright::test {
namespace {

// Runs a printer process in each test through VirtualPrinter and judges it from outside, by its
// start-up error, replies, event log, exit status and the JSON state that Stop() or Snapshot()
// returns. Tests that look at state after a Send first wait for the log to show the command. The
// last tests mostly swap the binary for a shell script that prints sanitizer text, so there the
// helper class itself is under test, and the failure it raises is the expected result.
TEST(StateFileTest, UnknownMemberIsRefusedWithItsName) {
  VirtualPrinter printer(Quick({{"paper", {{"widht", 800}}}}));
  std::string error;
  EXPECT_FALSE(printer.Start(&error));
  EXPECT_NE(error.find("unknown member \"widht\""), std::string::npos) << error;
  printer.Stop();
  // A refused state ends the program with status 2, while a normal stop or SIGINT gives 0.
  EXPECT_EQ(printer.ExitStatus(), 2);
}

TEST(StateFileTest, BadFaultOptionIsRefused) {
  // Quick() takes the state first and extra command-line options second. The option text is a
  // fault kind, an @ and the command it applies to, and the error must be about the kind.
  VirtualPrinter printer(Quick({}, {"--fault", "explode@^PI0"}));
  std::string error;
  EXPECT_FALSE(printer.Start(&error));
  EXPECT_NE(error.find("unknown fault kind"), std::string::npos) << error;
}

TEST(StateFileTest, DumpIsAPresetThatGivesTheSameState) {
  VirtualPrinter first(Quick());
  ASSERT_TRUE(first.Start());
  // The serial number carries an 8-bit character (0xE9), as the program
  // sends typed text.
  ASSERT_TRUE(
      first.Send("^MBU0,700\r^MBY2,NEW\r\n^MBY1,Caf\xE9\r\n^MBS2,\x21^MBA\x02\r>RFW,U,0,2,'CAFE'\r"
                 "IS2,'i'\x01\x02"));
  // The image comes last in the stream and its two data bytes end it, so its event shows that the
  // commands before it have been read too.
  ASSERT_TRUE(first.WaitForLog([](const VirtualPrinterLog& log) { return HasEvent(log, "image"); }));
  nlohmann::json dump = first.Stop();
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["paper"]["width"], 700);
  // JSON text is UTF-8, so the single byte 0xE9 is held as U+00E9, the two bytes C3 A9.
  EXPECT_EQ(dump["identity"]["serialNumber"], "Caf\u00e9") << "each byte is the character of its number";

  VirtualPrinter second(Quick(dump));
  ASSERT_TRUE(second.Start());
  EXPECT_EQ(second.Query("^MBX2\r", 5), "NEW\r\n");
  EXPECT_EQ(Show(second.Query("^MBX1\r", 6)), Show("Caf\xE9\r\n"));
  // Comparing the whole dump proves that every member survives the reload and that the two queries
  // changed nothing.
  EXPECT_EQ(second.Stop(), dump);
}

TEST(StateFileTest, TextBeyondEightBitsIsRefused) {
  // U+20AC is number 8364, beyond the 255 that one byte can carry, unlike the 0xE9 accepted above.
  VirtualPrinter printer(Quick({{"model", {{"name", "\u20AC"}}}}));
  std::string error;
  EXPECT_FALSE(printer.Start(&error));
  EXPECT_NE(error.find("state.model.name: texts hold 8-bit characters only"), std::string::npos) << error;
}

TEST(StateFileTest, SnapshotShowsASetWithoutStopping) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("^MBU1,17\r"));
  // Without this wait the snapshot could be taken before the command was read.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.commands.empty(); }));
  EXPECT_EQ(printer.Snapshot()["paper"]["density"], 17);
  EXPECT_TRUE(printer.Running());
  EXPECT_EQ(printer.Query("^PI4,1\r\n", 4), "17\r\n");
}

TEST(ConnectionsTest, SeveralAtOnceEachGetsItsOwnReply) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  const std::vector<std::pair<std::string, std::string>> queries = {
      {"^PI0", "VL-4200\r\n"}, {"^PI5,0\r\n", "832\r\n"}, {">RFI,3\r", "600\r\n"}, {"^ee\r", "00\r\n"}};
  std::vector<int> fds;
  for (int i = 0; i < 20; ++i) {
    fds.push_back(printer.Connect());
    ASSERT_GE(fds.back(), 0);
  }
  // Half a query on every connection first, then the rest.
  for (std::size_t i = 0; i < fds.size(); ++i) {
    const std::string& q = queries[i % queries.size()].first;
    // The first round leaves "^P", "^P", ">R", "^e" and so on pending, so a printer that joined
    // bytes in order of arrival would find no whole command.
    ASSERT_TRUE(WriteAll(fds[i], q.substr(0, 2)));
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    const std::string& q = queries[i % queries.size()].first;
    ASSERT_TRUE(WriteAll(fds[i], q.substr(2)));
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    const std::string& r = queries[i % queries.size()].second;
    // Neighbouring connections ask different things, so a reply sent to the wrong one shows up as
    // a mismatch.
    EXPECT_EQ(ReadFor(fds[i], r.size(), 3000), r) << "connection " << i;
    close(fds[i]);
  }
}

TEST(ConnectionsTest, SigintAlsoWritesTheDump) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.Send("^MBL1"));
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return !log.commands.empty(); }));
  // The predicate also acts: it takes the process number from the start event and sends the
  // signal, and the wait ends once kill() succeeds. Until that event is logged it returns false
  // and is tried again.
  ASSERT_TRUE(printer.WaitForLog([&](const VirtualPrinterLog& log) {
    for (const auto& e : log.events)
      if (e["event"] == "start") return kill(e["pid"].get<int>(), SIGINT) == 0;
    return false;
  }));
  // Seeing the stop event first proves that the signal ended the run, not the Stop() below.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) { return HasEvent(log, "stop"); }));
  nlohmann::json dump = printer.Stop();
  EXPECT_EQ(dump["paper"]["labelLengthCheck"], true);
  EXPECT_EQ(printer.ExitStatus(), 0);
}

// Random bytes mixed with pieces of real commands, over many connections:
// the printer keeps running and still answers.
TEST(BadInputTest, RandomBytesNeitherCrashNorHang) {
  VirtualPrinter printer(Quick());
  ASSERT_TRUE(printer.Start());
  // Many pieces are unfinished on purpose, such as an opening quote or a bare "IS". The zero byte
  // needs the s suffix, because a plain "\0" literal would become an empty string.
  const std::vector<std::string> pieces = {"^MB", "^MBS", "^MBA", "^MBY",  "'",    "\\",  "\r",   "\n",
                                           "IS",  "IS1",  ",'",   "T1,2,", "B2",   ">RF", ">RFW", "^MXd,",
                                           "P",   "SL",   "^PI",  "ID",    "\x0F", "\0"s, "\xFF", "^MA"};
  ASSERT_TRUE(printer.Send("IS999999999999,'huge'\r\nIS70000000,'big'\r\n"));
  // The fixed seed, used with plain remainders and no library distribution, gives the same junk on
  // every run.
  std::mt19937 rng(20240607);
  for (int round = 0; round < 60; ++round) {
    std::string junk;
    int parts = 1 + static_cast<int>(rng() % 40);
    for (int p = 0; p < parts; ++p) {
      // Each part is, by an even draw, a command piece or 0 to 7 random bytes, so a part may add
      // nothing.
      if (rng() % 2)
        junk += pieces[rng() % pieces.size()];
      else
        for (int k = static_cast<int>(rng() % 8); k > 0; --k) junk += static_cast<char>(rng());
    }
    ASSERT_TRUE(printer.Send(junk));
  }
  // Whatever is half-finished is given up after the stale time; then the
  // printer answers as ever.
  ASSERT_TRUE(printer.WaitForLog([](const VirtualPrinterLog& log) {
    for (const auto& e : log.events)
      if (e["event"] == "note" && e["text"].get<std::string>().find("IS size") != std::string::npos) return true;
    return false;
  }));
  ASSERT_TRUE(printer.Send("\r\n\r\n"));
  std::string reply;
  // Each try opens with a line end to close off leftover input, and the loop stops at the first
  // reply that is not empty.
  for (int attempt = 0; attempt < 5 && reply.empty(); ++attempt) reply = printer.Query("\r\n^PI0", 9, 1000);
  EXPECT_EQ(reply, "VL-4200\r\n");
  EXPECT_TRUE(printer.Running());
  EXPECT_TRUE(printer.Stop().is_object());
  EXPECT_EQ(printer.ExitStatus(), 0);
}

// A stand-in binary that starts like the printer and reports a fault on its
// standard error, as a sanitizer would.
class SanitizerReportTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = tagwright::test::MakeTempFolder("tagwright-fake-vp");
    ASSERT_FALSE(dir_.empty());
    script_ = dir_ + "/printer.sh";
    std::ofstream out(script_);
    // The number is all that the script writes to standard output, and Start() must succeed on it.
    // The exec replaces the shell with sleep, so a signal reaches the process itself and no child
    // is left behind. The report stands in single quotes, so a parameter must not contain one.
    out << "#!/bin/sh\necho 4242\necho '" << GetParam() << "' >&2\nexec sleep 30\n";
    out.close();
    ::chmod(script_.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  VirtualPrinterOptions Fake() const {
    VirtualPrinterOptions o;
    o.binary = script_;
    return o;
  }
  std::string dir_, script_;
};

TEST_P(SanitizerReportTest, FailsTheTestWhenThePrinterGoes) {
  // The printer lives inside the block so that its destructor runs, and reports, while the macro
  // is still collecting failures.
  EXPECT_NONFATAL_FAILURE(
      {
        VirtualPrinter printer(Fake());
        ASSERT_TRUE(printer.Start());
        ASSERT_TRUE(printer.WaitForLog([&](const VirtualPrinterLog&) { return !printer.Stderr().empty(); }, 5000));
      },
      "sanitizer report");
}

TEST_P(SanitizerReportTest, CheckStderrFailsOnceAndSaysSo) {
  VirtualPrinter printer(Fake());
  ASSERT_TRUE(printer.Start());
  ASSERT_TRUE(printer.WaitForLog([&](const VirtualPrinterLog&) { return !printer.Stderr().empty(); }, 5000));
  bool clean = true;
  EXPECT_NONFATAL_FAILURE(clean = printer.CheckStderr(), GetParam());
  EXPECT_FALSE(clean);
  // This call is outside the macro, so a second reported failure would fail the test.
  EXPECT_FALSE(printer.CheckStderr()) << "reported once, still not clean";
}

INSTANTIATE_TEST_SUITE_P(Reports, SanitizerReportTest,
                         ::testing::Values("==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x1",
                                           "printer.cpp:42:7: runtime error: signed integer overflow",
                                           "==7==ERROR: LeakSanitizer: detected memory leaks"));

// A leak check runs as a program ends: a printer that a test leaves running
// is ended so that its check runs and is read, not killed before it.
TEST(SanitizerReportTest, APrinterLeftRunningIsEndedSoItsLeakCheckIsRead) {
  tagwright::test::TempFolder folder("tagwright-fake-vp");
  const std::string script = folder.Path("printer.sh");
  {
    // The inner scope closes the stream, so the script is fully written before it is run.
    std::ofstream out(script);
    // The shell stays in the loop, without exec, because it must run the trap itself. It does so
    // only after the current sleep returns, hence the short naps. A kill signal would skip the
    // trap and no report would appear.
    out << "#!/bin/sh\n"
           "trap 'echo \"==9==ERROR: LeakSanitizer: detected memory leaks\" >&2; exit 23' TERM\n"
           "echo 4242\n"
           "while :; do sleep 0.05; done\n";
  }
  ::chmod(script.c_str(), 0755);
  VirtualPrinterOptions o;
  o.binary = script;
  EXPECT_NONFATAL_FAILURE(
      {
        VirtualPrinter printer(o);
        ASSERT_TRUE(printer.Start());
      },
      "LeakSanitizer");
}

TEST(SanitizerReportTest, ARealPrinterWithAnErrorMessageIsNoReport) {
  VirtualPrinter printer(Quick({{"paper", {{"widht", 1}}}}));
  std::string error;
  EXPECT_FALSE(printer.Start(&error));
  EXPECT_NE(error.find("unknown member \"widht\""), std::string::npos) << error;
  // The refusal is an ordinary error text and must not be taken for a sanitizer report.
  EXPECT_TRUE(printer.CheckStderr());
}

}  // namespace
}  // namespace tagwright::test
