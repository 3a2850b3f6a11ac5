/*
 * Turns logical port names into device paths and bundles the serial, parallel, USB and TCP parts
 * into one Platform. A serial or parallel open asks the name map for a path, a USB open brings its
 * own, and the outcome of each passes through one step that stores the report LastOpenReport
 * returns. The opener refers to the map held by the same LinuxPlatform, so an override or rescan
 * counts from the next open.
 */
#include "platform/linux/linux_platform.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tagwright::linux_platform {

namespace {

// True for empty text as well, so both callers rule that out first.
bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Devices named prefix + number in dir, in number order.
std::vector<std::string> NumberedDevices(const std::string& dir, const std::string& prefix) {
  std::vector<std::pair<long, std::string>> found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      std::string digits = name.substr(prefix.size());
      // At most six digits keeps the number well within long. Under the prefix ttyS, a name like
      // ttySAC0 leaves "AC0" and is skipped.
      if (digits.size() > 6 || !AllDigits(digits)) continue;
      found.emplace_back(std::strtol(digits.c_str(), nullptr, 10), dir + "/" + name);
    }
    ::closedir(d);
  }
  // Pairs compare by number first, so ttyUSB2 comes before ttyUSB10, which text order would
  // reverse.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(f.second);
  return paths;
}

// The number n in "COMn:" / "LPTn:", or 0.
int PortNumber(const std::string& name, const std::string& prefix) {
  // The shortest match is the prefix, one digit and the colon: "COM1:" has 3 + 2 characters.
  // "COM0:" passes but yields 0, which DeviceFor treats as no match.
  if (name.size() < prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0 || name.back() != ':') return 0;
  std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 1);
  if (digits.empty() || digits.size() > 2 || !AllDigits(digits)) return 0;
  return std::atoi(digits.c_str());
}

}  // namespace

PortNameMap::PortNameMap(const std::string& devDir) : devDir_(devDir) { Rescan(); }

void PortNameMap::Rescan() {
  serialDevices_.clear();
  // This order decides the COM numbers. With ttyUSB0, ttyUSB1 and ttyS0 present, COM3: is ttyS0;
  // once ttyUSB1 is gone, a rescan makes it COM2:. Overrides are left alone.
  for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    auto group = NumberedDevices(devDir_, prefix);
    serialDevices_.insert(serialDevices_.end(), group.begin(), group.end());
  }
}

void PortNameMap::SetOverride(const std::string& portName, const std::string& devicePath) {
  overrides_[portName] = devicePath;
}

std::string PortNameMap::DeviceFor(const std::string& portName) const {
  // Matches the exact text, colon included.
  auto it = overrides_.find(portName);
  if (it != overrides_.end()) return it->second;
  if (int n = PortNumber(portName, "COM"); n >= 1) {
    if (static_cast<size_t>(n) <= serialDevices_.size()) return serialDevices_[static_cast<size_t>(n - 1)];
    return {};
  }
  // Not checked for existence here; a missing node shows up when it is opened.
  if (int n = PortNumber(portName, "LPT"); n >= 1) return devDir_ + "/lp" + std::to_string(n - 1);
  return {};
}

class LinuxPlatform::Opener : public DeviceOpener {
 public:
  explicit Opener(PortNameMap& names) : names_(names) {}
  std::unique_ptr<SerialDevice> OpenSerial(const std::string& portName) override {
    const std::string path = names_.DeviceFor(portName);
    return Reported(
        path, OpenSerialDevice(path, modem ? *modem : IoctlModemStatus(), queue ? *queue : IoctlOutputQueue(), *clock));
  }
  std::unique_ptr<ParallelDevice> OpenParallel(const std::string& portName) override {
    const std::string path = names_.DeviceFor(portName);
    return Reported(path, OpenParallelDevice(path, *clock));
  }
  std::unique_ptr<PortDevice> OpenUsb(const std::string& devicePath) override {
    return Reported(devicePath, OpenUsbPrinterDevice(devicePath, *clock));
  }
  DeviceOpenReport LastOpenReport() const override { return report_; }
  // Null selects the ioctl-based source; the same holds for queue.
  ModemStatusSource* modem = nullptr;
  OutputQueue* queue = nullptr;
  Clock* clock = &SystemClock();

 private:
  // Keeps what the open of path found out; errno is still the failed step's.
  template <typename Device>
  std::unique_ptr<Device> Reported(const std::string& path, std::unique_ptr<Device> device) {
    if (device) {
      report_ = DeviceOpenReport{};
      report_.device = path;
    } else {
      // errno is read before ReportOpenFailure makes system calls that could overwrite it.
      report_ = ReportOpenFailure(path, path.empty() ? ENOENT : errno);
    }
    return device;
  }
  PortNameMap& names_;
  DeviceOpenReport report_;
};

class LinuxPlatform::System : public SystemInfo {
 public:
  bool ParallelPortSupported() override { return true; }
  bool ParallelStatusAvailable() override { return true; }
  bool UsbTransportAvailable() override { return true; }
};

// Linux keeps no per-device configuration flags of this kind.
class LinuxPlatform::SocketFactory : public TcpSocketFactory {
 public:
  std::unique_ptr<TcpSocket> NewSocket() override { return NewPosixTcpSocket(sendBufferBytes); }
  int sendBufferBytes = 0;
};

// names_ must be initialised before opener_, which keeps a reference to it.
LinuxPlatform::LinuxPlatform(const std::string& devDir)
    : names_(devDir),
      opener_(std::make_unique<Opener>(names_)),
      system_(std::make_unique<System>()),
      sockets_(std::make_unique<SocketFactory>()) {}

// Defaulted here, where the nested classes are complete, as unique_ptr needs to delete them.
LinuxPlatform::~LinuxPlatform() = default;

// The pointers are borrowed and, apart from the clock, die with this object.
Platform LinuxPlatform::Get() {
  Platform p;
  p.clock = clock_;
  p.devices = opener_.get();
  p.usb = &usb_;
  p.system = system_.get();
  p.tcp = sockets_.get();
  return p;
}

void LinuxPlatform::SetModemStatusSource(ModemStatusSource* source) { opener_->modem = source; }

void LinuxPlatform::SetOutputQueue(OutputQueue* queue) { opener_->queue = queue; }

void LinuxPlatform::SetSocketSendBuffer(int bytes) { sockets_->sendBufferBytes = bytes; }

// Null restores the system clock. A Platform obtained earlier keeps its old clock pointer.
void LinuxPlatform::SetClock(Clock* clock) {
  clock_ = clock ? clock : &SystemClock();
  opener_->clock = clock_;
}

}  // namespace tagwright::linux_platform
