// USB printer discovery through libudev, against devices that umockdev
// fakes. Runs under umockdev-wrapper, which redirects /sys and /dev.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/linux/linux_platform.h"
#include "port/usb_device_search.h"
#include "port/usb_model_table.h"

namespace tagwright::linux_platform {
namespace {

class UdevTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "umockdev")) GTEST_SKIP() << "needs umockdev-wrapper";
    testbed_ = umockdev_testbed_new();
    ASSERT_TRUE(umockdev_in_mock_environment());
  }
  void TearDown() override {
    if (testbed_) g_object_unref(testbed_);
  }
  // A USB printer: device, printer-class interface and its lpN node.
  void AddPrinter(const std::string& busId, const char* vendor, const char* product, int lp) {
    gchar* device = umockdev_testbed_add_device(testbed_, "usb", busId.c_str(), nullptr, "idVendor", vendor,
                                                "idProduct", product, nullptr, "DEVTYPE", "usb_device", nullptr);
    gchar* interface = umockdev_testbed_add_device(testbed_, "usb", (busId + ":1.0").c_str(), device, "bInterfaceClass",
                                                   "07", nullptr, "DEVTYPE", "usb_interface", nullptr);
    // The node is described in umockdev's text form, which also makes the
    // device file under the test bed's /dev.
    std::string name = "lp" + std::to_string(lp);
    std::string parent = interface;
    if (parent.rfind("/sys", 0) == 0) parent = parent.substr(4);
    std::string description = "P: " + parent + "/usbmisc/" + name + "\nN: usb/" + name + "\nE: DEVNAME=/dev/usb/" +
                              name + "\nE: SUBSYSTEM=usbmisc\n";
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, description.c_str(), &error))
        << (error ? error->message : "");
    g_free(interface);
    g_free(device);
  }
  UMockdevTestbed* testbed_ = nullptr;
};

TEST_F(UdevTest, NoPrinterFindsNothing) {
  UdevUsbBus bus;
  std::vector<UsbPrinterInterface> found;
  EXPECT_TRUE(bus.Enumerate(found));
  EXPECT_TRUE(found.empty());
}

TEST_F(UdevTest, ListsPrintersWithTheirIdsAndNodes) {
  AddPrinter("1-1", "F1B7", "0102", 0);
  AddPrinter("1-2", "1234", "abcd", 1);
  UdevUsbBus bus;
  std::vector<UsbPrinterInterface> found;
  ASSERT_TRUE(bus.Enumerate(found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].deviceId, "vid_f1b7&pid_0102");
  EXPECT_EQ(found[0].devicePath, "/dev/usb/lp0");
  EXPECT_EQ(found[1].deviceId, "vid_1234&pid_abcd");
}

TEST_F(UdevTest, SearchSkipsUnknownAndHeldPrinters) {
  AddPrinter("1-1", "1234", "abcd", 0);  // unknown model
  AddPrinter("1-2", "f1b7", "0202", 1);  // supported, held by another program
  AddPrinter("1-3", "f1b7", "030c", 2);  // supported
  UdevUsbBus bus;
  int held = ::open("/dev/usb/lp1", O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  std::string path;
  int index = -1;
  ASSERT_TRUE(UsbDeviceSearch(bus, path, index));
  EXPECT_EQ(path, "/dev/usb/lp2");
  EXPECT_EQ(index, FindUsbModelByLowerId("vid_f1b7&pid_030c"));
  ::close(held);

  // Once released, the earlier printer wins again.
  ASSERT_TRUE(UsbDeviceSearch(bus, path, index));
  EXPECT_EQ(path, "/dev/usb/lp1");
}

// A USB serial adapter as udev describes it.
gchar* AddAdapter(UMockdevTestbed* testbed, const char* tty) {
  gchar* usb = umockdev_testbed_add_device(testbed, "usb", (std::string("1-") + tty).c_str(), nullptr, "idVendor",
                                           "0403", "idProduct", "6001", nullptr, "DEVTYPE", "usb_device", nullptr);
  gchar* node =
      umockdev_testbed_add_device(testbed, "tty", tty, usb, nullptr, "DEVNAME", (std::string("/dev/") + tty).c_str(),
                                  "ID_VENDOR", "FTDI", "ID_MODEL", "FT232R_USB_UART\x01", nullptr);
  g_free(usb);
  return node;
}

TEST_F(UdevTest, SerialAdaptersAreNamedAsUdevKnowsThem) {
  g_free(AddAdapter(testbed_, "ttyUSB0"));
  gchar* builtIn =
      umockdev_testbed_add_device(testbed_, "tty", "ttyS0", nullptr, nullptr, "DEVNAME", "/dev/ttyS0", nullptr);
  g_free(builtIn);
  EXPECT_EQ(SerialDeviceName("/dev/ttyUSB0"), "FTDI FT232R USB UART");  // control bytes dropped
  EXPECT_EQ(SerialDeviceName("/dev/ttyS0"), "");
  EXPECT_EQ(SerialDeviceName("/dev/ttyUSB7"), "");
}

// Waits (bounded) for the monitor's descriptor; true when readable.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 5000) > 0;
}

TEST_F(UdevTest, PluggingAnAdapterInOrOutIsSeen) {
  SerialHotplugMonitor monitor;
  ASSERT_GE(monitor.Fd(), 0);
  EXPECT_FALSE(monitor.TakeEvents());
  gchar* node = AddAdapter(testbed_, "ttyUSB1");
  umockdev_testbed_uevent(testbed_, node, "add");
  ASSERT_TRUE(Readable(monitor.Fd()));
  EXPECT_TRUE(monitor.TakeEvents());
  EXPECT_FALSE(monitor.TakeEvents());  // read once
  umockdev_testbed_uevent(testbed_, node, "remove");
  ASSERT_TRUE(Readable(monitor.Fd()));
  EXPECT_TRUE(monitor.TakeEvents());
  // A change of some other kind, or of a device the COM names do not count, is no plug.
  umockdev_testbed_uevent(testbed_, node, "change");
  gchar* console =
      umockdev_testbed_add_device(testbed_, "tty", "tty1", nullptr, nullptr, "DEVNAME", "/dev/tty1", nullptr);
  umockdev_testbed_uevent(testbed_, console, "add");
  ASSERT_TRUE(Readable(monitor.Fd()));
  EXPECT_FALSE(monitor.TakeEvents());
  g_free(console);
  g_free(node);
}

}  // namespace
}  // namespace tagwright::linux_platform
