// Refused opens on the Linux layer, on files, ptys and loopback ports that
// the test makes: the system's error and the device reach the connection,
// and the reason names them. Nothing under /dev is touched.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "doubles/fake_platform.h"
#include "doubles/loopback.h"
#include "platform/linux/linux_platform.h"
#include "port/printer_port.h"

namespace tagwright::linux_platform {
namespace {

using ::testing::HasSubstr;

struct LinesOn : ModemStatusSource {
  bool Get(int, bool& cts, bool& dsr) override {
    cts = dsr = true;
    return true;
  }
};

// Opens "COM1:" mapped to path; no test assertions, so that a forked child
// can run it too.
OpenFailure OpenSerialAt(const std::string& path, int* result = nullptr) {
  LinesOn lines;
  test::RecordingAlerts alerts;
  LinuxPlatform platform;
  platform.Names().SetOverride("COM1:", path);
  platform.SetModemStatusSource(&lines);
  PrinterPort port(platform.Get(), alerts);
  port.SetPortName("COM1:");
  port.SetSerialParameters(115200, Parity::None, 8, StopBits::One);
  int opened = port.Open();
  if (result) *result = opened;
  return port.LastOpenFailure();
}

OpenFailure OpenEthernet(const std::string& address, int tcpPort) {
  test::RecordingAlerts alerts;
  LinuxPlatform platform;
  PrinterPort port(platform.Get(), alerts);
  port.SetPortName("ETHERNET");
  port.SetNetworkParameters(address, tcpPort);
  EXPECT_EQ(port.Open(), 0);
  return port.LastOpenFailure();
}

std::string ReadAll(int fd) {
  std::string all;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
  return all;
}

class RefusedOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tw-refused-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    // Another user must be able to look inside (the permission case).
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    (void)std::system(command.c_str());
  }
  std::string MakeFile(const std::string& leaf, mode_t mode) {
    std::string path = dir_ + "/" + leaf;
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  std::string dir_;
};

TEST_F(RefusedOpen, AMissingDeviceSaysNothingIsPluggedIn) {
  const std::string path = dir_ + "/ttyUSB7";
  int result = -1;
  OpenFailure f = OpenSerialAt(path, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(f.cause, OpenFailureCause::DeviceOpen);
  EXPECT_EQ(f.device.device, path);
  EXPECT_EQ(f.device.error, ENOENT);
  EXPECT_THAT(DescribeOpenFailure(f), HasSubstr("There is no device " + path + ": nothing is plugged in there"));
}

TEST_F(RefusedOpen, AFileThatIsNoTerminalIsNoSerialPort) {
  const std::string path = MakeFile("notes.txt", 0644);
  OpenFailure f = OpenSerialAt(path);
  EXPECT_EQ(f.device.error, ENOTTY);
  EXPECT_THAT(DescribeOpenFailure(f), HasSubstr(path + " is not a serial port"));
}

// The node belongs to a group the user is not in: the reason names the
// node and its group. Tests run as root, whom no mode stops, so the open is
// made by a child that has become nobody.
TEST_F(RefusedOpen, PermissionDeniedNamesTheDeviceAndItsGroup) {
  const std::string path = MakeFile("ttyUSB0", 0660);
  std::string groupName;
  if (::geteuid() == 0) {
    const group* g = ::getgrnam("dialout");
    const gid_t gid = g ? g->gr_gid : 0;
    groupName = g ? "dialout" : "root";
    ASSERT_EQ(::chown(path.c_str(), 0, gid), 0);
  } else {
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);  // not even the owner may open it
    groupName = ::getgrgid(::getegid())->gr_name;
  }
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(out[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    OpenFailure f = OpenSerialAt(path);
    std::string report = std::to_string(f.device.error) + "\n" + f.device.group + "\n" + DescribeOpenFailure(f);
    (void)!::write(out[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string report = ReadAll(out[0]);
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_THAT(report, ::testing::StartsWith(std::to_string(EACCES) + "\n" + groupName + "\n"));
  EXPECT_THAT(report, HasSubstr("Permission denied on " + path));
  if (groupName != "root") {
    EXPECT_THAT(report, HasSubstr("group \"" + groupName + "\""));
    EXPECT_THAT(report, HasSubstr("adduser $USER " + groupName));
  }
}

// Another program holds the line (with the lock that this program's own
// opens take): the reason names that program and its process id.
TEST_F(RefusedOpen, ABusyLineNamesTheProgramThatHoldsIt) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  ::close(slave);
  const std::string path = name;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::prctl(PR_SET_NAME, "tw-holder", 0, 0, 0);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    const char state = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
    (void)!::write(ready[1], &state, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(state, '1');

  OpenFailure f = OpenSerialAt(path);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(master);

  EXPECT_EQ(f.cause, OpenFailureCause::DeviceOpen);
  EXPECT_EQ(f.device.error, EWOULDBLOCK);
  bool found = false;
  for (const DeviceHolder& h : f.device.holders) found = found || (h.pid == holder && h.name == "tw-holder");
  EXPECT_TRUE(found) << "holder " << holder << " not among " << f.device.holders.size();
  EXPECT_THAT(DescribeOpenFailure(f), HasSubstr(path + " is in use by another program"));
  EXPECT_THAT(DescribeOpenFailure(f), HasSubstr("tw-holder (process " + std::to_string(holder) + ")"));
}

// The trace file holds passwords: only its owner may read it, also when a
// file of that name was there before.
TEST_F(RefusedOpen, ThePrivateFileIsTheOwnersAloneAndStartsEmpty) {
  const std::string path = MakeFile("trace.jsonl", 0644);
  {
    std::FILE* old = std::fopen(path.c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("old content\n", old);
    std::fclose(old);
  }
  std::FILE* file = OpenPrivateFile(path);
  ASSERT_NE(file, nullptr);
  std::fputs("{}\n", file);
  std::fclose(file);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 3);
  errno = 0;
  EXPECT_EQ(OpenPrivateFile(dir_ + "/no/such/folder/trace.jsonl"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

// A pipe is opened without waiting: refused while nobody reads it, and
// written like a file once somebody does.
TEST_F(RefusedOpen, APipeIsRefusedWhileNobodyReadsItAndWrittenOnceSomebodyDoes) {
  const std::string fifo = dir_ + "/trace.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  errno = 0;
  EXPECT_EQ(OpenPrivateFile(fifo), nullptr);  // a wait here would hold the test until ctest ends it
  EXPECT_EQ(errno, ENXIO);

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::FILE* file = OpenPrivateFile(fifo);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(::fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);  // lines wait for a slow reader, not lost
  std::fputs("{}\n", file);
  std::fflush(file);
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_STREQ(got, "{}\n");
  std::fclose(file);
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // a pipe the user named keeps its mode and kind
}

TEST(RefusedConnect, NothingListeningIsARefusal) {
  const int port = test::ClosedLoopbackPort();
  OpenFailure f = OpenEthernet("127.0.0.1", port);
  EXPECT_EQ(f.cause, OpenFailureCause::Connect);
  EXPECT_EQ(f.socketError, ECONNREFUSED);
  EXPECT_THAT(DescribeOpenFailure(f), HasSubstr("127.0.0.1 refused the connection on port " + std::to_string(port)));
}

TEST(RefusedConnect, TextThatIsNoAddressNorNameIsNotLookedUp) {
  OpenFailure f = OpenEthernet("printer..local", 9100);
  EXPECT_EQ(f.connect, ConnectResult::BadAddress);
  EXPECT_THAT(DescribeOpenFailure(f), HasSubstr("\"printer..local\" is neither an IP address"));
}

}  // namespace
}  // namespace tagwright::linux_platform
