// The spooler guard end to end: the main window and the program itself on
// the Linux layer, against a private CUPS scheduler that holds a queue on
// the serial device the program connects to. The queue shows the null
// device while connected and its own device again after Disconnect, Exit,
// SIGTERM, and SIGKILL followed by a new start; other queues are never
// touched.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/core/spooler_port_guard.h"
#include "app/main_window.h"
#include "doubles/fake_platform.h"
#include "doubles/loopback.h"
#include "doubles/recording_services.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/spooler_linux.h"
#include "port/printer_port.h"
#include "private_cupsd.h"
#include "support/temp_folder.h"

namespace tagwright {
namespace {

namespace fs = std::filesystem;

// Runs connects and disconnects over a pty and then asks the scheduler itself what became of the
// queue on that pty. The base fixture starts the scheduler, then opens the pty, then adds the
// queues, since the pty's name is part of the label queue's URI. MainWindowGuard clicks buttons of
// a window in this process, with a guard built in the fixture; ProgramGuard forks the program and
// sends it signals. Both judge the outcome by Parked, Back and NoJournal, so the queue and the
// journal folder are checked together.
struct PrinterOn : linux_platform::ModemStatusSource {
  bool Get(int, bool& cts, bool& dsr) override {
    cts = dsr = on;
    return true;
  }
  bool on = true;
};

// Waits for a condition that another process brings about; false when it
// did not come within a generous limit.
bool Eventually(const std::function<bool()>& condition) {
  // 400 rounds of 50 ms make about 20 seconds, plus the time the condition itself takes.
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One more look after the last sleep, so a change that came during that pause still counts.
  return condition();
}

class SpoolerGuardEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    // The skip returns from this function only; a derived SetUp has to check for it before going
    // on.
    if (!cupsd_.Start(&whyNot)) GTEST_SKIP() << "no private cupsd: " << whyNot;
    cupsd_.UseInThisProcess();
    state_ = stateFolder_.Path();
    char name[256] = {};
    // Both ends stay open for the whole test: closing the master would hang up the line under
    // whoever has the slave open.
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    pty_ = name;
    labelUri_ = "serial:" + pty_ + "?baud=115200";
    ASSERT_TRUE(cupsd_.AddQueue("label", labelUri_));
    ASSERT_TRUE(cupsd_.AddQueue("other", otherUri_));
    ASSERT_TRUE(cupsd_.AddQueue("office", officeUri_));
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when the descriptors are still -1.
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  // Both halves count: a queue on the null device that still ran would take jobs and lose them,
  // while a stopped one keeps them.
  bool Parked() { return cupsd_.DeviceUri("label") == NULL_DEVICE_URI && cupsd_.Stopped("label"); }
  // Not the negation of Parked: a queue with its URI restored but still stopped is neither. The
  // whole URI is compared, the baud option included.
  bool Back() { return cupsd_.DeviceUri("label") == labelUri_ && !cupsd_.Stopped("label"); }
  // "other" is a serial queue too, on another device, so a guard that went by the scheme alone
  // would be caught here.
  void ExpectOthersUntouched() {
    EXPECT_EQ(cupsd_.DeviceUri("other"), otherUri_);
    EXPECT_EQ(cupsd_.DeviceUri("office"), officeUri_);
    EXPECT_FALSE(cupsd_.Stopped("other"));
    EXPECT_FALSE(cupsd_.Stopped("office"));
  }
  std::string JournalFolder() const { return state_ + "/tagwright"; }
  // A folder that was never created counts the same as an empty one.
  bool NoJournal() const { return !fs::exists(JournalFolder()) || fs::is_empty(JournalFolder()); }

