// USB printer interfaces through libudev: the usblp driver lists each one
// in the class "usbmisc" as lpN, below its USB interface and device.
#include <fcntl.h>
#include <libudev.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {

// Finds USB printer nodes and tests whether one can be opened at the moment. Enumerate walks the
// "usbmisc" class, climbs from each lp node to its USB device for the two ID texts, and has them
// joined into a lower-case device ID. CanOpenShared probes a node found this way and leaves the
// reason for a refusal in sharedOpenReport_, which each probe overwrites.
std::string UsbDeviceId(const std::string& idVendor, const std::string& idProduct) {
  auto hex4 = [](const std::string& text, std::string& out) {
    if (text.size() != 4) return false;
    out.clear();
    for (char c : text) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return true;
  };
  std::string vid, pid;
  if (!hex4(idVendor, vid) || !hex4(idProduct, pid)) return {};
  return "vid_" + vid + "&pid_" + pid;
}

// False means that libudev could not be set up; no printers at all gives true and an empty list.
bool UdevUsbBus::Enumerate(std::vector<UsbPrinterInterface>& interfaces) {
  interfaces.clear();
  udev* context = udev_new();
  if (!context) return false;
  udev_enumerate* e = udev_enumerate_new(context);
  if (!e) {
    udev_unref(context);
    return false;
  }
  udev_enumerate_add_match_subsystem(e, "usbmisc");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    const char* syspath = udev_list_entry_get_name(entry);
    udev_device* d = udev_device_new_from_syspath(context, syspath);
    if (!d) continue;
    const char* sysname = udev_device_get_sysname(d);
    const char* node = udev_device_get_devnode(d);
    // The parent belongs to d and is released with it, so it gets no unref of its own.
    udev_device* usbDevice = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
    if (sysname && std::strncmp(sysname, "lp", 2) == 0 && node && usbDevice) {
      const char* vendor = udev_device_get_sysattr_value(usbDevice, "idVendor");
      const char* product = udev_device_get_sysattr_value(usbDevice, "idProduct");
      UsbPrinterInterface item;
      // A printer with a missing or malformed ID is still listed, with an empty deviceId.
      item.deviceId = UsbDeviceId(vendor ? vendor : "", product ? product : "");
      item.interfacePath = syspath;
      item.devicePath = node;
      interfaces.push_back(item);
    }
    udev_device_unref(d);
  }
  udev_enumerate_unref(e);
  udev_unref(context);
  return true;
}

// Only a probe: the shared lock goes when the descriptor closes, so the answer holds for that
// moment. Shared locks do not exclude each other, so two probes can both succeed.
bool UdevUsbBus::CanOpenShared(const std::string& devicePath) {
  sharedOpenReport_ = DeviceOpenReport{};
  sharedOpenReport_.device = devicePath;
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    sharedOpenReport_ = ReportOpenFailure(devicePath, errno);
    return false;
  }
  // Another program of ours holding the printer keeps an exclusive lock.
  bool free = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  // Saved first, because close may change errno.
  const int error = errno;
  ::close(fd);
  if (!free) sharedOpenReport_ = ReportOpenFailure(devicePath, error);
  return free;
}

}  // namespace tagwright::linux_platform
