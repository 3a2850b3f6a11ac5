/*
 * Turns the record of a failed open into text for the user. The cause picks the sentence, and for
 * device and connect failures a second choice by errno or connect result refines it. Causes with a
 * known remedy name it; the rest fall back on the system's own error text. Nothing here touches a
 * device or socket: the wording depends on the record and, for unlisted errors, on strerror.
 */
#include "port/open_failure.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace tagwright {

namespace {

// The first letter is lowered because the text always follows a colon inside a sentence. The cast
// to unsigned char matters: tolower is undefined for negative char values.
std::string SystemText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Gives, for two holders with pids 812 and 900 where the second has no name, "cat (process 812), a
// program (process 900)".
std::string Holders(const std::vector<DeviceHolder>& holders) {
  std::string list;
  for (const DeviceHolder& h : holders) {
    if (!list.empty()) list += ", ";
    list += (h.name.empty() ? std::string("a program") : h.name) + " (process " + std::to_string(h.pid) + ")";
  }
  return list;
}

// Whole seconds are shortened, others stay exact: 3000 gives "3 s", 2500 gives "2500 ms".
std::string Seconds(int ms) {
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

// Chooses by the errno of the open. Errors that call for the same action from the user share one
// sentence.
std::string DeviceOpenText(const DeviceOpenReport& d) {
  const std::string& path = d.device;
  switch (d.error) {
    case EACCES:
    case EPERM:
      // With no group, or only root, joining a group is no remedy to suggest, so the text speaks
      // of the administrator instead.
      if (d.group.empty() || d.group == "root")
        return "Permission denied on " + path +
               ". Only the administrator may open it; ask for access to the device (on Debian serial "
               "ports belong to the group \"dialout\", printers to the group \"lp\").";
      return "Permission denied on " + path + ", which belongs to the group " + Quoted(d.group) +
             ". Add your user to that group (sudo adduser $USER " + d.group + ") and log in again.";
    case EBUSY:
    case EWOULDBLOCK:
      // The holders may not be known even though the device is busy, so the text must also work
      // without them.
      if (d.holders.empty()) return path + " is in use by another program. Close that program and connect again.";
      return path + " is in use by another program: " + Holders(d.holders) + ". Close it and connect again.";
    case ENOENT:
    case ENODEV:
    case ENXIO: return "There is no device " + path + ": nothing is plugged in there.";
    case ENOTTY: return path + " is not a serial port.";
    // Without an errno there is nothing for SystemText to explain; strerror(0) would describe a
    // success.
    case 0: return path + " cannot be opened.";
    default: return path + " cannot be opened: " + SystemText(d.error) + ".";
  }
}

// An empty list and a list without a supported model are different situations for the user, so
// each has its own sentence.
std::string UsbNotFoundText(const std::vector<SeenUsbInterface>& seen) {
  if (seen.empty()) return "No USB printer is plugged in: the system shows no USB printer interface (/dev/usb/lp*).";
  std::string list;
  for (const SeenUsbInterface& s : seen) {
    if (!list.empty()) list += ", ";
    // Empty when the id lacks the expected form, which is then shown as "unknown ids" beside the
    // device path.
    std::string id = UsbIdForPeople(s.deviceId);
    list += (id.empty() ? std::string("unknown ids") : id) + " at " + s.devicePath;
  }
  return "No supported printer was found among the USB printer interfaces: " + list + ".";
}

// The connect result is judged first, as it is more exact than an errno; socketError decides only
// for the results not handled above the switch.
std::string ConnectText(const OpenFailure& f) {
  const std::string where = f.address + " port " + std::to_string(f.tcpPort);
  if (f.connect == ConnectResult::BadAddress) {
    // BadAddress covers a bad port as well as a bad host. The port is tested first, so 70000 is
    // reported as out of range even if the address is also wrong.
    if (f.tcpPort < 1 || f.tcpPort > 65535)
      return "The TCP port " + std::to_string(f.tcpPort) + " is not between 1 and 65535.";
    return Quoted(f.address) +
           " is neither an IP address (such as 192.168.100.185 or ::1) nor a host name (such as "
           "printer-3.example.com).";
  }
  if (f.connect == ConnectResult::UnknownHost)
    return "No address is known for the name " + Quoted(f.address) +
           ". Check its spelling, or give the printer's IP address.";
  if (f.connect == ConnectResult::TimedOut)
    return "No answer from " + where + " within " + Seconds(f.connectTimeoutMs) +
           ". Check the address, the cable and that the printer is switched on.";
  switch (f.socketError) {
    case ENETUNREACH:
    case EHOSTUNREACH:
      return "There is no route to " + f.address +
             ": it is not on a network this computer reaches. Check the address and the computer's "
             "network settings.";
    // Here the system gave up by itself, so the text names no time, unlike the TimedOut case,
    // which quotes our own bound.
    case ETIMEDOUT:
      return "No answer from " + where + ". Check the address, the cable and that the printer is switched on.";
    // A failure without an errno is worded like a refused connection.
    case 0:
    case ECONNREFUSED:
      return f.address + " refused the connection on port " + std::to_string(f.tcpPort) +
             ": nothing listens there. Check the port (the printer's raw port is normally 9100).";
    default: return "The connection to " + where + " failed: " + SystemText(f.socketError) + ".";
  }
}

// The enum values index the tables, so the entries must stay in the order of Parity and StopBits.
// A value outside 0..2 reads "unknown" instead of running past the table.
std::string SerialSettingsText(const SerialSettings& s) {
  static const char* PARITY[] = {"no", "odd", "even"};
  static const char* STOP[] = {"1", "1.5", "2"};
  const int p = static_cast<int>(s.parity), b = static_cast<int>(s.stopBits);
  std::string parity = p >= 0 && p <= 2 ? PARITY[p] : "unknown";
  std::string stop = b >= 0 && b <= 2 ? STOP[b] : "unknown";
  return std::to_string(s.baudRate) + " bit/s, " + std::to_string(s.dataBits) + " data bits, " + parity + " parity, " +
         stop + " stop bits";
}

}  // namespace

std::string UsbIdForPeople(const std::string& deviceId) {
  // "vid_" 4 hex "&pid_" 4 hex
  if (deviceId.size() != 17 || deviceId.compare(0, 4, "vid_") != 0 || deviceId.compare(8, 5, "&pid_") != 0) return {};
  // The 17 characters are 4 + 4 + 5 + 4, so the vendor digits start at 4 and the product digits at
  // 13. Only length and fixed parts are checked, not that the digits are hexadecimal.
  return deviceId.substr(4, 4) + ":" + deviceId.substr(13, 4);
}

// Reads only the fields that belong to the cause; the others may still hold their defaults.
std::string DescribeOpenFailure(const OpenFailure& f) {
  const std::string& path = f.device.device;
  switch (f.cause) {
    case OpenFailureCause::None: return {};
    case OpenFailureCause::NoDeviceForName:
      return f.portName +
             " stands for no device: fewer serial devices were present when Tagwright started. "
             "Plug the adapter in and start Tagwright again, or name the device with --port " +
             f.portName + "=/dev/ttyUSB0.";
    case OpenFailureCause::DeviceOpen: return DeviceOpenText(f.device);
    case OpenFailureCause::ModemLines:
      return "The printer on " + path +
             " does not hold CTS and DSR on. Check that it is switched on and that the cable carries the "
             "handshake lines.";
    case OpenFailureCause::ModemUnreadable:
      return "The handshake lines (CTS, DSR) of " + path + " cannot be read: it is not a serial port with modem lines.";
    case OpenFailureCause::LineSettings:
      // Tested before the general text because this setting can be named as the reason, with a
      // choice that helps.
      if (f.serial.stopBits == StopBits::OneAndAHalf)
        return "Serial ports on Linux have no 1.5 stop bits: choose 1 or 2.";
      return path + " refused the line settings (" + SerialSettingsText(f.serial) + ").";
    case OpenFailureCause::NotReady:
      return "The printer on " + path + " is not ready: it is off line, out of paper, busy or reports an error.";
    case OpenFailureCause::StatusUnreadable:
      return "The printer status of " + path + " cannot be read: it is not a parallel port.";
    case OpenFailureCause::UsbUnavailable: return "USB printing is not available on this system.";
    case OpenFailureCause::NoSupportedUsbPrinter: return UsbNotFoundText(f.usbSeen);
    // The errno text is added only when there is one; otherwise the sentence just ends.
    case OpenFailureCause::SocketCreate:
      return "No network socket could be made" +
             (f.socketError ? ": " + SystemText(f.socketError) + "." : std::string("."));
    case OpenFailureCause::Connect: return ConnectText(f);
  }
  // Reached only by a value that is no enumerator; the switch has no default, so compilers can
  // warn when a new cause lacks a text.
  return {};
}

}  // namespace tagwright
