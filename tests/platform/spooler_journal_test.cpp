// The spooler guard's journal files: private, held by their run, and read
// back without trusting what lies in the folder; the quit signals' pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/spooler_linux.h"
#include "support/temp_folder.h"

namespace tagwright {
namespace {

using linux_platform::FileSpoolerJournal;
namespace fs = std::filesystem;

// Gives each test a journal folder of its own and plays the other runs in it: Write leaves a
// journal behind, Hold makes its run look alive, and Locked asks whether anyone holds a file. A
// run counts as live purely through the flock on its journal, so one process can play several
// runs.
class JournalFolder : public ::testing::Test {
 protected:
  // Only the path is set here; the folder itself appears with the first Write or Save, which lets
  // a test check the mode Save creates it with.
  JournalFolder() { folder_ = root_.Path("state/tagwright"); }
  ~JournalFolder() override {
    // Closing the descriptor drops its lock, so a held journal stays live until the test ends.
    for (int fd : held_) ::close(fd);
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories(folder_);
    std::ofstream(folder_ + "/" + name) << text;
  }
  // Holds a journal the way a live run does.
  void Hold(const std::string& name) {
    // A flock belongs to this one opening of the file, not to the process, so it also shuts out
    // the journal object under test, which opens the file separately.
    int fd = ::open((folder_ + "/" + name).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    held_.push_back(fd);
  }
  // Probes by trying to take the lock without waiting. If the lock was free, the probe itself
  // holds it until the close below, so nothing stays locked afterwards. A file that cannot be
  // opened counts as not locked.
  bool Locked(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
  }

  test::TempFolder root_{"tagwright-journal"};
  std::string folder_;
  std::vector<int> held_;
  // The second entry's quotes, backslash and non-ASCII letter must survive being written as JSON
  // and parsed again; the two flags differ so that a fixed value would show.
  const JournalRecord record_{
      "/run/cups/cups.sock",
      {{"label", "serial:/dev/ttyUSB0?baud=9600", true}, {"odd \"name\" \\ é", "parallel:/dev/lp0", false}}};
};

TEST_F(JournalFolder, ARunsJournalIsPrivateHeldWhileItLivesAndRemovedByDiscard) {
  FileSpoolerJournal journal(folder_);
  ASSERT_EQ(journal.Save(record_), 1);
  struct stat st {};
  ASSERT_EQ(::stat(journal.Path().c_str(), &st), 0);
  // The journal is for its owner alone: read and write on the file, and full access for the owner
  // only on the folder.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::path(journal.Path()).filename(), "spooler-guard-" + std::to_string(::getpid()) + ".json");
  EXPECT_TRUE(Locked(journal.Path()));

  std::ifstream in(journal.Path());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  JournalRecord back;
  ASSERT_TRUE(FileSpoolerJournal::ParseJournal(text, back));
  EXPECT_EQ(back.spooler, record_.spooler);
  EXPECT_EQ(back.entries, record_.entries);

  // A rewrite takes the name over already locked.
  JournalRecord shorter = record_;
  shorter.entries.pop_back();
  ASSERT_EQ(journal.Save(shorter), 1);
  // The lock goes with the file and not with its name, so a file that replaces the first one must
  // bring a lock of its own, or other runs would take this one for gone.
  EXPECT_TRUE(Locked(journal.Path()));
  EXPECT_FALSE(fs::exists(journal.Path() + ".tmp"));

  journal.Discard();
  EXPECT_FALSE(fs::exists(journal.Path()));
}

TEST_F(JournalFolder, OtherRunsJournalsAreTakenOnlyWhenWellFormedAndTheirRunIsGone) {
  const std::string good = FileSpoolerJournal::Format(record_);
  Write("spooler-guard-100.json", good);  // a run that is gone
  Write("spooler-guard-200.json", good);  // a live run
  Hold("spooler-guard-200.json");
  // None of these may be listed: empty text, no JSON, wrong types, missing fields, brackets nested
  // 100000 deep, which could exhaust the stack of a recursive parser, a text of over 300000
  // characters, a list at the top, and a good journal cut in half.
  const std::pair<const char*, std::string> corrupt[] = {
      {"spooler-guard-301.json", ""},
      {"spooler-guard-302.json", "not json at all"},
      {"spooler-guard-303.json", "{\"spooler\": 5, \"entries\": []}"},
      {"spooler-guard-304.json", "{\"spooler\": \"s\", \"entries\": [{\"queue\": \"q\"}]}"},
      {"spooler-guard-305.json",
       "{\"spooler\": \"s\", \"entries\": [{\"queue\": \"q\", \"deviceUri\": \"u\", "
       "\"stoppedByGuard\": \"yes\"}]}"},
      {"spooler-guard-306.json", std::string(100000, '[') + std::string(100000, ']')},
      {"spooler-guard-307.json", "{\"spooler\": \"" + std::string(300000, 'x') + "\", \"entries\": []}"},
      {"spooler-guard-308.json", "[1, 2, 3]"},
      {"spooler-guard-309.json", good.substr(0, good.size() / 2)},
  };
  for (const auto& [name, text] : corrupt) Write(name, text);
  // The content of these three is good, so the name alone must keep them out: another prefix,
  // letters in place of the number, and a leftover temporary file.
  Write("other-file.json", good);
  Write("spooler-guard-abc.json", good);
  Write("spooler-guard-400.json.tmp", good);
  // Neither a pipe nor a link nor a folder under a journal's name holds up the start.
  ASSERT_EQ(::mkfifo((folder_ + "/spooler-guard-500.json").c_str(), 0600), 0);
  // The link leads to a good journal, so following it would list run 100 twice and break the count
  // of two below.
  fs::create_symlink(folder_ + "/spooler-guard-100.json", folder_ + "/spooler-guard-501.json");
  fs::create_directory(folder_ + "/spooler-guard-502.json");

  FileSpoolerJournal journal(folder_);
  std::vector<OtherJournal> others;
  ::testing::internal::CaptureStderr();
  journal.ReadOthers(others);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0].id, "spooler-guard-100.json");
  // Nobody held this journal, so ReadOthers could take its lock; 200 is locked by Hold and is
  // reported as live instead.
  EXPECT_FALSE(others[0].live);
  EXPECT_EQ(others[0].record.entries, record_.entries);
  EXPECT_EQ(others[1].id, "spooler-guard-200.json");
  EXPECT_TRUE(others[1].live);

