#pragma once
// One printer's connection as a run makes it: its own platform layer and
// PrinterPort, the windows' alerts turned into messages, the spooler guard
// around a serial or parallel line, and the connect that the main window's
// Connect makes.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/core/spooler_port_guard.h"
#include "cli/cli_options.h"
#include "cli/job.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/spooler_linux.h"
#include "port/printer_port.h"
#include "port/trace_sink.h"

namespace tagwright::cli {

// The guard of every serial and parallel line of the run, shared by all its
// printers, safe to call from any thread. Each line is guarded under a name
// of its own; Restore gives every queue back (at the end of the run, and on
// every way out).
class RunSpoolerGuard {
 public:
  RunSpoolerGuard();
  // Moves the queues that print to device off it. Nothing once Close ran.
  void Guard(const std::string& device);
  // Gives every queue back; later Guard calls do nothing.
  void Close();

 private:
  std::mutex mutex_;
  bool closed_ = false;
  int lines_ = 0;
  linux_platform::PortNameMap lineNames_;
  linux_platform::LinuxPortDeviceNames deviceNames_;
  linux_platform::CupsSpooler spooler_;
  linux_platform::FileSpoolerJournal journal_;
  SpoolerPortGuard guard_;
};

class PrinterSession {
 public:
  using Message = std::function<void(const std::string&)>;
  // guard may be null when the line is neither serial nor parallel; trace
  // may be null (no trace).
  PrinterSession(const PrinterTarget& target, RunSpoolerGuard* guard, TraceSink* trace, Message message);
  ~PrinterSession();

  // Guards the spooler, opens the port ("Cannot open port!" and why, as a
  // message, when it will not open). True when open.
  bool Connect();
  void Disconnect();
  PrinterPort& Port() { return *port_; }

 private:
  class Alerts;
  class OneUsbDevice;
  const PrinterTarget& target_;
  RunSpoolerGuard* guard_;
  Message message_;
  std::unique_ptr<Alerts> alerts_;
  std::unique_ptr<linux_platform::LinuxPlatform> linux_;
  std::unique_ptr<OneUsbDevice> usb_;
  std::unique_ptr<PrinterPort> port_;
};

}  // namespace tagwright::cli
