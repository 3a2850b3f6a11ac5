/*
 * Plays the devices, USB bus and TCP peer that a real PrinterPort talks to, from scripts that a
 * test fills in and reads back. Each operation takes its result from the script, falls back to a
 * plain success or a time-out when nothing is queued, and for most device operations leaves an
 * event stamped with the fake clock. Time moves without waiting: a read with no reply advances the
 * clock by its time-out. The scripts belong to the opener and the TCP factory, so they can be
 * filled before a connection opens and looked at after it closes. FakePrinter ties these parts to
 * one port.
 */
#include "doubles/fake_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tagwright::test {

std::string DeviceScript::Written() const {
  std::string all;
  for (const DeviceEvent& e : events)
    if (e.kind == DeviceEvent::Write) all += e.bytes;
  return all;
}

// A refused write is in the list as an empty string, so the size counts attempts and not
// successes.
std::vector<std::string> DeviceScript::Writes() const {
  std::vector<std::string> out;
  for (const DeviceEvent& e : events)
    if (e.kind == DeviceEvent::Write) out.push_back(e.bytes);
  return out;
}

int DeviceScript::CountOf(DeviceEvent::Kind kind) const {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [kind](const DeviceEvent& e) { return e.kind == kind; }));
}

FakeDevice::FakeDevice(std::shared_ptr<DeviceScript> script, FakeClock& clock)
    : script_(std::move(script)), clock_(clock) {
  script_->opens++;
}

// The close is noted in the shared script, which the test can still read once the device is gone.
FakeDevice::~FakeDevice() {
  script_->closes++;
  script_->events.push_back({DeviceEvent::Close, clock_.now, {}, 0});
}

long FakeDevice::Write(const char* data, size_t count) {
  long result = static_cast<long>(count);
  if (!script_->writeResults.empty()) {
    result = script_->writeResults.front();
    script_->writeResults.pop_front();
  }
  // Only the accepted part is recorded. With a forced result of 3, a write of 10 bytes keeps the
  // first 3, and with -1 it keeps none. The minimum stops a forced result above count from reading
  // past the data.
  std::string bytes = result > 0 ? std::string(data, std::min(count, static_cast<size_t>(result))) : std::string();
  // For a write, the last field holds the size that was asked for, so a test can tell a partial
  // write from a short one.
  script_->events.push_back({DeviceEvent::Write, clock_.now, bytes, static_cast<long>(count)});
  // The call comes after the event is stored, so the callback already sees this write. It comes
  // for refused writes too.
  if (script_->onWrite) script_->onWrite();
  return result;
}

// Queued failures go first, then replies, and only when both are empty does the read time out. A
// reply queued together with a failure is kept for a later read.
long FakeDevice::Read(char* buffer, size_t maximum) {
  if (!script_->readFailures.empty()) {
    long r = script_->readFailures.front();
    script_->readFailures.pop_front();
    script_->events.push_back({DeviceEvent::Read, clock_.now, {}, static_cast<long>(maximum)});
    return r;
  }
  if (script_->replies.empty()) {
    // Nothing arrives: the device waits out its read time-out.
    script_->events.push_back({DeviceEvent::Read, clock_.now, {}, static_cast<long>(maximum)});
    // The wait grows with the size asked for: with a multiplier of 2 and a constant of 100, a read
    // of 50 bytes takes 200 ms. The event above was stored first, so it bears the time at which
    // the wait began.
    clock_.Advance(static_cast<int64_t>(maximum) * script_->timeouts.readTotalTimeoutMultiplier +
                   script_->timeouts.readTotalTimeoutConstant);
    return 0;
  }
  std::string& front = script_->replies.front();
  // One read never joins two pieces: with "AB" and "CD" queued, a read of 10 returns "AB". An
  // empty piece gives a read that returns 0 at once, without moving the clock.
  size_t n = std::min(maximum, front.size());
  std::memcpy(buffer, front.data(), n);
  // The event has to be stored before the erase, which removes these bytes from the piece.
  script_->events.push_back({DeviceEvent::Read, clock_.now, front.substr(0, n), static_cast<long>(maximum)});
  front.erase(0, n);
  if (front.empty()) script_->replies.pop_front();
  return static_cast<long>(n);
}

bool FakeDevice::Purge() {
  script_->events.push_back({DeviceEvent::Purge, clock_.now, {}, 0});
  return true;
}

