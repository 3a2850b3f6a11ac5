#pragma once
#include <string>
#include <vector>

#include "platform/port_devices.h"

namespace tagwright {

// One USB printer interface present on the system, in enumeration order.
struct UsbPrinterInterface {
  // The 17-character device ID in lower case, "vid_xxxx&pid_xxxx", as the
  // system judges it for this interface (empty when it names none).
  std::string deviceId;
  // The interface's system path (the sysfs entry on Linux).
  std::string interfacePath;
  // The device node that the connection opens (/dev/usb/lpN on Linux).
  std::string devicePath;
  // Whether the connection records the model this ID names. A system that
  // reads its IDs from device-instance records of its own (the older
  // consumer family) says no: the connection then keeps the model it had.
  bool recordsModel = true;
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
  // Clears the stored configuration flags of the print-device instances
  // filed under these key names, so that the system sets the device up
  // afresh next time; a system without such records does nothing.
  virtual void ResetConfigFlags(const std::vector<std::string>& keyNames) { (void)keyNames; }
};

}  // namespace tagwright
