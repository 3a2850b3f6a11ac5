// End to end: tagwright-cli --printers against several virtual printers on
// loopback, some of them faulty.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "private_cupsd.h"
#include "support/temp_folder.h"
#include "virtual_printer_harness.h"

namespace tagwright {
namespace {

using nlohmann::json;
using test::CliResult;
using test::CliRun;
using test::VirtualPrinter;
using test::VirtualPrinterOptions;

// Keeps its printers running until the test ends, in the order they were added, so printers_[0]
// belongs to the first Add. The line that Add returns goes into the printers file and is also the
// key under which Records files the result.
class CliFleet : public ::testing::Test {
 protected:
  // A printer with these faults; its line in the printers file.
  std::string Add(std::vector<std::string> args = {}, json state = json::object()) {
    VirtualPrinterOptions options;
    options.args = std::move(args);
    options.state = std::move(state);
    printers_.push_back(std::make_unique<VirtualPrinter>(options));
    // An ASSERT needs a function that returns void, so a failed start is only recorded here and
    // the line is returned all the same.
    std::string error;
    EXPECT_TRUE(printers_.back()->Start(&error)) << error;
    return "--ethernet 127.0.0.1:" + std::to_string(printers_.back()->Port());
  }
  std::string File(const std::string& text) {
    // The name is fixed, so each call replaces the printers file of the call before; a test must
    // finish a run before it writes the next one.
    const std::string path = (folder_ / "printers.txt").string();
    std::ofstream(path) << text;
    return path;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // The records, by printer line; the order they came in.
  static std::map<std::string, json> Records(const std::string& out, std::vector<std::string>* order = nullptr) {
    std::map<std::string, json> records;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      // Parsing without exceptions gives a discarded value for bad text, which lets the failure
      // message quote the line.
      json r = json::parse(line, nullptr, false);
      EXPECT_FALSE(r.is_discarded()) << "not a JSON line: " << line;
      if (r.contains("summary")) continue;
      if (order) order->push_back(r["printer"]);
      // Two records for the same line would leave one entry here, while order holds both; a test
      // that must notice duplicates counts order.
      records[r["printer"]] = r;
    }
    return records;
  }
  std::vector<std::unique_ptr<VirtualPrinter>> printers_;

