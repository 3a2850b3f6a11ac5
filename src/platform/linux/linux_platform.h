#pragma once
// The Linux operating-system layer: serial ports through termios, parallel
// ports through /dev/lpN, USB printers through libudev and /dev/usb/lpN, TCP
// through POSIX sockets with poll.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

struct addrinfo;
struct udev;
struct udev_monitor;

namespace tagwright::linux_platform {

// Where the logical port names lead.
//  - "LPTn:" is /dev/lp(n-1).
//  - "COMn:" is the n-th serial device present when the program starts,
//    counting USB serial adapters first (/dev/ttyUSB0, 1, ..., then
//    /dev/ttyACM0, 1, ...) and then the built-in ports (/dev/ttyS0, 1, ...),
//    each group in number order. A COM name beyond the devices present
//    stands for nothing and fails to open.
//  - An explicit mapping (--port COM1:=/dev/ttyUSB3) overrides the rule.
class PortNameMap {
 public:
  // Scans devDir (normally "/dev") for serial devices.
  explicit PortNameMap(const std::string& devDir = "/dev");
  void SetOverride(const std::string& portName, const std::string& devicePath);
  // The device for a port name; empty when it stands for nothing.
  std::string DeviceFor(const std::string& portName) const;
  // Counts the serial devices again (an adapter came or went).
  void Rescan();

 private:
  std::vector<std::string> serialDevices_;
  std::string devDir_;
  std::map<std::string, std::string> overrides_;
};

// What udev knows of a serial device, for people: "FTDI FT232R USB UART"
// (vendor and model); empty when it knows nothing (a built-in port, a pty).
std::string SerialDeviceName(const std::string& devicePath);

// Watches udev for serial devices that come or go (a USB adapter plugged
// in or out). Fd() is -1 when udev cannot be watched.
class SerialHotplugMonitor {
 public:
  SerialHotplugMonitor();
  ~SerialHotplugMonitor();
  SerialHotplugMonitor(const SerialHotplugMonitor&) = delete;
  SerialHotplugMonitor& operator=(const SerialHotplugMonitor&) = delete;
  // Readable when events are waiting.
  int Fd() const;
  // Reads the waiting events; true when a counted serial device (ttyUSB,
  // ttyACM, ttyS) was added or removed.
  bool TakeEvents();

 private:
  ::udev* context_ = nullptr;
  ::udev_monitor* monitor_ = nullptr;
};

// Reads CTS and DSR of an open serial device. A pseudo-terminal has no
// modem lines, so tests that need a printer that is off on one supply the
// state through a double.
class ModemStatusSource {
 public:
  virtual ~ModemStatusSource() = default;
  virtual bool Get(int fd, bool& cts, bool& dsr) = 0;
};
ModemStatusSource& IoctlModemStatus();

// What a TIOCMGET result means for the open check: a device that reports
// its lines gives them as they are; a device without modem-control lines
// (the call fails with ENOTTY or EINVAL: a pseudo-terminal, some adapters)
// counts as CTS and DSR on. Any other failure: false.
bool ModemLinesFromIoctl(int result, int error, int lines, bool& cts, bool& dsr);

// The output queue of a serial device: bytes the kernel accepted from a
// write but has not put on the line yet. Tests replace it where a
// pseudo-terminal has no queue of its own (a printer holding CTS low).
class OutputQueue {
 public:
  virtual ~OutputQueue() = default;
  // Bytes still queued; 0 when empty or when the device cannot tell.
  virtual long Pending(int fd) = 0;
  // Takes the queued bytes off the queue without sending them, at most
  // the last write's own count; returns how many were taken off.
  virtual long Withdraw(int fd, long atMost) = 0;
};
OutputQueue& IoctlOutputQueue();

// The calls that a printer node (/dev/lpN, /dev/usb/lpN) takes. The Linux
// devices make them on a descriptor; tests stand in nodes whose timing is
// their own (a transfer that completes later, a port that stays busy).
class PrinterNode {
 public:
  virtual ~PrinterNode() = default;
  // As write(2) and read(2) on a non-blocking descriptor: -1 with errno set.
  virtual long Write(const char* data, size_t count) = 0;
  virtual long Read(char* buffer, size_t maximum) = 0;
  // As poll(2) on the node: the events that came within waitMs (0: none).
  virtual short Wait(short events, int waitMs) = 0;
  // LPGETSTATUS; false when refused.
  virtual bool QueryStatus(int& lpStatus) = 0;
};

// Maps the Linux parallel status bits (LPGETSTATUS) onto the check the
// connection makes: 0x80 when the printer is selected and neither busy, out
// of paper nor in error; 0 otherwise.
uint8_t ParallelStatusFromLp(int lpStatus);

// How long the device loops sleep between attempts on a device that cannot
// be waited on (a parallel port, a full serial queue being watched).
constexpr int DEVICE_PACE_MS = 5;

// The opens below leave errno as the failing step set it (EACCES, EBUSY,
// EWOULDBLOCK for a lock another program holds, ENOENT, ENOTTY for a node
// that is no terminal).
std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path, ModemStatusSource& modem,
                                               OutputQueue& queue = IoctlOutputQueue(), Clock& clock = SystemClock());
