/*
 * Opens, writes, reads and closes one printer connection over four transports, chosen from the
 * port name at each open. Serial and parallel use the handle that Open left; USB opens and closes
 * around each transfer unless keepOpen_ is set; Ethernet connects anew for every write and reads
 * the reply from that same connection. So on Ethernet a read must follow the write it answers.
 * Each open starts a fresh openFailure_, which the opening steps fill in as they go, and the
 * pieces moved are passed to the trace sink, if one is set.
 */
#include "port/printer_port.h"

#include <cstring>

#include "port/usb_device_search.h"
#include "port/usb_model_table.h"

namespace tagwright {

// Whether parallel status can be queried is asked once here and holds for the port's lifetime.
PrinterPort::PrinterPort(const Platform& platform, PortAlerts& alerts)
    : platform_(platform),
      alerts_(alerts),
      parallelStatusAvailable_(platform.system->ParallelStatusAvailable()),
      socket_(*platform.tcp, *platform.clock, alerts) {}

PrinterPort::~PrinterPort() = default;

void PrinterPort::SetPortName(const std::string& name) { portName_ = name; }

void PrinterPort::SetSerialParameters(int baudRate, Parity parity, int dataBits, StopBits stopBits) {
  serial_ = SerialSettings{baudRate, parity, dataBits, stopBits};
}

void PrinterPort::SetNetworkParameters(const std::string& address, int port) { socket_.SetTarget(address, port); }

// serialHandle_ points into the object handle_ owns, so both are cleared together; otherwise
// SetTimeouts would use a destroyed device.
void PrinterPort::ReleaseHandle() {
  handle_.reset();
  serialHandle_ = nullptr;
}

// Returns 0 so that an opening step can record its cause and fail in one statement.
int PrinterPort::Refused(OpenFailureCause cause) {
  openFailure_.cause = cause;
  return 0;
}

// Only successful opens raise the connection number, so transfers sharing a number in the trace
// went over the same open.
int PrinterPort::Open() {
  if (!OpenTransport()) return 0;
  ++traceConn_;
  // OpenUsb fills the device report only on failure, so USB takes its peer from devicePath_;
  // serial and parallel fill the report on success too.
  if (kind_ == PortKind::Ethernet)
    tracePeer_ = socket_.Address() + ":" + std::to_string(socket_.Port());
  else
    tracePeer_ = kind_ == PortKind::Usb ? devicePath_ : openFailure_.device.device;
  return 1;
}

// Must be called before the connection's kind or peer changes. Failed and empty transfers (count 0
// or below) leave no line.
void PrinterPort::Trace(TraceDirection direction, const char* data, long count) {
  static const char* INTERFACES[] = {"serial", "parallel", "usb", "ethernet"};
  if (!trace_ || count <= 0) return;
  // The names stand in the order of PortKind's values; the mask keeps the index within the four
  // entries.
  trace_->Transfer(
      {direction, INTERFACES[static_cast<int>(kind_) & 3], tracePeer_, traceConn_, data, static_cast<size_t>(count)});
}

// Clears the previous failure first, so nothing from an older attempt mixes with this one. COM,
// LPT and ETHERNET are matched as prefixes, USB as the whole name.
int PrinterPort::OpenTransport() {
  openFailure_ = OpenFailure{};
  openFailure_.portName = portName_;
  if (portName_.compare(0, 3, "COM") == 0) {
    kind_ = PortKind::Serial;
    return OpenSerial();
  }
  if (portName_.compare(0, 3, "LPT") == 0) {
    kind_ = PortKind::Parallel;
    return OpenParallel();
  }
  if (portName_ == "USB") {
    kind_ = PortKind::Usb;
    return OpenUsb();
  }
  if (portName_.compare(0, 8, "ETHERNET") == 0) {
    kind_ = PortKind::Ethernet;
    if (socket_.ConnectToPrinter()) return 1;
    // The socket keeps its own failure record; it is copied so that LastOpenFailure serves all
    // four transports alike.
    const PrinterSocket::ConnectFailure& why = socket_.LastConnectFailure();
    openFailure_.connect = why.result;
    openFailure_.socketError = why.error;
    openFailure_.address = socket_.Address();
    openFailure_.tcpPort = socket_.Port();
    openFailure_.connectTimeoutMs = PrinterSocket::CONNECT_TIMEOUT_MS;
    return Refused(why.createFailed ? OpenFailureCause::SocketCreate : OpenFailureCause::Connect);
  }
  return 0;
}

int PrinterPort::OpenSerial() {
  // The old device is let go before the new open, which may name the same one.
  ReleaseHandle();
  std::unique_ptr<SerialDevice> device = platform_.devices->OpenSerial(portName_);
  openFailure_.device = platform_.devices->LastOpenReport();
  // A report without a device path means the name stood for no device; with a path, the device was
  // there to try but did not open.
  if (!device)
    return Refused(openFailure_.device.device.empty() ? OpenFailureCause::NoDeviceForName
                                                      : OpenFailureCause::DeviceOpen);
  // Taken before the move, which leaves device empty.
  SerialDevice* serial = device.get();
  handle_ = std::move(device);
  serialHandle_ = serial;
  // A failure from here on keeps the handle until the next Open or Close.
  bool cts = false, dsr = false;
  if (!serial->GetModemStatus(cts, dsr)) return Refused(OpenFailureCause::ModemUnreadable);
  // Both lines must be on, and this is checked before any setting is changed.
  if (!cts || !dsr) return Refused(OpenFailureCause::ModemLines);
  // Recorded ahead of Configure so that a refusal can name the settings tried.
  openFailure_.serial = serial_;
  if (!serial->Configure(serial_)) return Refused(OpenFailureCause::LineSettings);
  if (!serial->SetTimeouts(NORMAL_COMM_TIMEOUTS)) return Refused(OpenFailureCause::LineSettings);
  serial->Purge();
  return 1;
}

// The device stays in a local until all checks pass, so a refused printer is closed on return and,
// unlike serial, leaves no handle.
int PrinterPort::OpenParallel() {
  ReleaseHandle();
  std::unique_ptr<ParallelDevice> device = platform_.devices->OpenParallel(portName_);
  openFailure_.device = platform_.devices->LastOpenReport();
  if (!device) return Refused(OpenFailureCause::DeviceOpen);
  if (parallelStatusAvailable_) {
    uint8_t status = 0;
    if (!device->QueryStatus(status)) return Refused(OpenFailureCause::StatusUnreadable);
    // Exactly 0x80 counts as ready; any other bit pattern is refused.
    if (status != 0x80) return Refused(OpenFailureCause::NotReady);
  }
  device->Purge();
  handle_ = std::move(device);
  return 1;
}

int PrinterPort::OpenUsb() {
  ReleaseHandle();  // a failed open leaves no handle behind
  if (!platform_.system->UsbTransportAvailable()) return Refused(OpenFailureCause::UsbUnavailable);
  std::string found;
  // The search yields both the path and the model index; the index is needed again below for
  // ResetConfigFlags.
  if (!UsbDeviceSearch(*platform_.usb, found, usbModelIndex_)) {
    ExplainUsbSearch();
    return 0;
  }
  devicePath_ = found;
  handle_ = platform_.devices->OpenUsb(devicePath_);
  if (!handle_) {
    openFailure_.device = platform_.devices->LastOpenReport();
    return Refused(OpenFailureCause::DeviceOpen);
  }
  platform_.usb->ResetConfigFlags(UsbPrintKeyNames(usbModelIndex_));
  return 1;
}

// A supported printer that the search could not open says why; otherwise
// the interfaces it saw are listed.
void PrinterPort::ExplainUsbSearch() {
  std::vector<UsbPrinterInterface> interfaces;
  platform_.usb->Enumerate(interfaces);
  bool supportedSeen = false;
  for (const UsbPrinterInterface& i : interfaces) {
    openFailure_.usbSeen.push_back({i.deviceId, i.devicePath});
    if (FindUsbModelByLowerId(i.deviceId) >= 0) supportedSeen = true;
  }
  DeviceOpenReport shared = platform_.usb->LastSharedOpenReport();
  // Both conditions are needed: an open error matters only if a supported model was among the
  // interfaces.
  if (supportedSeen && shared.error != 0) {
    openFailure_.device = shared;
    Refused(OpenFailureCause::DeviceOpen);
  } else {
    Refused(OpenFailureCause::NoSupportedUsbPrinter);
  }
}

// Acts on the kind of the last open, not on the current port name, so renaming the port does not
// misdirect the close.
void PrinterPort::Close() {
  switch (kind_) {
    case PortKind::Serial:
    case PortKind::Parallel:
      if (handle_) handle_->Purge();
      break;
    case PortKind::Usb: break;
    case PortKind::Ethernet: socket_.Close(); break;
  }
  ReleaseHandle();
}

// Retries continue after the bytes already taken. For 10 bytes of which 4 went out, done is 4 and
// the next write offers the remaining 6; if all 6 go, the result is 1, not 10.
long PrinterPort::WriteDevice(const char* data, long length) {
  if (!handle_) {
    // Nothing can be written (the device vanished or never opened): tell
    // the user and report the failure to the caller; the program goes on.
    alerts_.Alert(PORT_ERROR_TEXT, "Warning", AlertIcon::Warning);
    return 0;
  }
  long written = handle_->Write(data, static_cast<size_t>(length));
  Trace(TraceDirection::Send, data, written);
  if (written == length) return 1;
  // A negative result is an error and must not move the position backwards.
  long done = written > 0 ? written : 0;
  int retries = 0;
  for (;;) {
    // Partial progress does not reset the count, so there are at most four writes: the first and
    // three retries.
    if (retries == WRITE_RETRIES) {
      alerts_.Alert(PORT_ERROR_TEXT, "Warning", AlertIcon::Warning);
      return 0;
    }
    platform_.clock->SleepMs(WRITE_RETRY_PAUSE_MS);
    long rest = length - done;
    written = handle_->Write(data + done, static_cast<size_t>(rest));
    Trace(TraceDirection::Send, data + done, written);
    ++retries;
    if (written == rest) return 1;
    if (written > 0) done += written;
  }
}

long PrinterPort::Write(const char* data, long length) {
  if (length < 0) return 0;
  if (kind_ == PortKind::Ethernet) {
    // Each write replaces the connection, so a reply not read by now is lost with the old one.
    if (!Open()) return 0;
    // Callers take any result but 0 as success: a piece that did not go
    // out whole fails the write. The trace still shows what did go out.
    const long sent = socket_.SendAll(data, length);
    Trace(TraceDirection::Send, data, sent);
    return sent == length ? sent : 0;
  }
  if (kind_ == PortKind::Usb && !keepOpen_) Open();  // a printer that is gone leaves no handle
  long result = WriteDevice(data, length);
  if (kind_ == PortKind::Usb && !keepOpen_) Close();
  return result;
}

// Does not open on Ethernet: a new connection would not carry the answer to the last write.
long PrinterPort::Read(char* buffer, long maximum) {
  if (maximum <= 0) return 0;
  if (kind_ == PortKind::Ethernet) {
    long received = socket_.ReceiveReply(buffer, maximum, ETHERNET_RECEIVE_WAIT_MS);
    Trace(TraceDirection::Receive, buffer, received);
    return received;
  }
  if (kind_ == PortKind::Usb && !keepOpen_) {
    if (!Open()) return 0;
  }
  long count = 0;
  if (handle_) {
    const int64_t start = platform_.clock->NowMs();
    for (;;) {
      const int64_t readStart = platform_.clock->NowMs();
      count = handle_->Read(buffer, static_cast<size_t>(maximum));
      if (count != 0) break;
      // Checked after each read, so a blocking read can overrun the limit by its own time-out. A
      // device that returns empty at once is asked about 300 times: 3000 ms at 10 ms a pause.
      if (platform_.clock->NowMs() - start >= READ_GIVE_UP_MS) break;
      // A serial read normally waits out its own time-out; a device read
      // that came back empty at once (parallel and USB nodes, or a serial
      // port whose time-outs were set to return at once) is paced instead
      // of spun.
      if (platform_.clock->NowMs() - readStart < EMPTY_READ_PAUSE_MS) platform_.clock->SleepMs(EMPTY_READ_PAUSE_MS);
    }
    Trace(TraceDirection::Receive, buffer, count);
    // Callers see a read error as 0 bytes, the same as silence; only serial also alerts.
    if (count < 0) {
      if (kind_ == PortKind::Serial) alerts_.Alert(SERIAL_READ_ERROR_TEXT, "Warning", AlertIcon::Warning);
      count = 0;
    }
  } else if (kind_ == PortKind::Serial) {
    // No device to read from (a re-open failed, the adapter was unplugged):
    // a failed read, told as one.
    alerts_.Alert(SERIAL_READ_ERROR_TEXT, "Warning", AlertIcon::Warning);
  }
  if (kind_ == PortKind::Usb && !keepOpen_) Close();
  return count;
}

// Works only while a serial device is held; every other state returns 0.
int PrinterPort::SetTimeouts(const CommTimeouts& timeouts) {
  if (!serialHandle_) return 0;
  return serialHandle_->SetTimeouts(timeouts) ? 1 : 0;
}

// The result of Open is not passed on; a caller can look at HasHandle or LastOpenFailure.
void PrinterPort::SetKeepOpen(bool keepOpen) {
  keepOpen_ = keepOpen;
  if (keepOpen)
    Open();
  else
    Close();
}

bool PrinterPort::FinishTransfer() {
  if (kind_ != PortKind::Ethernet) return true;
  return socket_.Finish();
}

// Evens out Write's two kinds of success: 8 bytes give 1 on serial but 8 on Ethernet. An empty
// Ethernet write gives 0 whether or not it connected, so the socket's state decides.
bool PrinterPort::Send(std::string_view bytes) {
  const long length = static_cast<long>(bytes.size());
  const long result = Write(bytes.data(), length);
  if (kind_ != PortKind::Ethernet) return result > 0;
  return result == length && (length > 0 || socket_.IsOpen());
}

}  // namespace tagwright
