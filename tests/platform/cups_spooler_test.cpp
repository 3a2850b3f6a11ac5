// The spooler guard on the Linux layer against a private CUPS scheduler:
// the queues on the port's device move to the null device, stopped, and come
// back; the others are never touched; a scheduler that does not answer costs
// one bounded wait.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "app/core/spooler_port_guard.h"
#include "doubles/fake_platform.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/spooler_linux.h"
#include "private_cupsd.h"
#include "support/temp_folder.h"

namespace tagwright {
namespace {

using linux_platform::CupsSpooler;

// These tests drive the spooler code against a real scheduler started for each test, with a
// pseudo-terminal as the printer's serial line. The fixture maps COM1: to that terminal and adds a
// by-id link to it, so a queue can name one device by two paths. SpoolerPortGuard works through
// CupsSpooler and keeps a journal in the state folder; the tests then ask the scheduler itself for
// each queue's URI and state. Restore relies on an earlier Guard, while recovery starts from a
// journal file alone. The tests at the end stand outside the fixture and need no cupsd.
class CupsSpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    if (!cupsd_.Start(&whyNot)) GTEST_SKIP() << "no private cupsd: " << whyNot;
    cupsd_.UseInThisProcess();
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    pty_ = ::ttyname(slave_);
    names_.SetOverride("COM1:", pty_);
    std::filesystem::create_directories(devices_.Path() + "/serial/by-id");
    std::filesystem::create_symlink(pty_, devices_.Path() + "/serial/by-id/adapter");
  }
  void TearDown() override {
    // TearDown also runs when SetUp skipped or failed before the terminal was opened; the -1 start
    // values mark that case.
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  test::PrivateCupsd cupsd_;
  int master_ = -1, slave_ = -1;
  std::string pty_;
  test::TempFolder devices_{"tagwright-devices"}, state_{"tagwright-state"};
  // Members are built in the order of declaration: the map needs the path of devices_, and
  // deviceNames_ needs the map.
  linux_platform::PortNameMap names_{devices_.Path()};
  linux_platform::LinuxPortDeviceNames deviceNames_{names_};
};

TEST_F(CupsSpoolerTest, GuardMovesTheQueuesOnThePortsDeviceAndRestoreGivesThemBack) {
  struct Queue {
    const char* name;
    std::string uri;
    bool stopped;
    // True when the URI leads to the terminal, directly or through the by-id link; only these
    // queues may change.
    bool onPort;
  };
  // The near misses matter most. "boundary" appends a 0 to the path, as /dev/pts/3 becomes
  // /dev/pts/30, so comparing by prefix would take a stranger's queue; "usb" has the word serial
  // only in its query. In the rows on the port, options after the question mark must not hide the
  // device.
  const std::vector<Queue> queues = {
      {"options", "serial:" + pty_ + "?baud=9600+bits=8", false, true},
      {"byid", "serial:" + devices_.Path() + "/serial/by-id/adapter?baud=115200", false, true},
      {"held", "serial:" + pty_, true, true},
      {"boundary", "serial:" + pty_ + "0?baud=9600", false, false},
      {"parallel", "parallel:/dev/lp0", false, false},
      {"usb", "usb://Maker/Model?serial=42", false, false},
      {"socket", "socket://127.0.0.1:9100", false, false},
      {"parked", "file:/dev/null", false, false},
  };
  for (const Queue& q : queues) ASSERT_TRUE(cupsd_.AddQueue(q.name, q.uri, q.stopped)) << q.name;

  CupsSpooler spooler(SystemClock());
  linux_platform::FileSpoolerJournal journal(state_.Path());
  SpoolerPortGuard guard(spooler, journal, deviceNames_);
  guard.Guard("COM1:");
  for (const Queue& q : queues) {
    EXPECT_EQ(cupsd_.DeviceUri(q.name), q.onPort ? NULL_DEVICE_URI : q.uri) << q.name;
    EXPECT_EQ(cupsd_.Stopped(q.name), q.onPort || q.stopped) << q.name;
  }
  // The journal has to exist as long as queues are moved, since a killed run leaves nothing else
  // to restore them from.
  EXPECT_TRUE(std::filesystem::exists(journal.Path()));

  guard.Restore();
  for (const Queue& q : queues) {
    EXPECT_EQ(cupsd_.DeviceUri(q.name), q.uri) << q.name;
    // "held" was stopped before Guard and must come back stopped; starting every moved queue would
    // release its jobs.
    EXPECT_EQ(cupsd_.Stopped(q.name), q.stopped) << q.name;
  }
  EXPECT_FALSE(std::filesystem::exists(journal.Path()));
}

TEST_F(CupsSpoolerTest, ReadsQueuesAndTellsAMissingOneFromAFailure) {
  ASSERT_TRUE(cupsd_.AddQueue("label", "serial:" + pty_ + "?baud=9600", true));
  CupsSpooler spooler(SystemClock());
  auto session = spooler.Open();
  ASSERT_NE(session, nullptr);
  std::vector<SpoolerQueue> list;
  ASSERT_EQ(session->ListQueues(list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "label");
  EXPECT_EQ(list[0].deviceUri, "serial:" + pty_ + "?baud=9600");
  EXPECT_TRUE(list[0].stopped);
  SpoolerQueue queue;
  EXPECT_EQ(session->ReadQueue("label", queue), QueueRead::Read);
  EXPECT_EQ(queue.deviceUri, list[0].deviceUri);
  // A name that could mean something else in a URI is only ever a name.
  EXPECT_EQ(session->ReadQueue("no such/../label?x", queue), QueueRead::NoSuchQueue);
  // The journal in the recovery test carries this same value as its first field.
  EXPECT_EQ(spooler.Identity(), cupsd_.Socket());
}

TEST_F(CupsSpoolerTest, TheBoundCoversTheWholeSessionAndASpentOneTouchesNothing) {
  ASSERT_TRUE(cupsd_.AddQueue("label", "serial:" + pty_));
  // The bound is measured on the clock passed in, so the test can spend it without waiting.
  test::FakeClock clock;
  CupsSpooler spooler(clock, 2000);
  auto session = spooler.Open();
  ASSERT_NE(session, nullptr);
  std::vector<SpoolerQueue> list;
  // Each request may cost libcups' own first wait on top of its time-out;
  // a request that could not end within the bound is not made. (The first
  // one keeps a real time-out long enough for a busy machine's cupsd.)
  clock.Advance(500);
  EXPECT_EQ(session->ListQueues(list), 1);
  // Together with the first 500 ms, 2000 - LIBCUPS_FIRST_WAIT_MS are now gone. What remains equals
  // libcups' first wait alone, with nothing left for a request's own time-out.
  clock.Advance(2000 - 500 - CupsSpooler::LIBCUPS_FIRST_WAIT_MS);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(session->SetDeviceUri("label", NULL_DEVICE_URI), 0);
  EXPECT_EQ(session->StopQueue("label"), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("out of time"), std::string::npos);
  // Read through cupsd_, not the spent session, to show that the scheduler really received no
  // change.
  EXPECT_EQ(cupsd_.DeviceUri("label"), "serial:" + pty_);
  EXPECT_FALSE(cupsd_.Stopped("label"));
}

TEST_F(CupsSpoolerTest, StartUpRecoveryGivesBackWhatAKilledRunLeftAndKeepsWhatSomebodyChanged) {
  // Stopped and on the null device, as Guard leaves a queue; recovery has to undo both.
  ASSERT_TRUE(cupsd_.AddQueue("parked", NULL_DEVICE_URI, true));
  // The journal below names the terminal for this queue, but it no longer points to the null
  // device, so its present URI wins over the recorded one.
  ASSERT_TRUE(cupsd_.AddQueue("changed", "serial:/dev/ttyS3"));
  // The journal of a run that is gone (no lock held).
  const std::string text = linux_platform::FileSpoolerJournal::Format(
      {cupsd_.Socket(), {{"parked", "serial:" + pty_ + "?baud=9600", true}, {"changed", "serial:" + pty_, false}}});
  const std::string stale = state_.Path() + "/spooler-guard-999999.json";
  {
    FILE* f = std::fopen(stale.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  CupsSpooler spooler(SystemClock());
  linux_platform::FileSpoolerJournal journal(state_.Path());
  RecoverSpoolerJournals(spooler, journal, deviceNames_);
  EXPECT_EQ(cupsd_.DeviceUri("parked"), "serial:" + pty_ + "?baud=9600");
  EXPECT_FALSE(cupsd_.Stopped("parked"));
  EXPECT_EQ(cupsd_.DeviceUri("changed"), "serial:/dev/ttyS3");
  // The journal goes even though "changed" was not put back; leaving that queue alone settles its
  // entry.
  EXPECT_FALSE(std::filesystem::exists(stale));
}

// A scheduler that takes the connection and never answers.
class SilentScheduler {
 public:
  // Nobody calls accept: the kernel completes connections from the listen backlog, so a client
  // connects and sends, then waits for a reply that never comes.
  explicit SilentScheduler(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The structure starts zeroed and the last byte is left out of the copy, so the path stays
    // terminated.
    std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) {
      ::close(fd_);
      // Keeps the destructor from closing the same number again, when it might belong to another
      // file.
      fd_ = -1;
    }
  }
  // Closing a Unix socket leaves its name in the file system, so the name is removed separately.
  ~SilentScheduler() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool Ok() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST(CupsSpoolerUnreachable, ASilentOrMissingSchedulerEndsTheRunWithinTheBoundAndChangesNothing) {
  test::TempFolder folder;
  // Declared after folder and so destroyed first, while the folder holding the socket still
  // exists.
  SilentScheduler silent(folder.Path() + "/silent.sock");
  ASSERT_TRUE(silent.Ok());
  linux_platform::PortNameMap names(folder.Path());
  names.SetOverride("COM1:", folder.Path() + "/ttyUSB0");
  linux_platform::LinuxPortDeviceNames deviceNames(names);
  const struct {
    std::string server;
    const char* said;
  } cases[] = {{folder.Path() + "/silent.sock", "cannot list the queues: the scheduler did not answer within 2000 ms"},
               {folder.Path() + "/nothing.sock", "cannot reach"}};
  for (const auto& [server, reason] : cases) {
    SCOPED_TRACE(server);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    // libcups keeps the server name per thread, so this call reaches only the current one; the
    // environment variable covers threads that have yet to set theirs up.
    cupsSetServer(server.c_str());
    // The run ends by the time-out of its one connection; a wait without
    // bound would hold the test until ctest ends it.
    CupsSpooler spooler(SystemClock());
    linux_platform::FileSpoolerJournal journal(folder.Path() + "/state");
    SpoolerPortGuard guard(spooler, journal, deviceNames);
    ::testing::internal::CaptureStderr();
    guard.Guard("COM1:");
    // Restore after a Guard that moved nothing must be harmless too.
    guard.Restore();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("tagwright: print spooler: ") + reason), std::string::npos) << said;
    EXPECT_EQ(said.find("Success"), std::string::npos) << said;  // no left-over system error
    EXPECT_TRUE(guard.Records().empty());
    // Not even the folder appears: with no queue moved there is nothing to journal.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/state"));
  }
}

TEST(CupsSpoolerUnreachable, OnlyASchedulerOnThisMachineIsLocal) {
  const std::pair<const char*, bool> table[] = {
      {"/run/cups/cups.sock", true},
      {"localhost", true},
      {"LOCALHOST", true},
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"::1", true},
      {"[::1]", true},
      {"printserver.example", false},
      {"192.0.2.1", false},
      {"::ffff:192.0.2.1", false},
      {"", false},
      {"localhost.example", false},
  };
  for (const auto& [server, local] : table) EXPECT_EQ(linux_platform::IsLocalSpoolerServer(server), local) << server;
}

}  // namespace
}  // namespace tagwright
