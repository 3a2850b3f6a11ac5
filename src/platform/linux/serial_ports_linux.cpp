// Serial devices as udev knows them: their names for people, and a watch
// for adapters plugged in or out.
#include <libudev.h>

#include <cstring>
#include <string>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {
namespace {

// A udev property for people: underscores read as blanks, anything but
// printable characters dropped (the text comes from the device).
std::string Readable(const char* value) {
  std::string out;
  if (!value) return out;
  for (const char* c = value; *c; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (*c == '_')
      out += ' ';
    else if (u >= 0x20 && u != 0x7F)
      out += *c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The serial devices the COM names count: ttyUSBn, ttyACMn, ttySn.
bool IsCountedSerial(const char* sysname) {
  if (!sysname) return false;
  for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"})
    if (std::strncmp(sysname, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

std::string SerialDeviceName(const std::string& devicePath) {
  const size_t slash = devicePath.rfind('/');
  const std::string sysname = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
  if (sysname.empty()) return {};
  udev* context = udev_new();
  if (!context) return {};
  std::string name;
  if (udev_device* d = udev_device_new_from_subsystem_sysname(context, "tty", sysname.c_str())) {
    const std::string vendor = Readable(udev_device_get_property_value(d, "ID_VENDOR"));
    std::string model = Readable(udev_device_get_property_value(d, "ID_MODEL"));
    if (model.empty()) model = Readable(udev_device_get_property_value(d, "ID_MODEL_FROM_DATABASE"));
    name = vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
    udev_device_unref(d);
  }
  udev_unref(context);
  return name;
}

SerialHotplugMonitor::SerialHotplugMonitor() {
  context_ = udev_new();
  if (!context_) return;
  monitor_ = udev_monitor_new_from_netlink(context_, "udev");
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
  }
}

SerialHotplugMonitor::~SerialHotplugMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (context_) udev_unref(context_);
}

int SerialHotplugMonitor::Fd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

bool SerialHotplugMonitor::TakeEvents() {
  if (!monitor_) return false;
  bool changed = false;
  // The monitor's socket does not block: this reads what is there.
  while (udev_device* d = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(d);
    if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0) &&
        IsCountedSerial(udev_device_get_sysname(d)))
      changed = true;
    udev_device_unref(d);
  }
  return changed;
}

}  // namespace tagwright::linux_platform
