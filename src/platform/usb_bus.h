#pragma once
#include <string>
#include <vector>

#include "platform/port_devices.h"

namespace tagwright {

// One USB printer interface present on the system, in enumeration order.
struct UsbPrinterInterface {
  // The 17-character device ID in lower case: "vid_xxxx&pid_xxxx".
  std::string deviceId;
  // The interface's system path; the legacy search derives a registry key
  // from it (everything after its first four characters).
  std::string interfacePath;
  // The device node that the connection opens (/dev/usb/lpN on Linux).
  std::string devicePath;
};

class UsbBus {
 public:
  virtual ~UsbBus() = default;
  // False when no device list could be made (the search then finds nothing).
  virtual bool Enumerate(std::vector<UsbPrinterInterface>& interfaces) = 0;
  // Whether the node opens for reading and writing with sharing allowed
  // (a printer held exclusively by another program fails here).
  virtual bool CanOpenShared(const std::string& devicePath) = 0;
  // Why the last CanOpenShared said no (the node, errno, group, holders).
  virtual DeviceOpenReport LastSharedOpenReport() const { return {}; }
};

}  // namespace tagwright
