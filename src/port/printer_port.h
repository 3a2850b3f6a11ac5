#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "port/open_failure.h"
#include "port/port_alerts.h"
#include "port/port_kind.h"
#include "port/printer_socket.h"
#include "port/trace_sink.h"

namespace tagwright {

// The one connection between the program and the printer. The transport is
// chosen from the port name: "COM1:".."COM10:" serial, "LPT1:".."LPT4:"
// parallel, "USB", and "ETHERNET" (a fresh TCP connection for every write).
class PrinterPort {
 public:
  static constexpr int WRITE_RETRIES = 3;
  static constexpr int WRITE_RETRY_PAUSE_MS = 10;
  // A read that keeps getting nothing gives up after this long and returns
  // 0: one serial time-out cycle, so a silent printer costs one time-out.
  static constexpr int READ_GIVE_UP_MS = 3000;
  // Pause between repeated empty reads of devices that return at once.
  static constexpr int EMPTY_READ_PAUSE_MS = 10;
  static constexpr int ETHERNET_RECEIVE_WAIT_MS = 5000;

  PrinterPort(const Platform& platform, PortAlerts& alerts);
  virtual ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  void SetPortName(const std::string& name);
  void SetSerialParameters(int baudRate, Parity parity, int dataBits, StopBits stopBits);
  void SetNetworkParameters(const std::string& address, int port);

  // 1 success, 0 failure.
  int Open();
  void Close();
  // Serial, parallel, USB: 1 when every byte went out, 0 when the device
  // kept refusing (after the port error box). Ethernet: the byte count when
  // the printer's TCP acknowledged every byte, else 0 (the connection or a
  // piece failed).
  long Write(const char* data, long length);
  long Write(const std::string& bytes) { return Write(bytes.data(), static_cast<long>(bytes.size())); }
  // Writes bytes; true when every byte was delivered. The one judgement of
  // a write for every caller: on serial, parallel and USB the device took
  // them all; on Ethernet every byte went out (an empty write succeeded
  // when the connection was made).
  bool Send(std::string_view bytes);
  // One reply, at most maximum bytes (at most 32 on Ethernet); 0 when
  // nothing came within the bounded wait. The buffer is not terminated.
  long Read(char* buffer, long maximum);
  PortKind GetKind() const { return kind_; }
  // Whether this system can use parallel ports at all.
  bool ParallelSupported() const { return platform_.system->ParallelPortSupported(); }
  int SetTimeouts(const CommTimeouts& timeouts);
  void SetKeepOpen(bool keepOpen);
  // The end of a transfer of many writes. On Ethernet the last write's
  // connection is half-closed and the printer's end waited for within a
  // short bound (PrinterSocket::Finish): false when the printer reset it,
  // so the last write's bytes cannot be counted as taken. Other kinds: true.
  bool FinishTransfer();

  // Accessors for the windows and tests.
  const std::string& PortName() const { return portName_; }
  const std::string& DevicePath() const { return devicePath_; }
  int UsbModelIndex() const { return usbModelIndex_; }
  bool KeepOpen() const { return keepOpen_; }
  bool HasHandle() const { return handle_ != nullptr; }
  const SerialSettings& SerialParameters() const { return serial_; }
  PrinterSocket& Socket() { return socket_; }
  // Reports every transfer to sink from now on (nullptr: none). Not owned.
  void SetTraceSink(TraceSink* sink) { trace_ = sink; }
  // Why the last Open returned 0 (cause None when it opened).
  const OpenFailure& LastOpenFailure() const { return openFailure_; }
  Clock& GetClock() { return *platform_.clock; }

 private:
  int OpenSerial();
  int OpenParallel();
  int OpenUsb();
  long WriteDevice(const char* data, long length);
  void ReleaseHandle();
  int OpenTransport();
  int Refused(OpenFailureCause cause);
  void Trace(TraceDirection direction, const char* data, long count);
  void ExplainUsbSearch();

  Platform platform_;
  PortAlerts& alerts_;
  PortKind kind_ = PortKind::Serial;
  std::unique_ptr<PortDevice> handle_;
  SerialDevice* serialHandle_ = nullptr;  // handle_ viewed as serial, when it is one
  std::string devicePath_;
  SerialSettings serial_;
  bool parallelStatusAvailable_ = true;
  std::string portName_;
  int usbModelIndex_ = -1;
  bool keepOpen_ = false;
  PrinterSocket socket_;
  OpenFailure openFailure_;
  TraceSink* trace_ = nullptr;
  int traceConn_ = 0;      // opens so far: the trace's connection number
  std::string tracePeer_;  // the device or address:port of the open connection
};

}  // namespace tagwright