std::unique_ptr<ParallelDevice> OpenParallelDevice(const std::string& path, Clock& clock = SystemClock());
std::unique_ptr<PortDevice> OpenUsbPrinterDevice(const std::string& path, Clock& clock = SystemClock());
// The same devices over a node of the caller's.
std::unique_ptr<ParallelDevice> ParallelDeviceOn(std::unique_ptr<PrinterNode> node, Clock& clock);
std::unique_ptr<PortDevice> UsbPrinterDeviceOn(std::unique_ptr<PrinterNode> node, Clock& clock);

// Processes that have the node open, from procDir/<pid>/fd; only those
// whose descriptors this user may look at.
std::vector<DeviceHolder> ProcessesHolding(const std::string& devicePath, const std::string& procDir = "/proc");
// The report of an open of devicePath that failed with error (an errno):
// the node's group and, when it was busy, who holds it.
DeviceOpenReport ReportOpenFailure(const std::string& devicePath, int error);

// Enumerates /sys/class/usbmisc through libudev.
class UdevUsbBus : public UsbBus {
 public:
  bool Enumerate(std::vector<UsbPrinterInterface>& interfaces) override;
  bool CanOpenShared(const std::string& devicePath) override;
  DeviceOpenReport LastSharedOpenReport() const override { return sharedOpenReport_; }

 private:
  DeviceOpenReport sharedOpenReport_;
};

// Builds the device ID that the model table compares, from sysfs idVendor
// and idProduct texts ("0a5f", "00C1" -> "vid_0a5f&pid_00c1"); empty when
// either is not four hexadecimal digits.
std::string UsbDeviceId(const std::string& idVendor, const std::string& idProduct);

// Creates or empties path for writing, readable by its owner only (the
// byte trace holds passwords). nullptr with errno set on failure; a pipe
// that nobody reads fails at once with ENXIO rather than waiting.
std::FILE* OpenPrivateFile(const std::string& path);

// How a host name becomes addresses: getaddrinfo(3), or a test's stand-in
// (a resolver that never answers, a name it does not know).
using HostLookup = std::function<int(const char* host, const char* service, const addrinfo* hints, addrinfo** result)>;

// A TCP client socket. sendBufferBytes > 0 sets SO_SNDBUF before the
// connect (tests make it small to fill a connection quickly). Numbers
// connect as they are; names go through lookup (empty: getaddrinfo).
std::unique_ptr<TcpSocket> NewPosixTcpSocket(int sendBufferBytes = 0, HostLookup lookup = {});

// Makes the process safe for sockets: a send to a closed connection must
// not kill it. False when that cannot be set up.
bool PrepareProcessForSockets();

// The whole layer, owning its parts.
class LinuxPlatform {
 public:
  explicit LinuxPlatform(const std::string& devDir = "/dev");
  ~LinuxPlatform();
  Platform Get();
  PortNameMap& Names() { return names_; }
  // Tests of the serial path over a pseudo-terminal replace the modem lines
  // and the output queue, and may run everything on a clock of their own.
  void SetModemStatusSource(ModemStatusSource* source);
  void SetOutputQueue(OutputQueue* queue);
  void SetClock(Clock* clock);
  // The send buffer of new TCP connections; 0 leaves the system's.
  void SetSocketSendBuffer(int bytes);

 private:
  class Opener;
  class System;
  class SocketFactory;
  PortNameMap names_;
  std::unique_ptr<Opener> opener_;
  std::unique_ptr<System> system_;
  std::unique_ptr<SocketFactory> sockets_;
  UdevUsbBus usb_;
  Clock* clock_ = &SystemClock();
};

}  // namespace tagwright::linux_platform
