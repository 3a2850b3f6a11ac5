// The scoped bulk transfer: the port kept open, the transfer's time-outs,
// and the connection put back as it was on every way out of the scope.
#include "port/bulk_transfer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "doubles/fake_platform.h"

namespace tagwright {
namespace {

using test::DeviceEvent;
using test::FakePrinter;

constexpr CommTimeouts SLOW{0, 1, 20000, 1, 20000};

TEST(BulkTransfer, SerialGetsItsTimeoutsAndIsReopenedWithTheNormalOnes) {
  for (bool thrown : {false, true}) {
    FakePrinter printer;
    auto script = printer.ConnectSerial();
    try {
      BulkTransfer transfer(*printer.port, SLOW);
      EXPECT_TRUE(printer.port->KeepOpen());
      EXPECT_EQ(script->timeouts.writeTotalTimeoutConstant, 20000u);
      EXPECT_EQ(script->opens, 2);
      printer.port->Write("A", 1);
      if (thrown) throw std::runtime_error("cut short");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(printer.port->KeepOpen()) << thrown;
    EXPECT_EQ(script->timeouts.writeTotalTimeoutConstant, NORMAL_COMM_TIMEOUTS.writeTotalTimeoutConstant) << thrown;
    // Re-opened for whatever comes next, with the normal time-outs of an open.
    EXPECT_TRUE(printer.port->HasHandle()) << thrown;
    EXPECT_EQ(script->opens, 3) << thrown;
  }
}

TEST(BulkTransfer, WithoutTimeoutsLeavesThemAlone) {
  FakePrinter printer;
  auto script = printer.ConnectSerial();
  script->events.clear();
  { BulkTransfer transfer(*printer.port); }
  // Only the opens set time-outs: the one of the keep-open and the re-open.
  EXPECT_EQ(script->CountOf(DeviceEvent::Timeouts), 2);
  EXPECT_TRUE(printer.port->HasHandle());
}

TEST(BulkTransfer, ParallelIsReopenedEthernetAndUsbAreLeftClosed) {
  FakePrinter parallel;
  auto script = parallel.ConnectParallel();
  { BulkTransfer transfer(*parallel.port); }
  EXPECT_TRUE(parallel.port->HasHandle());
  EXPECT_EQ(script->opens, 3);

  FakePrinter ethernet;
  ethernet.ConnectEthernet();
  {
    BulkTransfer transfer(*ethernet.port, SLOW);
    ethernet.port->Write("P1\r", 3);
  }
  EXPECT_FALSE(ethernet.port->Socket().IsOpen());
  for (const auto& connection : ethernet.tcp.script.connections) EXPECT_TRUE(connection.closed);

  FakePrinter usb;
  usb.usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
  auto node = usb.devices.Script("/dev/usb/lp0");
  usb.port->SetPortName("USB");
  ASSERT_EQ(usb.port->Open(), 1);
  usb.port->Close();
  {
    BulkTransfer transfer(*usb.port);
    for (int i = 0; i < 3; ++i) usb.port->Write("B", 1);
  }
  EXPECT_EQ(node->opens, 2);  // one open for all the writes
  EXPECT_FALSE(usb.port->HasHandle());
}

}  // namespace
}  // namespace tagwright
