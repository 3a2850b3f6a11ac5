// Why a port did not open: the words built from the system's error and the
// device, and the causes that the connection records on each refused open.
#include "port/open_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "doubles/fake_platform.h"

namespace tagwright {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds the record of a device that the system would not open. The group and the holders may be
// left out: BusyExclusiveLine gives neither, and its row then checks that the text does not speak
// of a process, since there is none to name.
OpenFailure DeviceFailure(const std::string& path, int error, const std::string& group = {},
                          std::vector<DeviceHolder> holders = {}) {
  OpenFailure f;
  f.cause = OpenFailureCause::DeviceOpen;
  f.portName = "COM1:";
  // The fields go in by position, so path, error, group and holders must keep this order. The
  // holders came in by value and are moved on rather than copied again.
  f.device = DeviceOpenReport{path, error, group, std::move(holders)};
  return f;
}

// Builds the record of a failed connection. The result and the socket error are set apart from
// each other because the words depend on both: Refused with ECONNREFUSED reads as a refusal, while
// Refused with ENETUNREACH must read as a missing route.
OpenFailure ConnectFailure(ConnectResult result, int error, const std::string& address = "127.0.0.1", int port = 9100) {
  OpenFailure f;
  f.cause = OpenFailureCause::Connect;
  f.portName = "ETHERNET";
  f.connect = result;
  f.socketError = error;
  f.address = address;
  f.tcpPort = port;
  // Fixed for every row; ConnectTimedOut expects these 5000 ms to be told to the user as "within 5
  // s".
  f.connectTimeoutMs = 5000;
  return f;
}

// Builds the record of a USB search that found no printer to use. An empty list and a list of
// unsupported interfaces carry the same cause, so only the list tells DescribeOpenFailure which of
// the two texts to give.
OpenFailure UsbNotFound(std::vector<SeenUsbInterface> seen) {
  OpenFailure f;
  f.cause = OpenFailureCause::NoSupportedUsbPrinter;
  f.portName = "USB";
  f.usbSeen = std::move(seen);
  return f;
}

// Serves the causes whose words need no more than the port name and the device path. The error,
// group and holders keep their default values, so do not use it for DeviceOpen rows, where the
// error picks the words. ComBeyondDevices passes an empty path because no device stands behind its
// name.
OpenFailure Cause(OpenFailureCause cause, const std::string& path = "/dev/ttyUSB0") {
  OpenFailure f;
  f.cause = cause;
  f.portName = "COM3:";
  f.device.device = path;
  return f;
}

// One failure and the parts of the text that matter for it. Only parts are compared, so the
// sentences around them may be reworded without touching the table.
struct DescriptionRow {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  OpenFailure failure;
  std::vector<std::string> says;     // every one of these appears
  std::vector<std::string> saysNot;  // none of these
};

class DescribeOpenFailureTest : public ::testing::TestWithParam<DescriptionRow> {};

// The comparison minds upper and lower case. EXPECT rather than ASSERT lets one run report every
// missing or unwanted part of a row; an empty saysNot checks nothing.
TEST_P(DescribeOpenFailureTest, NamesTheDeviceTheReasonAndWhatToDo) {
  const DescriptionRow& row = GetParam();
  const std::string text = DescribeOpenFailure(row.failure);
  for (const std::string& part : row.says) EXPECT_THAT(text, HasSubstr(part));
  for (const std::string& part : row.saysNot) EXPECT_THAT(text, Not(HasSubstr(part)));
}

// Starts from the LineSettings cause and adds the refused settings. Only the stop bits vary, since
// they choose the words: 1.5 stop bits gets advice to choose 1 or 2, while 2 stop bits gets the
// whole setting spelled out as "9600 bit/s, 7 data bits, even parity, 2 stop bits".
OpenFailure SettingsRefused(StopBits stopBits) {
  OpenFailure f = Cause(OpenFailureCause::LineSettings);
  f.serial = SerialSettings{9600, Parity::Even, 7, stopBits};
  return f;
}

// Several errors share one text: EACCES and EPERM mean permission, EWOULDBLOCK and EBUSY a device
// in use, ENOENT and ENODEV nothing plugged in. Errors without words of their own, such as EIO,
// fall back to the system's message with a small first letter. A port out of range comes as
// BadAddress too, so 70000 must be told from a bad host name by the number. USB ids are rewritten
// for reading, vid_04b8&pid_0202 as 04b8:0202, and an empty id becomes "unknown ids".
INSTANTIATE_TEST_SUITE_P(
    Reasons, DescribeOpenFailureTest,
    ::testing::Values(
        DescriptionRow{
            "PermissionSerial",
            DeviceFailure("/dev/ttyUSB0", EACCES, "dialout"),
            {"Permission denied on /dev/ttyUSB0", "group \"dialout\"", "sudo adduser $USER dialout", "log in again"},
            {}},
        DescriptionRow{"PermissionPrinter",
                       DeviceFailure("/dev/usb/lp0", EPERM, "lp"),
                       {"/dev/usb/lp0", "\"lp\"", "adduser $USER lp"},
                       {}},
        // Joining the group root is no advice to give.
        DescriptionRow{"PermissionRootGroup",
                       DeviceFailure("/dev/ttyS4", EACCES, "root"),
                       {"Permission denied on /dev/ttyS4", "administrator", "\"dialout\"", "\"lp\""},
                       {"adduser"}},
        DescriptionRow{"BusyWithHolders",
                       DeviceFailure("/dev/ttyUSB0", EWOULDBLOCK, "dialout", {{4711, "minicom"}, {99, "cat"}}),
                       {"/dev/ttyUSB0 is in use by another program", "minicom (process 4711)", "cat (process 99)"},
                       {"Permission"}},
        DescriptionRow{"BusyExclusiveLine",
                       DeviceFailure("/dev/ttyS0", EBUSY),
                       {"/dev/ttyS0 is in use by another program", "Close that program"},
                       {"process"}},
        DescriptionRow{"NoSuchDevice",
                       DeviceFailure("/dev/ttyUSB1", ENOENT),
                       {"There is no device /dev/ttyUSB1", "nothing is plugged in there"},
                       {}},
        DescriptionRow{
            "NoDeviceBehindNode", DeviceFailure("/dev/lp0", ENODEV), {"/dev/lp0", "nothing is plugged in"}, {}},
        DescriptionRow{
            "NotATerminal", DeviceFailure("/tmp/notes.txt", ENOTTY), {"/tmp/notes.txt is not a serial port"}, {}},
        DescriptionRow{"OtherError",
                       DeviceFailure("/dev/ttyUSB0", EIO),
                       {"/dev/ttyUSB0 cannot be opened: input/output error"},
                       {}},
        DescriptionRow{"ComBeyondDevices",
                       Cause(OpenFailureCause::NoDeviceForName, ""),
                       {"COM3: stands for no device", "--port COM3:="},
                       {}},
        DescriptionRow{
            "ModemLinesOff", Cause(OpenFailureCause::ModemLines), {"/dev/ttyUSB0", "CTS and DSR", "switched on"}, {}},
        DescriptionRow{"ModemLinesUnreadable",
                       Cause(OpenFailureCause::ModemUnreadable, "/dev/pts/3"),
                       {"/dev/pts/3", "cannot be read"},
                       {}},
        DescriptionRow{
            "OneAndAHalfStopBits", SettingsRefused(StopBits::OneAndAHalf), {"1.5 stop bits", "choose 1 or 2"}, {}},
        DescriptionRow{"SettingsRefused",
                       SettingsRefused(StopBits::Two),
                       {"/dev/ttyUSB0 refused the line settings", "9600 bit/s, 7 data bits, even parity, 2 stop bits"},
                       {}},
        DescriptionRow{"ParallelNotReady",
                       Cause(OpenFailureCause::NotReady, "/dev/lp1"),
                       {"/dev/lp1 is not ready", "out of paper"},
                       {}},
        DescriptionRow{"NoUsbInterfaces", UsbNotFound({}), {"No USB printer is plugged in", "/dev/usb/lp"}, {}},
        DescriptionRow{"UnsupportedUsbPrinters",
                       UsbNotFound({{"vid_04b8&pid_0202", "/dev/usb/lp0"}, {"", "/dev/usb/lp1"}}),
                       {"No supported printer was found", "04b8:0202 at /dev/usb/lp0", "unknown ids at /dev/usb/lp1"},
                       {}},
        DescriptionRow{"ConnectRefused",
                       ConnectFailure(ConnectResult::Refused, ECONNREFUSED, "127.0.0.1", 9101),
                       {"127.0.0.1 refused the connection on port 9101", "nothing listens there"},
                       {}},
        DescriptionRow{"ConnectTimedOut",
                       ConnectFailure(ConnectResult::TimedOut, ETIMEDOUT, "192.168.100.185"),
                       {"No answer from 192.168.100.185 port 9100 within 5 s"},
                       {}},
        DescriptionRow{"NoRouteToNetwork",
                       ConnectFailure(ConnectResult::Refused, ENETUNREACH, "127.0.0.7"),
                       {"There is no route to 127.0.0.7"},
                       {"refused"}},
        DescriptionRow{"NoRouteToHost",
                       ConnectFailure(ConnectResult::Refused, EHOSTUNREACH, "127.0.0.7"),
                       {"no route to 127.0.0.7"},
                       {}},
        DescriptionRow{"NoAddressOrName",
                       ConnectFailure(ConnectResult::BadAddress, 0, "printer..local"),
                       {"\"printer..local\" is neither an IP address", "nor a host name"},
                       {}},
        DescriptionRow{"UnknownName",
                       ConnectFailure(ConnectResult::UnknownHost, 0, "printer-3"),
                       {"No address is known for the name \"printer-3\""},
                       {"refused"}},
        DescriptionRow{"PortOutOfRange",
                       ConnectFailure(ConnectResult::BadAddress, 0, "127.0.0.1", 70000),
                       {"TCP port 70000 is not between 1 and 65535"},
                       {"host name"}},
        DescriptionRow{"OtherSocketError",
                       ConnectFailure(ConnectResult::Refused, EADDRNOTAVAIL),
                       {"The connection to 127.0.0.1 port 9100 failed: cannot assign requested address"},
                       {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A default record stands for no failure and must give empty text. RecordedCauseTest builds on
// this: it takes any words at all as proof that a recorded failure can be explained.
TEST(DescribeOpenFailure, SaysNothingWhenThePortOpened) { EXPECT_EQ(DescribeOpenFailure(OpenFailure{}), ""); }

// Only the full form vid_xxxx&pid_xxxx is turned into the short one. Whatever does not fit gives
// an empty string rather than a half-right id.
TEST(UsbIdForPeople, ShowsVendorAndProductAsLsusbDoes) {
  EXPECT_EQ(UsbIdForPeople("vid_f1b7&pid_0102"), "f1b7:0102");
  EXPECT_EQ(UsbIdForPeople(""), "");
  // A product number of two digits instead of four spoils the whole id; the valid vendor part is
  // not shown alone.
  EXPECT_EQ(UsbIdForPeople("vid_f1b7&pid_01"), "");
  // The length is right here and only the prefix is wrong, so a check of the length alone would
  // let this through.
  EXPECT_EQ(UsbIdForPeople("xxx_f1b7&pid_0102"), "");
}

// The connection records the cause of every refused open, with the device
// report of the platform.
struct CauseRow {
  // Used as the test's name, under the same GoogleTest rules as the names in the table of
  // descriptions.
  const char* name;
  std::function<void(test::FakePrinter&)> arrange;  // sets up the doubles and the port
  OpenFailureCause cause;
};

class RecordedCauseTest : public ::testing::TestWithParam<CauseRow> {};

// Each row gets a printer of its own, so no scripted fault reaches the next row. The row prepares
// the doubles before Open, which is the only call that should leave a record.
TEST_P(RecordedCauseTest, OpenRecordsWhyItFailed) {
  test::FakePrinter printer;
  GetParam().arrange(printer);
  // An ASSERT, because after an open that worked there would be no failure to look at below.
  ASSERT_EQ(printer.port->Open(), 0);
  EXPECT_EQ(printer.port->LastOpenFailure().cause, GetParam().cause);
  // Ties the two halves together: a cause that the port can record but that has no words would
  // fail here.
  EXPECT_NE(DescribeOpenFailure(printer.port->LastOpenFailure()), "");
}

// Names and sets up the port but does not open it, so that the row can still script the refusal.
// Only LineSettingsRefused asks for other stop bits than the default.
void Serial(test::FakePrinter& p, StopBits stopBits = StopBits::One) {
  p.port->SetPortName("COM1:");
  p.port->SetSerialParameters(115200, Parity::None, 8, stopBits);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RecordedCauseTest,
    ::testing::Values(CauseRow{"SerialDeviceRefused",
                               [](test::FakePrinter& p) {
                                 Serial(p);
                                 p.devices.missing = {"COM1:"};
                                 // The name in missing makes the open fail; this entry is the
                                 // report that goes with it, in the order path, error, group,
                                 // holders.
                                 p.devices.failures["COM1:"] = {"/dev/ttyUSB0", EACCES, "dialout", {}};
                               },
                               OpenFailureCause::DeviceOpen},
                      CauseRow{"ComNameWithoutDevice",
                               [](test::FakePrinter& p) {
                                 Serial(p);
                                 p.devices.missing = {"COM1:"};
                                 // The report has no path this time, since the name leads to no
                                 // device. The port must then record NoDeviceForName and not the
                                 // DeviceOpen of the row above.
                                 p.devices.failures["COM1:"] = {"", ENOENT, {}, {}};
                               },
                               OpenFailureCause::NoDeviceForName},
                      CauseRow{"ModemLinesOff",
                               [](test::FakePrinter& p) {
                                 Serial(p);
                                 // One low line is enough to refuse the port; CTS is left as the
                                 // double has it.
                                 p.devices.Script("COM1:")->dsr = false;
                               },
                               OpenFailureCause::ModemLines},
                      CauseRow{"ModemLinesUnreadable",
                               [](test::FakePrinter& p) {
                                 Serial(p);
                                 // Not being able to ask for the lines is kept apart from lines
                                 // that are off, because the advice to switch the printer on would
                                 // not fit.
                                 p.devices.Script("COM1:")->modemReadable = false;
                               },
                               OpenFailureCause::ModemUnreadable},
                      CauseRow{"LineSettingsRefused",
                               [](test::FakePrinter& p) {
                                 Serial(p, StopBits::OneAndAHalf);
                                 p.devices.Script("COM1:")->configureOk = false;
                               },
                               OpenFailureCause::LineSettings},
                      CauseRow{"ParallelNotReady",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("LPT1:");
                                 // The test of parallel ports in printer_port_test.cpp accepts
                                 // 0x80 alone, so this value, one bit more, counts as not ready.
                                 p.devices.Script("LPT1:")->parallelStatus = 0x90;
                               },
                               OpenFailureCause::NotReady},
                      CauseRow{"ParallelStatusUnreadable",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("LPT1:");
                                 // The query itself fails here, so there is no status to judge and
                                 // the cause differs from NotReady.
                                 p.devices.Script("LPT1:")->parallelQueryOk = false;
                               },
                               OpenFailureCause::StatusUnreadable},
                      CauseRow{"UsbNothingSupported",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("USB");
                                 // An interface is present, but its id is not one the port
                                 // accepts, so no device is opened.
                                 p.usb.interfaces = {{"vid_04b8&pid_0202", "sys", "/dev/usb/lp0"}};
                               },
                               OpenFailureCause::NoSupportedUsbPrinter},
                      CauseRow{"UsbSupportedButHeld",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("USB");
                                 p.usb.interfaces = {{"vid_f1b7&pid_0102", "sys", "/dev/usb/lp0"}};
                                 // The id is a supported one this time, and the fault lies in
                                 // opening its node. The user must hear that the device is held,
                                 // not that no printer was found.
                                 p.usb.heldExclusively = {"/dev/usb/lp0"};
                               },
                               OpenFailureCause::DeviceOpen},
                      CauseRow{"UsbUnavailable",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("USB");
                                 p.system.usbAvailable = false;
                               },
                               OpenFailureCause::UsbUnavailable},
                      CauseRow{"SocketNotMade",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("ETHERNET");
                                 p.tcp.script.createOk = false;
                               },
                               OpenFailureCause::SocketCreate},
                      CauseRow{"ConnectRefused",
                               [](test::FakePrinter& p) {
                                 p.port->SetPortName("ETHERNET");
                                 p.tcp.script.connectResult = ConnectResult::Refused;
                                 // The result and the error are scripted separately, just as the
                                 // record keeps them separately for the description.
                                 p.tcp.script.connectError = ECONNREFUSED;
                               },
                               OpenFailureCause::Connect}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses one port for two failures of different kinds, to show both what each record holds and that
// the second does not keep parts of the first.
TEST(RecordedCause, CarriesTheDeviceReportAndTheTarget) {
  test::FakePrinter printer;
  Serial(printer);
  printer.devices.missing = {"COM1:"};
  printer.devices.failures["COM1:"] = {"/dev/ttyUSB0", EWOULDBLOCK, "dialout", {{321, "minicom"}}};
  ASSERT_EQ(printer.port->Open(), 0);
  // Checked before the next Open, since this reference may well show the port's own record, which
  // that call writes anew.
  const OpenFailure& serial = printer.port->LastOpenFailure();
  EXPECT_EQ(serial.portName, "COM1:");
  EXPECT_EQ(serial.device.device, "/dev/ttyUSB0");
  EXPECT_EQ(serial.device.error, EWOULDBLOCK);
  // Stops the test before the index below could reach into an empty list.
  ASSERT_EQ(serial.device.holders.size(), 1u);
  EXPECT_EQ(serial.device.holders[0].pid, 321);

  printer.port->SetPortName("ETHERNET");
  printer.port->SetNetworkParameters("127.0.0.3", 9101);
  printer.tcp.script.connectResult = ConnectResult::TimedOut;
  printer.tcp.script.connectError = ETIMEDOUT;
  ASSERT_EQ(printer.port->Open(), 0);
  const OpenFailure& ethernet = printer.port->LastOpenFailure();
  EXPECT_EQ(ethernet.connect, ConnectResult::TimedOut);
  EXPECT_EQ(ethernet.address, "127.0.0.3");
  EXPECT_EQ(ethernet.tcpPort, 9101);
  // Comes from the socket's constant, not from anything the test set, so the text names the wait
  // that was really used.
  EXPECT_EQ(ethernet.connectTimeoutMs, PrinterSocket::CONNECT_TIMEOUT_MS);
  EXPECT_EQ(ethernet.device.device, "");  // nothing left over from the serial try
}

// The list keeps interfaces in the order the system gave them, including one whose id is empty;
// that one can still be named to the user by its device path.
TEST(RecordedCause, UsbListsEveryInterfaceSeen) {
  test::FakePrinter printer;
  printer.port->SetPortName("USB");
  printer.usb.interfaces = {{"vid_04b8&pid_0202", "sys0", "/dev/usb/lp0"}, {"", "sys1", "/dev/usb/lp1"}};
  ASSERT_EQ(printer.port->Open(), 0);
  const OpenFailure& f = printer.port->LastOpenFailure();
  ASSERT_EQ(f.usbSeen.size(), 2u);
  EXPECT_EQ(f.usbSeen[0].deviceId, "vid_04b8&pid_0202");
  EXPECT_EQ(f.usbSeen[1].devicePath, "/dev/usb/lp1");
}

// Opens the same port twice without Close between. A refusal over the modem lines keeps the
// handle, so the second Open also has to cope with a device still held from the first.
TEST(RecordedCause, ASuccessfulOpenClearsTheLastFailure) {
  test::FakePrinter printer;
  Serial(printer);
  printer.devices.Script("COM1:")->cts = false;
  // Without a first failure the final check would pass on a record that was never filled.
  ASSERT_EQ(printer.port->Open(), 0);
  printer.devices.Script("COM1:")->cts = true;
  ASSERT_EQ(printer.port->Open(), 1);
  EXPECT_EQ(printer.port->LastOpenFailure().cause, OpenFailureCause::None);
}

}  // namespace
}  // namespace tagwright