  test::PrivateCupsd cupsd_;
  test::TempFolder stateFolder_{"tagwright-state"};
  std::string state_, pty_, labelUri_;
  const std::string otherUri_ = "serial:/dev/ttyS7?baud=9600";
  const std::string officeUri_ = "socket://127.0.0.1:9100";
  int master_ = -1, slave_ = -1;
};

// The main window in this process, with the real guard.
class MainWindowGuard : public SpoolerGuardEndToEnd {
 protected:
  void SetUp() override {
    SpoolerGuardEndToEnd::SetUp();
    // Without this the body would go on with an empty pty_ after a skip or a fatal failure in the
    // base.
    if (IsSkipped() || HasFatalFailure()) return;
    linux_platform::PrepareProcessForSockets();
    linux_.SetModemStatusSource(&modem_);
    linux_.Names().SetOverride("COM1:", pty_);
    // Built here and not as an initializer, because JournalFolder() needs state_, which the base
    // SetUp fills in.
    journal_ = std::make_unique<linux_platform::FileSpoolerJournal>(JournalFolder());
    guard_ = std::make_unique<SpoolerPortGuard>(spooler_, *journal_, deviceNames_);
  }
  // Choice 0 is the serial interface and 3, used below, is Ethernet. The window gets a bare
  // pointer to the guard, so it must be gone before the fixture is; each test keeps it in a local.
  std::unique_ptr<MainWindow> Window(int interfaceChoice = 0, int tcpPort = 9100) {
    MainWindowPreset preset;
    preset.interfaceChoice = interfaceChoice;
    preset.address = "127.0.0.1";
    preset.tcpPort = tcpPort;
    return std::make_unique<MainWindow>(port_, ToolWindowTable{}, guard_.get(), nullptr, preset);
  }

  ui::RecordingServices services_;
  test::RecordingAlerts alerts_;
  PrinterOn modem_;
  linux_platform::LinuxPlatform linux_;
  PrinterPort port_{linux_.Get(), alerts_};
  linux_platform::CupsSpooler spooler_{SystemClock()};
  linux_platform::LinuxPortDeviceNames deviceNames_{linux_.Names()};
  std::unique_ptr<linux_platform::FileSpoolerJournal> journal_;
  // Declared after the spooler, journal and device names it is built from, so it is destroyed
  // before them.
  std::unique_ptr<SpoolerPortGuard> guard_;
};

TEST_F(MainWindowGuard, SerialConnectParksTheQueueAndDisconnectGivesItBack) {
  auto window = Window();
  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  ASSERT_TRUE(window->IsConnected()) << services_.messages.Last().text.toStdString();
  EXPECT_TRUE(Parked());
  EXPECT_FALSE(NoJournal());
  ExpectOthersUntouched();

  ASSERT_TRUE(ui::ClickButton(*window, "Disconnect"));
  // Checked without waiting: the click must have finished the restore by the time it returns.
  EXPECT_TRUE(Back());
  EXPECT_TRUE(NoJournal());
  ExpectOthersUntouched();
}

TEST_F(MainWindowGuard, AFailedConnectGivesTheQueueBackAtOnce) {
  modem_.on = false;  // the printer is off: the port does not open
  auto window = Window();
  bool backAtTheBox = false;
  // Runs while the message is being shown, so it proves the queue was back before the user could
  // answer the box, not merely afterwards.
  services_.messages.onShow = [&](const ui::RecordedMessage&) { backAtTheBox = Back() && NoJournal(); };
  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  ASSERT_FALSE(window->IsConnected());
  EXPECT_EQ(services_.messages.Last().text, "Cannot open port!\n\nPlease check printer and cable.");
  EXPECT_TRUE(backAtTheBox);
  EXPECT_TRUE(Back());
  EXPECT_TRUE(NoJournal());
  ExpectOthersUntouched();
}

TEST_F(MainWindowGuard, ExitWhileConnectedGivesTheQueueBackAsTheWindowCloses) {
  auto window = Window();
  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  ASSERT_TRUE(Parked());
  ASSERT_TRUE(ui::ClickButton(*window, "Exit"));
  window.reset();
  EXPECT_TRUE(Back());
  EXPECT_TRUE(NoJournal());
}

TEST_F(MainWindowGuard, EthernetConnectTouchesNoQueue) {
  int tcpPort = 0;
  int listener = test::BindLoopback(&tcpPort);
  ASSERT_GE(listener, 0);
  // Nobody accepts: the kernel completes the handshake from the backlog, which is enough for the
  // connect to succeed.
  ASSERT_EQ(::listen(listener, 4), 0);
  auto window = Window(3, tcpPort);
  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  EXPECT_TRUE(window->IsConnected());
  EXPECT_EQ(cupsd_.DeviceUri("label"), labelUri_);
  EXPECT_FALSE(cupsd_.Stopped("label"));
  ExpectOthersUntouched();
  EXPECT_TRUE(NoJournal());
  ASSERT_TRUE(ui::ClickButton(*window, "Disconnect"));
  ::close(listener);
}

TEST_F(MainWindowGuard, ConnectGoesOnWhenTheSchedulerDoesNotAnswer) {
  // A scheduler socket that takes the connection and never answers.
  const std::string silent = state_ + "/silent.sock";
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, silent.c_str(), sizeof(a.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  // A name that starts with a slash is taken as a domain socket.
  cupsSetServer(silent.c_str());
  auto window = Window();
  ::testing::internal::CaptureStderr();
  // Bounded by the connection's time-out: a wait without bound would hold
  // the test until ctest ends it.
  ASSERT_TRUE(ui::ClickButton(*window, "Connect"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(window->IsConnected());
  // The failure is reported on stderr only; the connect itself has succeeded.
  EXPECT_NE(said.find("tagwright: print spooler:"), std::string::npos) << said;
  EXPECT_TRUE(NoJournal());
  // Put back before the scheduler is queried again, as the name set above stays in force until
  // replaced.
  cupsSetServer(cupsd_.Socket().c_str());
  EXPECT_EQ(cupsd_.DeviceUri("label"), labelUri_);
  ::close(fd);
}

// The program itself, as a user starts it.
class ProgramGuard : public SpoolerGuardEndToEnd {
 protected:
  void TearDown() override {
    // Holds only children not yet reaped, since WaitForEnd takes out the ones that ended.
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    SpoolerGuardEndToEnd::TearDown();
  }
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), TAGWRIGHT_PROGRAM);
    std::vector<std::string> env = test::ProgramEnvironment(cupsd_, state_);
    const std::string log = state_ + "/program.log";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Opened for appending, so a second start in the same test keeps the output of the first.
      FILE* out = std::fopen(log.c_str(), "a");
      if (out) {
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
      }
      std::vector<char*> argv, envp;
      for (auto& s : args) argv.push_back(s.data());
      for (auto& s : env) envp.push_back(s.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    // A failed fork must not be recorded: kill with -1 in TearDown would signal every process this
    // user may signal.
    if (pid > 0) running_.push_back(pid);
    return pid;
  }
  pid_t StartConnected() { return Start({"--serial", "COM1:", "--port", "COM1:=" + pty_, "--connect"}); }
  // The exit status, or -1 when it did not end.
  int WaitForEnd(pid_t pid) {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child still runs, so each round is a quick poll.
    bool ended = Eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) return -1;
    // Once reaped, the number may be given to another process, which TearDown would then kill.
    running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
    return status;
  }
  std::vector<pid_t> running_;
};

TEST_F(ProgramGuard, SigtermGivesTheQueueBackBeforeTheProgramEnds) {
  pid_t program = StartConnected();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Eventually([&] { return Parked(); }));
  ExpectOthersUntouched();
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  const int status = WaitForEnd(program);
  ASSERT_NE(status, -1) << "the program did not end on SIGTERM";
  // 128 + 15 = 143 as a normal exit status. Death by the signal itself would fail WIFEXITED, so
  // this shows the program handled SIGTERM and left by itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_TRUE(Back());
  EXPECT_TRUE(NoJournal());
  ExpectOthersUntouched();
}