bool FakeDevice::GetModemStatus(bool& cts, bool& dsr) {
  // Both lines are filled in even when the result says that they could not be read.
  cts = script_->cts;
  dsr = script_->dsr;
  return script_->modemReadable;
}

bool FakeDevice::Configure(const SerialSettings& settings) {
  // The settings are kept even when the script refuses them, so a test can check what was
  // attempted.
  script_->lastSettings = settings;
  script_->events.push_back({DeviceEvent::Configure, clock_.now, {}, 0});
  return script_->configureOk;
}

bool FakeDevice::SetTimeouts(const CommTimeouts& timeouts) {
  script_->events.push_back({DeviceEvent::Timeouts, clock_.now, {}, 0});
  // A refusal leaves the earlier time-outs in force, and Read() goes on computing its waits from
  // those. The attempt is in the events either way.
  if (!script_->timeoutsOk) return false;
  script_->timeouts = timeouts;
  return true;
}

bool FakeDevice::QueryStatus(uint8_t& status) {
  status = script_->parallelStatus;
  return script_->parallelQueryOk;
}

// The same name gives the same script each time, so a test can queue replies before the port
// opens. A device opened again under that name carries on with the same events and counters.
std::shared_ptr<DeviceScript> FakeDeviceOpener::Script(const std::string& name) {
  auto& s = scripts_[name];
  if (!s) s = std::make_shared<DeviceScript>();
  return s;
}

std::unique_ptr<FakeDevice> FakeDeviceOpener::Make(const std::string& name) {
  // A name fails only when it is in missing; an entry in failures alone changes nothing. Failed
  // names are not added to opened, and the report is replaced on each attempt.
  if (std::find(missing.begin(), missing.end(), name) != missing.end()) {
    auto it = failures.find(name);
    report = it != failures.end() ? it->second : DeviceOpenReport{name, ENOENT, {}, {}};
    return nullptr;
  }
  report = DeviceOpenReport{name, 0, {}, {}};
  opened.push_back(name);
  return std::make_unique<FakeDevice>(Script(name), clock_);
}

std::unique_ptr<SerialDevice> FakeDeviceOpener::OpenSerial(const std::string& portName) { return Make(portName); }
std::unique_ptr<ParallelDevice> FakeDeviceOpener::OpenParallel(const std::string& portName) { return Make(portName); }
std::unique_ptr<PortDevice> FakeDeviceOpener::OpenUsb(const std::string& devicePath) {
  auto device = Make(devicePath);
  // FakeDevice is a SerialDevice and a ParallelDevice at once, so the way to PortDevice is chosen
  // by hand, through SerialDevice. A failed open passes through as null.
  return std::unique_ptr<PortDevice>(static_cast<SerialDevice*>(device.release()));
}

bool FakeUsbBus::CanOpenShared(const std::string& path) {
  sharedOpens++;
  const bool free = std::find(heldExclusively.begin(), heldExclusively.end(), path) == heldExclusively.end();
  sharedReport = DeviceOpenReport{path, free ? 0 : EWOULDBLOCK, {}, {}};
  return free;
}

std::string TcpScript::AllSent() const {
  std::string all;
  for (const auto& c : connections)
    for (const auto& s : c.sends) all += s.second;
  return all;
}

