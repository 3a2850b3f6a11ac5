#pragma once
#include <string>

#include "platform/usb_bus.h"

namespace tagwright {

// Finds the first present USB printer interface of a supported model that
// can be opened shared. On success devicePath holds its node. Every
// interface whose ID matches a row and that records its model sets
// usbModelIndex to that row (also one that then fails to open); the others
// leave usbModelIndex as it was.
bool UsbDeviceSearch(UsbBus& bus, std::string& devicePath, int& usbModelIndex);

}  // namespace tagwright
