/*
 * Connects to one printer, runs a job on it and disconnects, and keeps the spooler off the lines
 * in use. RunOnPrinter builds a PrinterSession, which assembles the platform and the port for the
 * target, then calls Connect, the job and Disconnect in that order. A RunSpoolerGuard can be
 * shared by several sessions: each registers its device before opening, and one Close restores
 * them all at the end.
 */
#include "cli/printer_session.h"

#include "port/connection_settings.h"
#include "port/open_failure.h"

namespace tagwright::cli {

// Copies the text, turning each CR, with the LF after it if there is one, into a single LF:
// "a\r\nb\rc" becomes "a\nb\nc". A lone LF is kept.
std::string AsLines(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

RunSpoolerGuard::RunSpoolerGuard()
    : lineNames_("/nonexistent"),
      deviceNames_(lineNames_),
      spooler_(SystemClock()),
      journal_(linux_platform::FileSpoolerJournal::DefaultFolder()),
      guard_(spooler_, journal_, deviceNames_) {
  // What earlier runs that were killed left on the null device goes back first.
  RecoverSpoolerJournals(spooler_, journal_, deviceNames_);
}

// Each call gets a fresh name ("line1", "line2", ...) bound to its device, so printers whose own
// port names are the same do not collide. Locked because fleet workers connect at the same time.
void RunSpoolerGuard::Guard(const std::string& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || device.empty()) return;
  const std::string line = "line" + std::to_string(++lines_);
  lineNames_.SetOverride(line, device);
  guard_.Guard(line);
}

// closed_ is set under the same lock as the restore, so a worker that connects late cannot guard a
// line that nobody would restore.
void RunSpoolerGuard::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  guard_.Restore();
}

class PrinterSession::Alerts : public PortAlerts {
 public:
  explicit Alerts(Message message) : message_(std::move(message)) {}
  void Alert(const std::string& text, const std::string&, AlertIcon) override { message_(AsLines(text)); }

 private:
  Message message_;
};

// The USB search of the connection, shown only the one node the command
// line named.
class PrinterSession::OneUsbDevice : public UsbBus {
 public:
  OneUsbDevice(UsbBus& bus, std::string node) : bus_(bus), node_(std::move(node)) {}
  // Appends just the entries whose path equals the node exactly. When none matches nothing is
  // added, yet the result still tells whether the bus itself could be listed.
  bool Enumerate(std::vector<UsbPrinterInterface>& interfaces) override {
    std::vector<UsbPrinterInterface> all;
    const bool listed = bus_.Enumerate(all);
    for (UsbPrinterInterface& i : all)
      if (i.devicePath == node_) interfaces.push_back(std::move(i));
    return listed;
  }
  bool CanOpenShared(const std::string& devicePath) override { return bus_.CanOpenShared(devicePath); }
  DeviceOpenReport LastSharedOpenReport() const override { return bus_.LastSharedOpenReport(); }
  void ResetConfigFlags(const std::vector<std::string>& keyNames) override { bus_.ResetConfigFlags(keyNames); }

 private:
  UsbBus& bus_;
  std::string node_;
};

PrinterSession::PrinterSession(const PrinterTarget& target, RunSpoolerGuard* guard, TraceSink* trace, Message message)
    : target_(target), guard_(guard), message_(std::move(message)), alerts_(std::make_unique<Alerts>(message_)) {
  const PortKind kind = target.connection.kind;
  // Ethernet needs no device names: the scan of /dev is left out.
  linux_ = std::make_unique<linux_platform::LinuxPlatform>(kind == PortKind::Ethernet ? "/nonexistent" : "/dev");
  // The changes to this platform must come before the port is built from it, or the port would
  // search the whole USB bus instead of the named node.
  Platform platform = linux_->Get();
  if (!target.device.empty()) {
    if (kind == PortKind::Usb) {
      usb_ = std::make_unique<OneUsbDevice>(*platform.usb, target.device);
      platform.usb = usb_.get();
    } else {
      linux_->Names().SetOverride(target.connection.portName, target.device);
    }
  }
  port_ = std::make_unique<PrinterPort>(platform, *alerts_);
  if (trace) port_->SetTraceSink(trace);
}

// Defined here because Alerts and OneUsbDevice are complete types only in this file, and deleting
// them needs that.
PrinterSession::~PrinterSession() = default;

bool PrinterSession::Connect() {
  const PortKind kind = target_.connection.kind;
  // The guard comes before Open, so the spooler is off the line by the time the port is opened.
  if (guard_ && (kind == PortKind::Serial || kind == PortKind::Parallel))
    guard_->Guard(linux_->Names().DeviceFor(target_.connection.portName));
  ApplyConnection(*port_, target_.connection);
  if (!port_->Open()) {
    std::string text = "Cannot open port!\n\nPlease check printer and cable.";
    const std::string why = DescribeOpenFailure(port_->LastOpenFailure());
    if (!why.empty()) text += "\n" + why;
    message_(text);
    return false;
  }
  // As the main window does: USB opens around each transfer.
  if (kind == PortKind::Usb) port_->Close();
  return true;
}

void PrinterSession::Disconnect() { port_->Close(); }

int RunOnPrinter(const PrinterTarget& target, Job& job, RunSpoolerGuard* guard, TraceSink* trace, JobIo& io) {
  PrinterSession session(target, guard, trace, io.message);
  // Connect has already sent the reason through io.message, so only the status is returned and the
  // job never runs.
  if (!session.Connect()) return EXIT_PRINTER;
  JobContext context{&session.Port(), &target, io};
  const int status = job.Run(context);
  session.Disconnect();
  return status;
}

}  // namespace tagwright::cli