namespace {
// Each socket remembers its connection by index and not by pointer, because the vector in the
// script may move its elements when another connection is added. An index of -1 means not
// connected.
class FakeTcpSocket : public TcpSocket {
 public:
  FakeTcpSocket(TcpScript& script, FakeClock& clock) : script_(script), clock_(clock) {}
  bool Create() override { return script_.createOk; }
  int LastError() const override { return script_.connectError; }
  ConnectResult Connect(const std::string& address, int port, int) override {
    // A failed connect adds no entry, so connections lists only those that were made, and the
    // socket stays unconnected.
    if (script_.connectResult != ConnectResult::Connected) return script_.connectResult;
    script_.connections.push_back({address, port, {}, false});
    index_ = static_cast<int>(script_.connections.size()) - 1;
    return ConnectResult::Connected;
  }
  long Send(const char* data, size_t count, int timeoutMs) override {
    script_.sendTimeouts.push_back(timeoutMs);
    long result = static_cast<long>(count);
    if (!script_.sendResults.empty()) {
      result = script_.sendResults.front();
      script_.sendResults.pop_front();
    }
    // What the peer got: all of it, or the part a forced result names.
    if (index_ >= 0 && result > 0)
      script_.connections[static_cast<size_t>(index_)].sends.emplace_back(
          clock_.now, std::string(data, std::min(count, static_cast<size_t>(result))));
    if (script_.onSend) script_.onSend();
    return result;
  }
  long Receive(char* buffer, size_t maximum, int timeoutMs) override {
    script_.receiveMaxima.push_back(static_cast<long>(maximum));
    if (script_.replies.empty()) {
      // The wait is the caller's time-out, unlike FakeDevice, which computes it from the time-outs
      // set in its script.
      clock_.Advance(timeoutMs);
      return 0;
    }
    std::string& front = script_.replies.front();
    size_t n = std::min(maximum, front.size());
    std::memcpy(buffer, front.data(), n);
    front.erase(0, n);
    if (front.empty()) script_.replies.pop_front();
    return static_cast<long>(n);
  }
  SendQueue Unacknowledged(int settleMs) override {
    script_.settles.push_back(settleMs);
    if (script_.queues.empty()) return {};
    // The value is copied because the pop below would destroy the element. The last entry is never
    // popped: with A and B queued, the calls give A, B, B and so on.
    const SendQueue queue = script_.queues.front();
    if (script_.queues.size() > 1) script_.queues.pop_front();
    return queue;
  }
  bool ShutdownSend() override {
    if (index_ >= 0) script_.connections[static_cast<size_t>(index_)].halfClosed = true;
    return index_ >= 0;
  }
  // The time allowed is ignored and the clock stands still, so whatever end is scripted comes at
  // once.
  PeerEnd WaitPeerEnd(int) override {
    if (script_.peerEnds.empty()) return PeerEnd::Closed;
    const PeerEnd end = script_.peerEnds.front();
    if (script_.peerEnds.size() > 1) script_.peerEnds.pop_front();
    return end;
  }
  // A second Close() does nothing, as the index is already -1. Only this call marks the connection
  // closed; destroying the socket does not.
  void Close() override {
    if (index_ >= 0) script_.connections[static_cast<size_t>(index_)].closed = true;
    index_ = -1;
  }

 private:
  TcpScript& script_;
  FakeClock& clock_;
  int index_ = -1;
};
}  // namespace

// All sockets of the factory share its one script, so replies left over from one connection are
// served to the next. They hold it by reference and must not outlive the factory.
std::unique_ptr<TcpSocket> FakeTcpFactory::NewSocket() { return std::make_unique<FakeTcpSocket>(script, clock_); }

// The platform has to be filled in before the port is made from it. The port is declared after the
// doubles it uses, so it is destroyed first, while they still exist.
FakePrinter::FakePrinter() {
  platform.clock = &clock;
  platform.devices = &devices;
  platform.usb = &usb;
  platform.system = &system;
  platform.tcp = &tcp;
  port = std::make_unique<PrinterPort>(platform, alerts);
}

// The script is returned whether or not the port opened. A test that puts the name in
// devices.missing has to ask the port for the outcome.
std::shared_ptr<DeviceScript> FakePrinter::ConnectSerial(const std::string& name) {
  auto script = devices.Script(name);
  port->SetPortName(name);
  port->SetSerialParameters(115200, Parity::None, 8, StopBits::One);
  port->Open();
  return script;
}

std::shared_ptr<DeviceScript> FakePrinter::ConnectParallel(const std::string& name) {
  auto script = devices.Script(name);
  port->SetPortName(name);
  port->Open();
  return script;
}

void FakePrinter::ConnectEthernet(const std::string& address, int tcpPort) {
  port->SetPortName("ETHERNET");
  port->SetNetworkParameters(address, tcpPort);
  port->Open();
}

std::shared_ptr<DeviceScript> FakePrinter::ConnectUsb() {
  // This replaces any interfaces a test has set. The path must equal the name of the script below,
  // since the device is looked up by it.
  usb.interfaces = {{"vid_f1b7&pid_0102", "sys/lp0", "/dev/usb/lp0"}};
  auto script = devices.Script("/dev/usb/lp0");
  port->SetPortName("USB");
  port->Open();
  return script;
}

std::shared_ptr<DeviceScript> FakePrinter::Connect(PortKind kind) {
  switch (kind) {
    case PortKind::Serial: return ConnectSerial();
    case PortKind::Parallel: return ConnectParallel();
    case PortKind::Usb: return ConnectUsb();
    case PortKind::Ethernet: ConnectEthernet(); return nullptr;
  }
  // Reached only by a value outside the four kinds.
  return nullptr;
}

}  // namespace tagwright::test