TEST_F(ProgramGuard, AfterSigkillTheNextStartGivesTheQueueBack) {
  pid_t program = StartConnected();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Eventually([&] { return Parked(); }));
  ASSERT_EQ(::kill(program, SIGKILL), 0);
  ASSERT_NE(WaitForEnd(program), -1);
  // SIGKILL cannot be caught, so the parked queue and the journal are left for the next start to
  // find.
  EXPECT_TRUE(Parked());
  EXPECT_FALSE(NoJournal());

  // Started without --connect, so the restore must come from starting up and not from a
  // connection.
  pid_t next = Start({"--screenshot", state_ + "/shot.png"});
  ASSERT_GT(next, 0);
  ASSERT_NE(WaitForEnd(next), -1);
  EXPECT_TRUE(Back());
  EXPECT_TRUE(NoJournal());
  ExpectOthersUntouched();
}

TEST_F(ProgramGuard, ANewStartLeavesTheQueuesOfARunningProgramAlone) {
  pid_t first = StartConnected();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(Eventually([&] { return Parked(); }));
  pid_t second = Start({"--screenshot", state_ + "/shot.png"});
  ASSERT_GT(second, 0);
  ASSERT_NE(WaitForEnd(second), -1);
  // The first program is alive and still connected, so its journal must not be taken for a
  // leftover.
  EXPECT_TRUE(Parked());
  ASSERT_EQ(::kill(first, SIGTERM), 0);
  ASSERT_NE(WaitForEnd(first), -1);
  EXPECT_TRUE(Back());
}

}  // namespace
}  // namespace tagwright