 private:
  // Must stay ahead of folder_, which is initialised from it: members are built in the order they
  // are declared.
  test::TempFolder temp_{"tagwright-cli-fleet"};
  std::filesystem::path folder_ = temp_.Path();
};

TEST_F(CliFleet, EveryPrinterGetsItsRecordAndOneFailureStopsNoOther) {
  const std::string good = Add(), slow = Add({"--fault", "delay:ms=150"}), refusing = Add({"--refuse-connections"}),
                    resetting = Add({"--reset-connections", "1000"});
  // Exercises the file format as well: a comment line, a blank line, leading spaces and a comment
  // after the connection. The record must name the slow printer by its bare line.
  const std::string file = File("# the test's printers\n\n" + good + "\n  " + slow + "   # the slow one\n" + refusing +
                                "\n" + resetting + "\n");
  CliRun run;
  // Two jobs for four printers, so some must wait for a free place and still get their record.
  run.args = {"--printers", file, "--jobs", "2", "--summary", "status"};
  const CliResult r = RunCli(run);
  EXPECT_EQ(r.status, 1) << r.err;
  const auto records = Records(r.out);
  ASSERT_EQ(records.size(), 4u) << r.out;
  EXPECT_TRUE(records.at(good)["ok"]);
  EXPECT_EQ(records.at(good)["exit"], 0);
  EXPECT_TRUE(records.at(good)["ms"].is_number_integer());
  EXPECT_EQ(records.at(good)["result"]["pages"]["^cu Command"]["raised"], json::array({"Status OK"}));
  EXPECT_FALSE(records.at(good).contains("error"));
  EXPECT_TRUE(records.at(slow)["ok"]) << records.at(slow).dump();
  EXPECT_EQ(records.at(slow)["printer"], slow) << "the line as written, without its comment";
  EXPECT_FALSE(records.at(refusing)["ok"]);
  EXPECT_EQ(records.at(refusing)["exit"], 1);
  EXPECT_NE(records.at(refusing)["error"].get<std::string>().find("Cannot open port!"), std::string::npos);
  EXPECT_FALSE(records.at(resetting)["ok"]);
  // The search starts before the final newline and so finds the one that ends the line before. In
  // "a\nb\n" it starts at 2, finds 1, and the text from 2 on is the last line.
  const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
  // The good and the slow printer count as ok, the refusing and the resetting one as failed. The
  // summary must be the last line, after every record.
  EXPECT_EQ(json::parse(last), (json{{"summary", {{"printers", 4}, {"ok", 2}, {"failed", 2}}}}));
}

TEST_F(CliFleet, ASubcommandWithoutJsonGivesItsOutputAndAllOkIsStatusZero) {
  const std::string a = Add(), b = Add();
  CliRun run;
  // With "-" the printers are read from standard input. A query has no JSON form of its own, so
  // its plain text is wrapped as the "output" of the result.
  run.args = {"--printers", "-", "query", "^PI5,0\\r\\n"};
  run.input = a + "\n" + b + "\n";
  const CliResult r = RunCli(run);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto records = Records(r.out);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.at(a)["result"], (json{{"output", "832\r\n"}}));
}

TEST_F(CliFleet, ASilentPrinterHoldsUpNoOtherAndEndsAtTheBound) {
  const std::string silent = Add({"--fault", "no-reply"}), a = Add(), b = Add();
  CliRun run;
  // The silent printer is listed first and there is a job for each of the three, so its record can
  // come last only if records are printed as printers finish, not in file order.
  run.args = {"--timeout", "2000", "--printers", File(silent + "\n" + a + "\n" + b + "\n"), "--jobs", "3", "status"};
  const CliResult r = RunCli(run);
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> order;
  const auto records = Records(r.out, &order);
  ASSERT_EQ(order.size(), 3u) << r.out;
  EXPECT_EQ(order.back(), silent) << "the others finished first";
  EXPECT_TRUE(records.at(a)["ok"]);
  EXPECT_TRUE(records.at(b)["ok"]);
  EXPECT_FALSE(records.at(silent)["ok"]);
  // A search backwards from position 0 can match only there, so this tests that the error begins
  // with the text.
  EXPECT_EQ(records.at(silent)["error"].get<std::string>().rfind("timed out after 2000 ms", 0), 0u);
}

TEST_F(CliFleet, AMalformedPrintersFileRunsNothing) {
  const std::string a = Add();
  for (const std::string& text : {a + "\n--ethernet 1.2.3\n", a + "\n--serial\n", a + "\n--ethernet 127.0.0.1 status\n",
                                  std::string("# nothing here\n\n")}) {
    CliRun run;
    run.args = {"--printers", File(text), "status"};
    const CliResult r = RunCli(run);
    EXPECT_EQ(r.status, 2) << text;
    EXPECT_EQ(r.out, "");
    // Tells the texts with a broken second line from the 16 characters of the comment-only one,
    // which has no line to blame.
    if (text.size() > 20) EXPECT_NE(r.err.find("printers.txt:2: "), std::string::npos) << r.err;
  }
  EXPECT_TRUE(printers_[0]->ReadLog().Events("open").empty()) << "nothing ran";
  // The fleet refuses what it cannot give every printer.
  CliRun run;
  // Standard input can be read through only once, so it cannot be sent to each printer of a list.
  run.args = {"--printers", File(a + "\n"), "send", "-"};
  EXPECT_EQ(RunCli(run).status, 2);
  // A single named file would have to take the settings of each printer in turn.
  run.args = {"--printers", File(a + "\n"), "settings", "backup", Path("one.json")};
  EXPECT_EQ(RunCli(run).status, 2);
}

TEST_F(CliFleet, BackupWritesOneFilePerPrinterAndACloneGoesToEvery) {
  // Only the first printer differs from the default width of 832, so a 700 seen on another one
  // must have come from the clone.
  const std::string a = Add({}, {{"paper", {{"width", 700}}}}), b = Add(), c = Add();
  std::filesystem::create_directory(Path("backups"));
  CliRun run;
  run.args = {"--printers", File(a + "\n" + b + "\n"), "settings", "backup", "--output", Path("backups")};
  CliResult r = RunCli(run);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Each backup is named after its connection, with an underscore where the line has a space or
  // colon, which keeps files of printers on the same host apart by port.
  const std::string stemA = "ethernet_127.0.0.1_" + std::to_string(printers_[0]->Port());
  std::ifstream in(Path("backups/" + stemA + ".json"));
  const json backup = json::parse(in, nullptr, false);
  ASSERT_FALSE(backup.is_discarded());
  EXPECT_EQ(backup["settings"]["Print&Page"]["Paper Width"], 700);
  EXPECT_TRUE(
      std::filesystem::exists(Path("backups/ethernet_127.0.0.1_" + std::to_string(printers_[1]->Port()) + ".json")));

  // One printer's backup cloned to the others; first what would change.
  run.args = {"--printers", File(b + "\n" + c + "\n"),         "settings", "restore",
              "--dry-run",  Path("backups/" + stemA + ".json")};
  r = RunCli(run);
  EXPECT_EQ(r.status, 0) << r.err;
  auto records = Records(r.out);
  EXPECT_EQ(records.at(c)["result"]["output"], "Print&Page / Paper Width: 832 -> 700\n");
  // Read from the printer itself, to show that the dry run reported the change without making it.
  EXPECT_EQ(printers_[2]->Snapshot()["paper"]["width"], 832);
  run.args.erase(std::find(run.args.begin(), run.args.end(), "--dry-run"));
  r = RunCli(run);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(printers_[1]->Snapshot()["paper"]["width"], 700);
  EXPECT_EQ(printers_[2]->Snapshot()["paper"]["width"], 700);
}

TEST_F(CliFleet, SigintPrintsTheFinishedRecordsAndMarksTheRestInterrupted) {
  const std::string silent = Add({"--fault", "no-reply"}), a = Add();
  CliRun run;
  run.args = {"--printers", File(silent + "\n" + a + "\n"), "--summary", "status"};
  // Waits for the first successful record, which only the second printer can give, so the signal
  // arrives while the silent one is still pending.
  run.when = "\"ok\":true";
  run.then = [](int pid) { ::kill(pid, SIGINT); };
  const CliResult r = RunCli(run);
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(r.status, 130) << r.err;
  const auto records = Records(r.out);
  ASSERT_EQ(records.size(), 2u) << r.out;
  EXPECT_TRUE(records.at(a)["ok"]);
  EXPECT_FALSE(records.at(silent)["ok"]);
  EXPECT_EQ(records.at(silent)["error"], "interrupted");
  // An interrupted printer is counted as failed, so ok and failed still add up to the number of
  // printers.
  EXPECT_NE(r.out.find("{\"summary\":{\"printers\":2,\"ok\":1,\"failed\":1}}"), std::string::npos) << r.out;
}

TEST_F(CliFleet, SigintGivesBackTheQueuesOfEverySerialLine) {
  test::PrivateCupsd cupsd;
  std::string whyNot;
  // A machine that cannot run its own print server skips the test and gives the reason, instead of
  // failing.
  if (!cupsd.Start(&whyNot)) GTEST_SKIP() << "no private cupsd: " << whyNot;
  std::vector<std::unique_ptr<VirtualPrinter>> lines;
  // The first line answers and the second stays silent, so one queue belongs to a finished printer
  // and the other to a pending one when the signal comes.
  for (const std::vector<std::string>& faults :
       {std::vector<std::string>{}, std::vector<std::string>{"--fault", "no-reply"}}) {
    VirtualPrinterOptions options;
    options.pty = true;
    options.args = faults;
    lines.push_back(std::make_unique<VirtualPrinter>(options));
    ASSERT_TRUE(lines.back()->Start());
  }
  const std::string uriA = "serial:" + lines[0]->PtyPath() + "?baud=115200";
  const std::string uriB = "serial:" + lines[1]->PtyPath() + "?baud=115200";
  ASSERT_TRUE(cupsd.AddQueue("line-a", uriA));
  ASSERT_TRUE(cupsd.AddQueue("line-b", uriB));
  CliRun run;
  // A list of variables that is not empty replaces the whole environment of the program, which
  // here points it at the private print server.
  run.env = test::ProgramEnvironment(cupsd, Path(""));
  run.args = {"--printers", File("--serial " + lines[0]->PtyPath() + "\n--serial " + lines[1]->PtyPath() + "\n"),
              "query",      "--bytes",
              "5",          "^PI5,0\\r\\n"};
  std::string duringA;
  run.when = "\"ok\":true";
  // Runs inside RunCli's loop, so the queue's address is read before the signal goes out, while
  // the program still holds the line.
  run.then = [&](int pid) {
    duringA = cupsd.DeviceUri("line-a");
    ::kill(pid, SIGINT);
  };
  const CliResult r = RunCli(run);
  EXPECT_EQ(r.status, 130) << r.err;
  EXPECT_EQ(duringA, "file:/dev/null") << "the queue was off the line while the fleet ran";
  // The address must come back whole, with its baud rate, and the queue must be taking jobs again,
  // for the finished line as well as the interrupted one.
  EXPECT_EQ(cupsd.DeviceUri("line-a"), uriA);
  EXPECT_EQ(cupsd.DeviceUri("line-b"), uriB);
  EXPECT_FALSE(cupsd.Stopped("line-a"));
  EXPECT_FALSE(cupsd.Stopped("line-b"));
  const auto records = Records(r.out);
  ASSERT_EQ(records.size(), 2u) << r.out;
  EXPECT_EQ(records.at("--serial " + lines[1]->PtyPath())["error"], "interrupted");
}

}  // namespace
}  // namespace tagwright