  // Reserved for this run until finished; then removed only when settled.
  EXPECT_TRUE(Locked(folder_ + "/spooler-guard-100.json"));
  // Not settled: the lock is given up but the file stays for a later attempt. The second
  // ReadOthers has to reserve it again, because FinishOther removes only what is reserved.
  journal.FinishOther("spooler-guard-100.json", false);
  EXPECT_FALSE(Locked(folder_ + "/spooler-guard-100.json"));
  journal.ReadOthers(others);
  journal.FinishOther("spooler-guard-100.json", true);
  EXPECT_FALSE(fs::exists(folder_ + "/spooler-guard-100.json"));
  journal.FinishOther("spooler-guard-200.json", true);  // not reserved: a live run's journal stays
  EXPECT_TRUE(fs::exists(folder_ + "/spooler-guard-200.json"));
}

TEST_F(JournalFolder, AnUnreadableEntrySkipsOnlyItself) {
  const std::string good = "{\"queue\": \"label\", \"deviceUri\": \"serial:/dev/ttyUSB0\", \"stoppedByGuard\": true}";
  // The readable entry sits between bad ones, so reading has to go on past a failure. The three
  // skipped are the bare 5, the object without its other fields, and the one whose deviceUri is a
  // number.
  Write("spooler-guard-100.json", "{\"spooler\": \"s\", \"entries\": [5, {\"queue\": \"q\"}, " + good +
                                      ", {\"queue\": \"r\", \"deviceUri\": 7, \"stoppedByGuard\": false}]}");
  FileSpoolerJournal journal(folder_);
  std::vector<OtherJournal> others;
  ::testing::internal::CaptureStderr();
  journal.ReadOthers(others);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].record.entries, (std::vector<JournalEntry>{{"label", "serial:/dev/ttyUSB0", true}}));
  EXPECT_NE(said.find("skipping 3 unreadable entries"), std::string::npos) << said;
}

// Process numbers are used again, so an earlier run that ended without Discard may have left a
// journal under the very name this run needs. Its entries must survive Save, which moves the old
// file to the same name with -1 added, where ReadOthers finds it like that of any other run that
// is gone.
TEST_F(JournalFolder, AJournalLeftUnderThisRunsNumberIsSetAsideNotOverwritten) {
  const std::string mine = "spooler-guard-" + std::to_string(::getpid()) + ".json";
  Write(mine, FileSpoolerJournal::Format(record_));
  FileSpoolerJournal journal(folder_);
  ASSERT_EQ(journal.Save({"/run/cups/cups.sock", {{"new", "serial:/dev/ttyS0", true}}}), 1);
  std::vector<OtherJournal> others;
  journal.ReadOthers(others);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].id, "spooler-guard-" + std::to_string(::getpid()) + "-1.json");
  EXPECT_FALSE(others[0].live);
  EXPECT_EQ(others[0].record.entries, record_.entries);
  journal.Discard();
}

TEST_F(JournalFolder, TheFolderFollowsXdgStateHomeElseHome) {
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied because setenv may make the pointers from getenv invalid; from here on
  // those are only tested for null.
  const std::string keepState = savedState ? savedState : "", keepHome = savedHome ? savedHome : "";
  ::setenv("XDG_STATE_HOME", "/x/state", 1);
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(FileSpoolerJournal::DefaultFolder(), "/x/state/tagwright");
  ::setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
  EXPECT_EQ(FileSpoolerJournal::DefaultFolder(), "/home/someone/.local/state/tagwright");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(FileSpoolerJournal::DefaultFolder(), "/home/someone/.local/state/tagwright");
  if (savedState) ::setenv("XDG_STATE_HOME", keepState.c_str(), 1);
  if (savedHome) ::setenv("HOME", keepHome.c_str(), 1);
}

// By default each of these signals would end the test program, so reaching the last line already
// shows that they are caught.
TEST(QuitSignals, EachSignalReachesThePipeInsteadOfEndingTheProcess) {
  const int fd = linux_platform::InstallQuitSignals();
  ASSERT_GE(fd, 0);
  // An empty pipe gives 0 at once instead of waiting for a signal.
  EXPECT_EQ(linux_platform::TakeQuitSignal(fd), 0);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ASSERT_EQ(::raise(signal), 0);
    // raise returns only after the handler has run, so the signal is already in the pipe. Each is
    // taken once, which leaves the pipe empty again at the end.
    EXPECT_EQ(linux_platform::TakeQuitSignal(fd), signal);
  }
  EXPECT_EQ(linux_platform::TakeQuitSignal(fd), 0);
}

}  // namespace
}  // namespace tagwright
