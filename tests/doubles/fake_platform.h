#pragma once
// Doubles of the operating-system layer: a fake clock, scriptable devices,
// a fake USB bus and a fake TCP socket. FakePrinter
// bundles them with a real PrinterPort for tests of anything that talks to
// the printer.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "port/port_alerts.h"
#include "port/printer_port.h"

namespace tagwright::test {

class FakeClock : public Clock {
 public:
  void SleepMs(int ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
  int64_t NowMs() override { return now; }
  void Advance(int64_t ms) { now += ms; }
  int64_t now = 1000000;
  std::vector<int> sleeps;
};

// One device operation as a test sees it, stamped with the fake time.
struct DeviceEvent {
  enum Kind { Write, Read, Purge, Configure, Timeouts, Close } kind;
  int64_t timeMs;
  std::string bytes;  // written, or read back
  long maximum = 0;   // for reads: what was asked for
};

// What a scripted device does. Shared by the device and the test, so it
// outlives a device that the connection closed.
struct DeviceScript {
  std::vector<DeviceEvent> events;
  // Replies waiting to be read; a read takes at most its maximum from the
  // front piece and leaves the rest for the next read.
  std::deque<std::string> replies;
  // Write results in turn (-1 refused, n written); empty: all accepted.
  std::deque<long> writeResults;
  std::deque<long> readFailures;  // reads that fail (-1) before replies are served
  bool cts = true, dsr = true, modemReadable = true;
  bool configureOk = true, timeoutsOk = true;
  uint8_t parallelStatus = 0x80;
  bool parallelQueryOk = true;
  SerialSettings lastSettings;
  CommTimeouts timeouts = NORMAL_COMM_TIMEOUTS;
  int opens = 0, closes = 0;
  // Called after every write, e.g. to look at a window during a transfer.
  std::function<void()> onWrite;
  std::string Written() const;  // all bytes written, concatenated
  std::vector<std::string> Writes() const;
  int CountOf(DeviceEvent::Kind kind) const;
};

class FakeDevice : public SerialDevice, public ParallelDevice {
 public:
  FakeDevice(std::shared_ptr<DeviceScript> script, FakeClock& clock);
  ~FakeDevice() override;
  long Write(const char* data, size_t count) override;
  long Read(char* buffer, size_t maximum) override;
  bool Purge() override;
  bool GetModemStatus(bool& cts, bool& dsr) override;
  bool Configure(const SerialSettings& settings) override;
  bool SetTimeouts(const CommTimeouts& timeouts) override;
  bool QueryStatus(uint8_t& status) override;

 private:
  std::shared_ptr<DeviceScript> script_;
  FakeClock& clock_;
};

class FakeDeviceOpener : public DeviceOpener {
 public:
  explicit FakeDeviceOpener(FakeClock& clock) : clock_(clock) {}
  // The script behind a port name or USB node; made on first use.
  std::shared_ptr<DeviceScript> Script(const std::string& name);
  std::unique_ptr<SerialDevice> OpenSerial(const std::string& portName) override;
  std::unique_ptr<ParallelDevice> OpenParallel(const std::string& portName) override;
  std::unique_ptr<PortDevice> OpenUsb(const std::string& devicePath) override;
  DeviceOpenReport LastOpenReport() const override { return report; }
  std::vector<std::string> missing;  // names that fail to open
  std::vector<std::string> opened;   // names opened, in order
  // What a missing name reports; without an entry: the name itself, ENOENT.
  std::map<std::string, DeviceOpenReport> failures;
  DeviceOpenReport report;

