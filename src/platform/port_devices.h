#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tagwright {

// Serial line settings. The values are numbered as the main window's
// lists show them.
enum class Parity : int { None = 0, Odd = 1, Even = 2 };
enum class StopBits : int { One = 0, OneAndAHalf = 1, Two = 2 };

struct SerialSettings {
  int baudRate = 0;
  Parity parity = Parity::None;
  int dataBits = 0;
  StopBits stopBits = StopBits::One;
};

// Read and write time-outs of a serial device, in milliseconds. A read of
// n bytes waits at most n * readTotalMultiplier + readTotalConstant for all
// n bytes (readInterval is kept for completeness: 0 means unused); a write
// of n bytes gives up after n * writeTotalMultiplier + writeTotalConstant.
struct CommTimeouts {
  uint32_t readIntervalTimeout = 0;
  uint32_t readTotalTimeoutMultiplier = 0;
  uint32_t readTotalTimeoutConstant = 0;
  uint32_t writeTotalTimeoutMultiplier = 0;
  uint32_t writeTotalTimeoutConstant = 0;
};

// The time-outs in force after a serial open.
constexpr CommTimeouts NORMAL_COMM_TIMEOUTS{0, 1, 3000, 1, 3000};

// One open device (serial, parallel or USB printer node). Closing is the
// destructor's job.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // Bytes that reached the device's far end (fewer than asked when the
  // time-out ran out; bytes still queued then count as not written and are
  // not sent later), or -1 when the device refused the write.
  virtual long Write(const char* data, size_t count) = 0;
  // Bytes read, 0 when nothing arrived in the device's wait, -1 on failure.
  virtual long Read(char* buffer, size_t maximum) = 0;
  // Lets output still on its way finish (within a bounded wait), then
  // discards stale input. Output that Write counted is never thrown away.
  virtual bool Purge() = 0;
};

class SerialDevice : public PortDevice {
 public:
  // Clear-to-send and data-set-ready; false when the lines can't be read.
  virtual bool GetModemStatus(bool& cts, bool& dsr) = 0;
  // Applies speed, data bits, parity and stop bits, RTS/CTS output flow
  // control, DTR and RTS on, no XON/XOFF. False when refused.
  virtual bool Configure(const SerialSettings& settings) = 0;
  virtual bool SetTimeouts(const CommTimeouts& timeouts) = 0;
};

class ParallelDevice : public PortDevice {
 public:
  // The port status in the form the connection logic checks: 0x80 alone
  // means selected and ready (not busy, paper present, on line, no error).
  virtual bool QueryStatus(uint8_t& status) = 0;
};

// A process that has a device open, as the system tells it.
struct DeviceHolder {
  int pid = 0;
  std::string name;
};

// What the last device open found out, so that a refused open can say why.
struct DeviceOpenReport {
  std::string device;                 // the node it tried; empty when the port name stands for none
  int error = 0;                      // the system's error number (errno) when it failed, else 0
  std::string group;                  // the group that owns the node, when there is one
  std::vector<DeviceHolder> holders;  // who else has it open, when it was busy
};

// Opens devices by the connection's logical port name ("COM1:", "LPT2:")
// or, for USB, by the node path that the USB search found.
class DeviceOpener {
 public:
  virtual ~DeviceOpener() = default;
  // Exclusive opens; nullptr on failure.
  virtual std::unique_ptr<SerialDevice> OpenSerial(const std::string& portName) = 0;
  virtual std::unique_ptr<ParallelDevice> OpenParallel(const std::string& portName) = 0;
  virtual std::unique_ptr<PortDevice> OpenUsb(const std::string& devicePath) = 0;
  // The device and outcome of the last open above.
  virtual DeviceOpenReport LastOpenReport() const { return {}; }
};

}  // namespace tagwright
