/*
 * Checks how a USB printer is found: the model table, its lookup by lower-case ID, the
 * registry-like key names of a row, and the search that walks the interfaces of a fake bus. The
 * search takes the first interface whose ID is in the table and whose device opens, and hands back
 * its path and its row. Opening a port named USB builds on this: it records the row and path, then
 * resets that row's key names. The row number ties these steps together, so the order of the table
 * matters throughout.
 */
#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "port/usb_device_search.h"
#include "port/usb_model_table.h"

namespace tagwright {
namespace {

using test::FakeUsbBus;

TEST(UsbModelTable, EveryRowHasItsIdAndTheVendorLayout) {
  for (int i = 0; i < USB_MODEL_COUNT; ++i) {
    const UsbModel& row = UsbModelTable[static_cast<size_t>(i)];
    std::string lower = row.lowerId;
    // 17 characters are "vid_", four for the vendor, "&pid_" and four for the product. The fixed
    // positions used below depend on that.
    ASSERT_EQ(lower.size(), 17u);
    EXPECT_EQ(lower.substr(0, 4), "vid_");
    EXPECT_EQ(lower.substr(8, 5), "&pid_");
    EXPECT_EQ(FindUsbModelByLowerId(lower), i);
    // Rows from 2 on are held against row 1, which they share the vendor part with; row 0 is the
    // exception and has a vendor part of its own.
    if (i >= 2) {
      EXPECT_EQ(lower.substr(4, 4), std::string(UsbModelTable[1].lowerId).substr(4, 4));
    }
  }
  EXPECT_NE(std::string(UsbModelTable[0].lowerId).substr(4, 4), std::string(UsbModelTable[1].lowerId).substr(4, 4));
  // Case matters: the upper form is no row's ID.
  EXPECT_EQ(FindUsbModelByLowerId("VID_F1B7&PID_010A"), -1);
}

TEST(UsbPrintKeyNames, TwoNamesForTheFirstFourRowsOneAfterNoneOutside) {
  EXPECT_EQ(UsbPrintKeyNames(0).size(), 2u);
  // Rows 3 and 4 are the two sides of the change from two names to one, and 7 and 8 the two sides
  // of the table's end. Moving a row across the first border changes which names it gets.
  EXPECT_EQ(UsbPrintKeyNames(3).size(), 2u);
  EXPECT_EQ(UsbPrintKeyNames(4).size(), 1u);
  EXPECT_EQ(UsbPrintKeyNames(7).size(), 1u);
  EXPECT_TRUE(UsbPrintKeyNames(-1).empty());
  EXPECT_TRUE(UsbPrintKeyNames(8).empty());
  auto names = UsbPrintKeyNames(2);
  // The first name joins prefix and model with an underscore, the second without one.
  EXPECT_EQ(names[0], std::string("VARNELO_") + UsbModelTable[2].modelName);
  EXPECT_EQ(names[1], std::string("QUELTAR") + UsbModelTable[2].modelName);
}

// Makes an interface the search can recognize. The same node name ends both the system path and
// the device path, so a test can tell printers apart by it. The row must exist in the table.
UsbPrinterInterface Printer(int row, const std::string& node) {
  return {UsbModelTable[static_cast<size_t>(row)].lowerId, "/sys/class/usbmisc/" + node, "/dev/usb/" + node};
}

// In the held case lp0 is a known model but cannot be opened, so the search goes on to lp1 and row
// 5. An unknown or empty ID is passed over in the same way.
TEST(UsbDeviceSearch, FindsTheFirstSupportedPrinterThatOpensShared) {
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
    // The cases without a printer expect an empty path and -1, the very values set here.
    int index = -1;
    EXPECT_EQ(UsbDeviceSearch(bus, path, index), c.found) << c.what;
    EXPECT_EQ(path, c.node) << c.what;
    EXPECT_EQ(index, c.row) << c.what;
  }
  FakeUsbBus broken;
  // A bus that cannot be listed gives the same plain false as a bus with no printer.
  broken.listOk = false;
  std::string path;
  int index = -1;
  EXPECT_FALSE(UsbDeviceSearch(broken, path, index));
}

TEST(UsbDeviceSearch, AnInterfaceThatDoesNotRecordItsModelLeavesTheIndex) {
  FakeUsbBus bus;
  UsbPrinterInterface found = Printer(5, "lp0");
  found.recordsModel = false;
  bus.interfaces = {found};
  std::string path;
  int index = -1;
  EXPECT_TRUE(UsbDeviceSearch(bus, path, index));
  EXPECT_EQ(path, "/dev/usb/lp0");
  // The printer is found and its path given, but the index keeps the value the caller put in. A
  // caller must therefore set it beforehand and cannot take -1 as "not found".
  EXPECT_EQ(index, -1);
}

TEST(UsbOpen, ResetsTheFoundRowAfterASuccessfulOpen) {
  test::FakePrinter printer;
  printer.usb.interfaces = {Printer(5, "lp3")};
  printer.port->SetPortName("USB");
  EXPECT_EQ(printer.port->Open(), 1);
  EXPECT_EQ(printer.port->UsbModelIndex(), 5);
  EXPECT_EQ(printer.port->DevicePath(), "/dev/usb/lp3");
  // Exactly one reset, with the names of row 5.
  EXPECT_EQ(printer.usb.configResets, (std::vector<std::vector<std::string>>{UsbPrintKeyNames(5)}));

  test::FakePrinter unavailable;
  unavailable.system.usbAvailable = false;
  unavailable.usb.interfaces = {Printer(5, "lp3")};
  unavailable.port->SetPortName("USB");
  // The printer is present here as well; the port still refuses to open while the system reports
  // USB as unavailable.
  EXPECT_EQ(unavailable.port->Open(), 0);
}

}  // namespace
}  // namespace tagwright
