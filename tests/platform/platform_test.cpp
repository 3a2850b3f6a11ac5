#include <gtest/gtest.h>
#include <linux/lp.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {
namespace {

namespace fs = std::filesystem;

TEST(PortNameMap, ComNamesCountUsbAdaptersFirstThenBuiltInPorts) {
  fs::path dev = fs::path(::testing::TempDir()) / "fake-dev-names";
  fs::remove_all(dev);
  fs::create_directories(dev);
  // Seven of these can be COM ports; ttyUSBx has no number and tty0 is another kind, so neither
  // may use up a place. ttyS10 stands before ttyS2 because the order must be numeric: as text it
  // would come first and take COM6.
  for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttyUSBx", "tty0"})
    std::ofstream(dev / name).put('\0');
  PortNameMap names(dev.string());
  const std::string d = dev.string() + "/";
  EXPECT_EQ(names.DeviceFor("COM1:"), d + "ttyUSB0");
  EXPECT_EQ(names.DeviceFor("COM2:"), d + "ttyUSB1");
  EXPECT_EQ(names.DeviceFor("COM3:"), d + "ttyACM0");
  EXPECT_EQ(names.DeviceFor("COM4:"), d + "ttyS0");
  EXPECT_EQ(names.DeviceFor("COM6:"), d + "ttyS2");
  EXPECT_EQ(names.DeviceFor("COM7:"), d + "ttyS10");
  EXPECT_EQ(names.DeviceFor("COM8:"), "");  // nothing left for it
  // No lp file exists in the folder: LPT names are worked out from the number alone, less one,
  // without looking for the device.
  EXPECT_EQ(names.DeviceFor("LPT1:"), d + "lp0");
  EXPECT_EQ(names.DeviceFor("LPT4:"), d + "lp3");
  EXPECT_EQ(names.DeviceFor("COM1"), "");
  EXPECT_EQ(names.DeviceFor("USB"), "");

  // An override replaces one name and moves no other: COM2 stays ttyUSB1 although ttyUSB0 is no
  // longer reached.
  names.SetOverride("COM1:", "/tmp/my-pty");
  EXPECT_EQ(names.DeviceFor("COM1:"), "/tmp/my-pty");
  EXPECT_EQ(names.DeviceFor("COM2:"), d + "ttyUSB1");
  fs::remove_all(dev);
}

TEST(ParallelStatus, OnlySelectedReadyPaperAndNoErrorPasses) {
  // A set bit therefore means not busy and no error: ready is 0x80 + 0x10 + 0x08 = 0x98, and a
  // status of 0 is busy, off line and in error at once.
  const int ready = LP_PBUSY | LP_PSELECD | LP_PERRORP;  // busy and error lines are inverted
  struct {
    int lp;
    uint8_t expected;
  } cases[] = {
      {ready, 0x80},
      {ready | LP_PACK, 0x80},
      {ready & ~LP_PBUSY, 0x00},    // busy
      {ready | LP_POUTPA, 0x00},    // out of paper
      {ready & ~LP_PSELECD, 0x00},  // off line
      {ready & ~LP_PERRORP, 0x00},  // error
      {0, 0x00},
  };
  for (const auto& c : cases) EXPECT_EQ(ParallelStatusFromLp(c.lp), c.expected) << std::hex << c.lp;
}

TEST(ModemLines, DevicesWithoutModemLinesCountAsReadyOthersAreCheckedExactly) {
  struct {
    // The ioctl's return value, its errno and the bits it filled in. The EIO row sets both bits to
    // show that they count for nothing after a real failure.
    int result, error, lines;
    bool ok, cts, dsr;
  } cases[] = {
      {0, 0, TIOCM_CTS | TIOCM_DSR, true, true, true},
      {0, 0, TIOCM_CTS, true, true, false},
      {0, 0, TIOCM_DSR | TIOCM_CAR, true, false, true},
      {0, 0, 0, true, false, false},
      {-1, ENOTTY, 0, true, true, true},  // a pseudo-terminal
      {-1, EINVAL, 0, true, true, true},  // an adapter without the lines
      {-1, EIO, TIOCM_CTS | TIOCM_DSR, false, false, false},
      {-1, EBADF, 0, false, false, false},
  };
  for (const auto& c : cases) {
    bool cts = false, dsr = false;
    EXPECT_EQ(ModemLinesFromIoctl(c.result, c.error, c.lines, cts, dsr), c.ok) << c.result << " " << c.error;
    // After a failure the two outputs carry no promise, so they are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(cts, c.cts) << std::hex << c.lines;
    EXPECT_EQ(dsr, c.dsr) << std::hex << c.lines;
  }
}

TEST(UsbDeviceIdText, BuildsTheLowerCaseFormFromSysfsAttributes) {
  EXPECT_EQ(UsbDeviceId("f1b7", "0102"), "vid_f1b7&pid_0102");
  EXPECT_EQ(UsbDeviceId("F1B7", "00AC"), "vid_f1b7&pid_00ac");
  // Each id must be exactly four hex digits; a short one, a stray letter or an empty attribute
  // gives no id at all rather than a partial one.
  EXPECT_EQ(UsbDeviceId("f1b", "0102"), "");
  EXPECT_EQ(UsbDeviceId("f1b7", "01g2"), "");
  EXPECT_EQ(UsbDeviceId("", ""), "");
}

TEST(ProcessSetUp, SocketsCannotKillTheProcess) { EXPECT_TRUE(PrepareProcessForSockets()); }

}  // namespace
}  // namespace tagwright::linux_platform
