#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "port/usb_device_search.h"
#include "port/usb_model_table.h"

namespace tagwright {
namespace {

using test::FakeUsbBus;
using test::RecordingRegistry;

TEST(UsbModelTable, EveryRowHasMatchingFormsAndTheVendorLayout) {
  for (int i = 0; i < USB_MODEL_COUNT; ++i) {
    const UsbModel& row = UsbModelTable[static_cast<size_t>(i)];
    std::string lower = row.lowerId, upper = row.upperId;
    ASSERT_EQ(lower.size(), 17u);
    ASSERT_EQ(upper.size(), 17u);
    EXPECT_EQ(lower.substr(0, 4), "vid_");
    EXPECT_EQ(upper.substr(0, 4), "VID_");
    EXPECT_EQ(FindUsbModelByLowerId(lower), i);
    EXPECT_EQ(FindUsbModelByUpperId(upper), i);
    if (i >= 2) {
      EXPECT_EQ(lower.substr(4, 4), std::string(UsbModelTable[1].lowerId).substr(4, 4));
    }
  }
  EXPECT_NE(std::string(UsbModelTable[0].lowerId).substr(4, 4), std::string(UsbModelTable[1].lowerId).substr(4, 4));
  // Case matters: the lower form is not found among the upper forms.
  EXPECT_EQ(FindUsbModelByUpperId(UsbModelTable[3].lowerId), -1);
}

TEST(UsbPrintKeyNames, TwoNamesForTheFirstFourRowsOneAfterNoneOutside) {
  EXPECT_EQ(UsbPrintKeyNames(0).size(), 2u);
  EXPECT_EQ(UsbPrintKeyNames(3).size(), 2u);
  EXPECT_EQ(UsbPrintKeyNames(4).size(), 1u);
  EXPECT_EQ(UsbPrintKeyNames(7).size(), 1u);
  EXPECT_TRUE(UsbPrintKeyNames(-1).empty());
  EXPECT_TRUE(UsbPrintKeyNames(8).empty());
  auto names = UsbPrintKeyNames(2);
  EXPECT_EQ(names[0], std::string("VARNELO_") + UsbModelTable[2].modelName);
  EXPECT_EQ(names[1], std::string("QUELTAR") + UsbModelTable[2].modelName);
}

UsbPrinterInterface Printer(int row, const std::string& node) {
  return {UsbModelTable[static_cast<size_t>(row)].lowerId, "/sys/class/usbmisc/" + node, "/dev/usb/" + node};
}

TEST(UsbDeviceSearch, FindsTheFirstSupportedPrinterThatOpensShared) {
  RecordingRegistry registry;
  struct Case {
    const char* what;
    std::vector<UsbPrinterInterface> present;
    std::vector<std::string> held;
    bool found;
    std::string node;
    int row;
  } cases[] = {
      {"no printer", {}, {}, false, "", -1},
      {"unknown ids", {{"vid_1234&pid_5678", "s", "/dev/usb/lp0"}, {"", "s", "/dev/usb/lp1"}}, {}, false, "", -1},
      {"two printers", {Printer(2, "lp0"), Printer(5, "lp1")}, {}, true, "/dev/usb/lp0", 2},
      {"first held exclusively", {Printer(2, "lp0"), Printer(5, "lp1")}, {"/dev/usb/lp0"}, true, "/dev/usb/lp1", 5},
      {"unknown first", {{"vid_1234&pid_5678", "s", "/dev/usb/lp0"}, Printer(7, "lp1")}, {}, true, "/dev/usb/lp1", 7},
  };
  for (const Case& c : cases) {
    FakeUsbBus bus;
    bus.interfaces = c.present;
    bus.heldExclusively = c.held;
    std::string path;
    int index = -1;
    EXPECT_EQ(UsbDeviceSearch(bus, registry, false, path, index), c.found) << c.what;
    EXPECT_EQ(path, c.node) << c.what;
    EXPECT_EQ(index, c.row) << c.what;
  }
  FakeUsbBus broken;
  broken.listOk = false;
  std::string path;
  int index = -1;
  EXPECT_FALSE(UsbDeviceSearch(broken, registry, false, path, index));
}

TEST(UsbDeviceSearch, LegacyPathMatchesTheRegistryInstanceAndLeavesTheIndex) {
  FakeUsbBus bus;
  bus.interfaces = {{"", "\\\\?\\usb#vid_f1b7&pid_0202#5&1", "/dev/usb/lp0"}};
  RecordingRegistry registry;
  const std::string key =
      "System\\CurrentControlSet\\Control\\DeviceClasses\\{a5dcbf10-6530-11d2-901f-00c04fb951ed}\\##.#usb#vid_f1b7&pid_0202#5&1";
  registry.strings[key + "|DeviceInstance"] = std::string("USB\\") + UsbModelTable[5].upperId + "\\5&1";
  std::string path;
  int index = -1;
  EXPECT_TRUE(UsbDeviceSearch(bus, registry, true, path, index));
  EXPECT_EQ(path, "/dev/usb/lp0");
  EXPECT_EQ(index, -1);

  registry.strings[key + "|DeviceInstance"] = "USB\\VID_9999&PID_9999\\5&1";
  EXPECT_FALSE(UsbDeviceSearch(bus, registry, true, path, index));
}

TEST(ResetUsbConfigFlags, ClearsEveryInstanceOfTheRowsKeyNames) {
  RecordingRegistry registry;
  const std::string base = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\";
  const std::string first5 = base + UsbPrintKeyNames(5)[0];
  const std::string first0 = base + UsbPrintKeyNames(0)[0];
  const std::string second0 = base + UsbPrintKeyNames(0)[1];
  registry.subkeys[first5] = {"a", "b"};
  registry.subkeys[first0] = {"x", "locked"};
  registry.subkeys[second0] = {"y"};
  registry.readOnlyKeys = {first0 + "\\locked"};

  ResetUsbConfigFlags(registry, 5);
  ASSERT_EQ(registry.dwordsSet.size(), 2u);
  EXPECT_EQ(registry.dwordsSet[0].first, first5 + "\\a|ConfigFlags");
  EXPECT_EQ(registry.dwordsSet[1].first, first5 + "\\b|ConfigFlags");
  EXPECT_EQ(registry.dwordsSet[1].second, 0u);

  registry.dwordsSet.clear();
  ResetUsbConfigFlags(registry, 0);  // a key that cannot be written is skipped
  ASSERT_EQ(registry.dwordsSet.size(), 2u);
  EXPECT_EQ(registry.dwordsSet[0].first, first0 + "\\x|ConfigFlags");
  EXPECT_EQ(registry.dwordsSet[1].first, second0 + "\\y|ConfigFlags");

  registry.dwordsSet.clear();
  ResetUsbConfigFlags(registry, -1);
  ResetUsbConfigFlags(registry, 1);  // no such key: nothing
  EXPECT_TRUE(registry.dwordsSet.empty());
}

TEST(UsbOpen, ResetsTheFoundRowAfterASuccessfulOpen) {
  test::FakePrinter printer;
  printer.usb.interfaces = {Printer(5, "lp3")};
  const std::string key = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\" + UsbPrintKeyNames(5)[0];
  printer.registry.subkeys[key] = {"1"};
  printer.port->SetPortName("USB");
  EXPECT_EQ(printer.port->Open(), 1);
  EXPECT_EQ(printer.port->UsbModelIndex(), 5);
  EXPECT_EQ(printer.port->DevicePath(), "/dev/usb/lp3");
  EXPECT_EQ(printer.registry.dwordsSet.size(), 1u);

  test::FakePrinter unavailable;
  unavailable.system.usbAvailable = false;
  unavailable.usb.interfaces = {Printer(5, "lp3")};
  unavailable.port->SetPortName("USB");
  EXPECT_EQ(unavailable.port->Open(), 0);
}

}  // namespace
}  // namespace tagwright
