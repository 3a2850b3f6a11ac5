#pragma once
// Why a port did not open, in words for the user: the system's error and
// what is known of the device, turned into one or two sentences that say
// what to do. Plain code, table-tested.
#include <string>
#include <vector>

#include "platform/port_devices.h"
#include "platform/tcp_socket.h"

namespace tagwright {

enum class OpenFailureCause {
  None,                   // opened, or nothing was tried
  NoDeviceForName,        // a COM name beyond the serial devices present
  DeviceOpen,             // the device node did not open: see error
  ModemLines,             // CTS or DSR off
  ModemUnreadable,        // the modem lines cannot be read
  LineSettings,           // the serial line settings were refused
  NotReady,               // the parallel printer reports busy, off line or no paper
  StatusUnreadable,       // the parallel status cannot be read
  UsbUnavailable,         // no USB printing on this system
  NoSupportedUsbPrinter,  // none of the USB printer interfaces is a supported model
  SocketCreate,           // no socket could be made
  Connect,                // the TCP connect failed: see connect and error
};

// One USB printer interface as the search saw it.
struct SeenUsbInterface {
  std::string deviceId;    // "vid_0a5f&pid_00c1"; empty when the ids were unreadable
  std::string devicePath;  // "/dev/usb/lp0"
};

struct OpenFailure {
  OpenFailureCause cause = OpenFailureCause::None;
  std::string portName;     // "COM1:", "LPT1:", "USB", "ETHERNET"
  DeviceOpenReport device;  // the device, its group and holders, the errno
  SerialSettings serial;    // the settings tried (LineSettings)
  std::vector<SeenUsbInterface> usbSeen;
  ConnectResult connect = ConnectResult::Connected;
  int socketError = 0;  // errno of the socket create or connect
  std::string address;  // Ethernet target
  int tcpPort = 0;
  int connectTimeoutMs = 0;  // the bound of the connect
};

// One paragraph for the box's second line; empty for OpenFailureCause::None.
std::string DescribeOpenFailure(const OpenFailure& failure);

// "vid_0a5f&pid_00c1" -> "0a5f:00c1", the form lsusb prints.
std::string UsbIdForPeople(const std::string& deviceId);

}  // namespace tagwright
