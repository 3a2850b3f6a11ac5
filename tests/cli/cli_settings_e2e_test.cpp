// End to end: settings backup and restore through tagwright-cli against the
// virtual printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "support/temp_folder.h"
#include "virtual_printer_harness.h"

namespace tagwright {
namespace {

using nlohmann::json;
using test::CliResult;
using test::CliRun;
using test::VirtualPrinter;
using test::VirtualPrinterOptions;

class CliSettings : public ::testing::Test {
 protected:
  // The printer gets a pseudo-terminal as well as its network port, so the same object serves both
  // Ethernet() and Serial(). An empty state leaves the printer at its own defaults, which the
  // tests below know as a paper width of 832. A failed start is recorded as a test failure but
  // does not end the test, and the object is still returned.
  std::unique_ptr<VirtualPrinter> Printer(json state = json::object(), std::vector<std::string> args = {}) {
    VirtualPrinterOptions options;
    options.pty = true;
    options.state = std::move(state);
    options.args = std::move(args);
    auto vp = std::make_unique<VirtualPrinter>(options);
    std::string error;
    EXPECT_TRUE(vp->Start(&error)) << error;
    return vp;
  }
  static std::vector<std::string> Ethernet(const VirtualPrinter& vp) {
    return {"--ethernet", "127.0.0.1:" + std::to_string(vp.Port())};
  }
  static std::vector<std::string> Serial(const VirtualPrinter& vp) { return {"--serial", vp.PtyPath()}; }
  static CliResult Run(std::vector<std::string> connection, const std::vector<std::string>& args) {
    connection.insert(connection.end(), args.begin(), args.end());
    CliRun run;
    run.args = connection;
    return RunCli(run);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // The last argument turns the parser's exceptions off, so a missing or broken file gives a
  // discarded value instead of a throw from inside this helper.
  static json Load(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
  }
  // The stream is a temporary that is destroyed at the end of the statement, which flushes and
  // closes the file before the program under test opens it.
  void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  // The settings a backup holds, without what changes by itself.
  static json Settings(json backup) {
    // Only the "settings" member is compared. The time and the connection stand beside it in the
    // backup and differ from run to run, the latter because each printer has its own port. The
    // backup came in by value, so the erase below leaves the caller's copy whole.
    json s = backup["settings"];
    s["Printer Info"].erase("TPH Temperature");
    return s;
  }

 private:
  // It must stay declared before folder_, which is initialised from it; members are initialised in
  // the order of their declaration.
  test::TempFolder temp_{"tagwright-cli-settings"};
  std::filesystem::path folder_ = temp_.Path();
};

// Another state: other numbers, signed offsets, code page and serial line.
// (The strobe and the gap detection share a byte that the window reads
// whole: a byte with both changed shows neither, so they stay as they are.)
json ChangedState() {
  // The dry-run test looks for these numbers in the program's output: the width gives "640 -> 832"
  // and the offset "-12 -> 0". Change them together with those expectations.
  return {{"banks", {2, 49, 0, 0}},
          {"paper",
           {{"width", 640}, {"length", 800}, {"gapLength", 16}, {"density", 14}, {"offset", -12}, {"tearOff", 7}}}};
}

// Over Ethernet: on a serial line each Get waits out the line's read
// time-out for a reply shorter than its buffer (3 s), as in the window.
TEST_F(CliSettings, BackupChangeRestoreBackupGivesTheFirstFile) {
  // The round trip has four runs of the program: back up the defaults, back up a changed printer,
  // restore the first file on it, and back it up again. The first and the last backup have to hold
  // the same settings.
  auto vp = Printer();
  auto connection = Ethernet(*vp);
  CliResult r = Run(connection, {"settings", "backup", Path("first.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  const json first = Load(Path("first.json"));
  EXPECT_EQ(first["format"], "tagwright-settings");
  EXPECT_EQ(first["format_version"], 1);
  EXPECT_EQ(first["model"], "VL-4200");
  EXPECT_EQ(first["firmware"], "1.42");
  EXPECT_EQ(first["connection"], connection[0] + " " + connection[1]);
  EXPECT_EQ(first["settings"]["Print&Page"]["Paper Width"], 832);
  // Only the length is checked, since the value changes with each run. Twenty characters fit a UTC
  // time to the second: 10 for the date, "T", 8 for the time and "Z".
  EXPECT_EQ(first["time"].get<std::string>().size(), 20u);

  // The printer's state changes under the program's feet.
  vp->Stop();
  // This is a new process with its own port, so the connection words have to be built again before
  // the next run.
  vp = Printer(ChangedState());
  connection = Ethernet(*vp);
  r = Run(connection, {"settings", "backup", Path("changed.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  // This guards the last comparison: if both printers held the same settings, a restore that wrote
  // nothing would pass too.
  EXPECT_NE(Settings(Load(Path("changed.json"))), Settings(first));

  r = Run(connection, {"settings", "restore", Path("first.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  r = Run(connection, {"settings", "backup", Path("again.json")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Settings(Load(Path("again.json"))), Settings(first));
}

// The printer's own snapshot, taken before and after the run, proves that nothing was written; the
// program's output alone could not show that.
TEST_F(CliSettings, DryRunPrintsTheChangesAndWritesNothing) {
  auto source = Printer();
  ASSERT_EQ(Run(Ethernet(*source), {"settings", "backup", Path("b.json")}).status, 0);
  json state = ChangedState();
  // With this hardware version and serial number the ID is expected among the changes. The next
  // test gives the printer another version and serial number and expects all of Hardware Info to
  // be left alone.
  state["identity"] = {{"hardwareVersion", "A1"}, {"serialNumber", "VL0000000001"}, {"printerId", "OTHER"}};
  auto vp = Printer(state);
  json before = vp->Snapshot();
  const CliResult r = Run(Ethernet(*vp), {"settings", "restore", "--dry-run", Path("b.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Print&Page / Paper Width: 640 -> 832\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Print&Page / Print Offset: -12 -> 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Hardware Info / ID: \"OTHER\" -> \"PRN0001\"\n"), std::string::npos) << r.out;
  // A field that is equal on both sides gets no line, so a length of 800 in the file and in the
  // printer must not be listed.
  EXPECT_EQ(r.out.find("Paper Length: 800 -> 800"), std::string::npos);
  EXPECT_EQ(r.out.find("Printer Info"), std::string::npos) << "read-only values are never written";
  json after = vp->Snapshot();
  // The status part is taken out of both snapshots, so it may differ between them; the rest has to
  // match exactly.
  before.erase("status");
  after.erase("status");
  EXPECT_EQ(after, before);
}

TEST_F(CliSettings, TheIdentityOfAnotherPrinterStaysWithIt) {
  auto source = Printer();
  ASSERT_EQ(Run(Ethernet(*source), {"settings", "backup", Path("b.json")}).status, 0);
  json state = ChangedState();
  state["identity"] = {{"hardwareVersion", "B2"}, {"serialNumber", "VL0000000999"}, {"printerId", "OTHER"}};
  auto vp = Printer(state);
  const CliResult r = Run(Ethernet(*vp), {"settings", "restore", Path("b.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the Hardware Info fields are left as this printer has them"), std::string::npos) << r.err;
  // Stop() returns the printer's final state, so the checks look at what the printer holds and not
  // at what the program reports.
  const json dump = vp->Stop();
  EXPECT_EQ(dump["identity"]["serialNumber"], "VL0000000999");
  EXPECT_EQ(dump["identity"]["printerId"], "OTHER");
  EXPECT_EQ(dump["identity"]["hardwareVersion"], "B2");
  // The width shows that the restore did go on with the other settings: it was 640 and is now the
  // file's 832. Without this check, a restore that skipped everything would pass.
  EXPECT_EQ(dump["paper"]["width"], 832);
}

// The backup comes from a printer without faults, so the file holds the full 832. Only the second
// printer shortens its replies, which makes the comparison after the write fail. The status is 1,
// for a restore that was tried and failed, where a refused file gives 2.
TEST_F(CliSettings, AValueThatDoesNotReadBackEqualFailsAndIsNamed) {
  auto source = Printer();
  ASSERT_EQ(Run(Ethernet(*source), {"settings", "backup", Path("b.json")}).status, 0);
  // The printer cuts every paper-width reply short: "83" of "832".
  auto vp = Printer(json::object(), {"--fault", "short@^PI5,0:bytes=2"});
  const CliResult r = Run(Ethernet(*vp), {"settings", "restore", Path("b.json")});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Print&Page / Paper Width: wrote 832, read back 83"), std::string::npos) << r.err;
}

// Both runs write a file in which the unread value is null. What --partial changes is the exit
// status, from 1 to 0.
TEST_F(CliSettings, BackupWithAValueNotReadIsAFailureUnlessPartial) {
  auto vp = Printer(json::object(), {"--fault", "close@^PI5,0"});
  CliResult r = Run(Ethernet(*vp), {"settings", "backup", Path("b.json")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Print&Page / Paper Width"), std::string::npos) << r.err;
  EXPECT_TRUE(Load(Path("b.json"))["settings"]["Print&Page"]["Paper Width"].is_null());
  r = Run(Ethernet(*vp), {"settings", "backup", "--partial", Path("c.json")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Load(Path("c.json"))["settings"]["Print&Page"]["Paper Width"].is_null());
}

// One row of the table: the name becomes part of the test's name, the text is the whole backup
// file, and says is a piece of the message expected on standard error.
struct RefusedBackup {
  std::string name;
  std::string text;
  std::string says;
};

class CliRefusedBackup : public CliSettings, public ::testing::WithParamInterface<RefusedBackup> {};

// These files are wrong in themselves, so they can be refused before the printer is asked
// anything. The empty list of "open" events checks that order: the program must not even connect.
TEST_P(CliRefusedBackup, IsRefusedWithStatusTwoAndNothingIsSent) {
  auto vp = Printer();
  Write("b.json", GetParam().text);
  const CliResult r = Run(Ethernet(*vp), {"settings", "restore", Path("b.json")});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  EXPECT_TRUE(vp->ReadLog().Events("open").empty()) << "the printer was connected to";
}

// It ends after a comma with the object still open, so each row adds its own "settings" and the
// closing brace. Rows built on it pass the header checks and are refused for what follows the
// header.
const std::string GOOD_HEAD = R"({"format": "tagwright-settings", "format_version": 1, "model": "VL-4200", )";
// The rows go from files that do not parse, through wrong headers, to single bad fields. Foreign
// and NewerVersion spell out their own header because the header is what they get wrong. In
// ControlInText the raw string keeps \r as a JSON escape, so the file parses and the ID then holds
// a real carriage return. Row names must be unique and made of letters, digits or underscores, as
// they end up in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, CliRefusedBackup,
    ::testing::Values(
        RefusedBackup{"NotJson", "paper width = 832", "not a whole JSON document"},
        RefusedBackup{"Truncated", GOOD_HEAD + R"("settings": {"Print&Page": {"Paper Wid)", "not a whole JSON"},
        RefusedBackup{"Empty", "", "not a whole JSON"},
        RefusedBackup{"Foreign", R"({"format": "other-tool", "format_version": 1, "settings": {}})", "\"format\""},
        RefusedBackup{"NewerVersion", R"({"format": "tagwright-settings", "format_version": 2, "settings": {}})",
                      "\"format_version\" is not 1"},
        RefusedBackup{"UnknownField", GOOD_HEAD + R"("settings": {"Print&Page": {"Colour": 3}}})", "Colour"},
        RefusedBackup{"NotInTheList", GOOD_HEAD + R"("settings": {"Print&Page": {"Print Speed": "warp"}}})",
                      "Print Speed\" wants one of the window's items"},
        RefusedBackup{"OutOfRange", GOOD_HEAD + R"("settings": {"Print&Page": {"Paper Width": 99999}}})",
                      "Paper Width"},
        RefusedBackup{"TextForNumber", GOOD_HEAD + R"("settings": {"Print&Page": {"Paper Width": "wide"}}})",
                      "wants a whole number"},
        RefusedBackup{"ControlInText", GOOD_HEAD + R"("settings": {"Hardware Info": {"ID": "A\r^MBX0"}}})",
                      "Hardware Info / ID"}),
    [](const auto& info) { return info.param.name; });

// Here the refusal depends on the printer's model, so unlike the table above the program has to
// talk to the printer first. The status is still 2, and the width of 640 shows that nothing was
// written. The same file with --force then brings it to 832.
TEST_F(CliSettings, ABackupOfAnotherModelIsRefusedUnlessForced) {
  auto source = Printer({{"model", {{"name", "VL-6200"}}}});
  ASSERT_EQ(Run(Ethernet(*source), {"settings", "backup", Path("b.json")}).status, 0);
  auto vp = Printer(ChangedState());
  CliResult r = Run(Ethernet(*vp), {"settings", "restore", Path("b.json")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("backup of the model \"VL-6200\", the printer is \"VL-4200\""), std::string::npos) << r.err;
  EXPECT_EQ(vp->Snapshot()["paper"]["width"], 640);
  r = Run(Ethernet(*vp), {"settings", "restore", "--force", Path("b.json")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vp->Snapshot()["paper"]["width"], 832);
}

}  // namespace
}  // namespace tagwright