 private:
  std::unique_ptr<FakeDevice> Make(const std::string& name);
  FakeClock& clock_;
  std::map<std::string, std::shared_ptr<DeviceScript>> scripts_;
};

class FakeUsbBus : public UsbBus {
 public:
  bool Enumerate(std::vector<UsbPrinterInterface>& out) override {
    if (!listOk) return false;
    out = interfaces;
    return true;
  }
  bool CanOpenShared(const std::string& path) override;
  DeviceOpenReport LastSharedOpenReport() const override { return sharedReport; }
  void ResetConfigFlags(const std::vector<std::string>& keyNames) override { configResets.push_back(keyNames); }
  std::vector<UsbPrinterInterface> interfaces;
  std::vector<std::vector<std::string>> configResets;  // the key names of each reset
  DeviceOpenReport sharedReport;                       // of the last CanOpenShared: EWOULDBLOCK when held
  std::vector<std::string> heldExclusively;
  bool listOk = true;
  int sharedOpens = 0;
};

class FakeSystemInfo : public SystemInfo {
 public:
  bool ParallelPortSupported() override { return parallelSupported; }
  bool ParallelStatusAvailable() override { return parallelStatus; }
  bool UsbTransportAvailable() override { return usbAvailable; }
  bool parallelSupported = true;
  bool parallelStatus = true;
  bool usbAvailable = true;
};

// The peer of the fake TCP sockets: what connections were made and what
// they carried.
struct TcpScript {
  struct Connection {
    std::string address;
    int port = 0;
    std::vector<std::pair<int64_t, std::string>> sends;  // time, bytes
    bool closed = false;
    bool halfClosed = false;  // our side ended with ShutdownSend
  };
  std::vector<Connection> connections;
  bool createOk = true;
  ConnectResult connectResult = ConnectResult::Connected;
  int connectError = 0;             // what LastError reports
  std::deque<std::string> replies;  // served to Receive, one piece each
  std::deque<long> sendResults;     // forced Send results; empty: all accepted
  // Served to Unacknowledged in turn, the last one for ever after; empty:
  // everything acknowledged.
  std::deque<SendQueue> queues;
  std::vector<int> settles;       // the settle time each Unacknowledged was given
  std::deque<PeerEnd> peerEnds;   // served to WaitPeerEnd likewise; empty: Closed
  std::vector<int> sendTimeouts;  // the time-out each Send was given
  std::vector<long> receiveMaxima;
  std::function<void()> onSend;  // called after every send
  std::string AllSent() const;
};

class FakeTcpFactory : public TcpSocketFactory {
 public:
  explicit FakeTcpFactory(FakeClock& clock) : clock_(clock) {}
  std::unique_ptr<TcpSocket> NewSocket() override;
  TcpScript script;

 private:
  FakeClock& clock_;
};

class RecordingAlerts : public PortAlerts {
 public:
  struct Entry {
    std::string text, title;
    AlertIcon icon;
  };
  void Alert(const std::string& text, const std::string& title, AlertIcon icon) override {
    entries.push_back({text, title, icon});
  }
  std::vector<Entry> entries;
};

// A real PrinterPort over the doubles above.
class FakePrinter {
 public:
  FakePrinter();
  FakeClock clock;
  FakeDeviceOpener devices{clock};
  FakeUsbBus usb;
  FakeSystemInfo system;
  FakeTcpFactory tcp{clock};
  RecordingAlerts alerts;
  Platform platform;
  std::unique_ptr<PrinterPort> port;

  // Opens "COM1:" with 115200 8N1 (the main window's defaults); the script
  // of the device is returned for replies and checks.
  std::shared_ptr<DeviceScript> ConnectSerial(const std::string& name = "COM1:");
  std::shared_ptr<DeviceScript> ConnectParallel(const std::string& name = "LPT1:");
  void ConnectEthernet(const std::string& address = "127.0.0.1", int tcpPort = 9100);
  // Opens "USB": one interface of a supported model, /dev/usb/lp0.
  std::shared_ptr<DeviceScript> ConnectUsb();
  // Opens a connection of the kind as above; the device's script, or null
  // for Ethernet (whose bytes are in tcp.script).
  std::shared_ptr<DeviceScript> Connect(PortKind kind);
};

}  // namespace tagwright::test
