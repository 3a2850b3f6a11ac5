#pragma once
#include <string>

#include "platform/registry.h"
#include "platform/usb_bus.h"

namespace tagwright {

// Finds the first present USB printer interface of a supported model that
// can be opened shared. On success devicePath holds its node. Outside the
// legacy family every interface whose ID matches a row sets usbModelIndex
// to that row (also one that then fails to open); the legacy path leaves
// usbModelIndex as it was.
bool UsbDeviceSearch(UsbBus& bus, Registry& registry, bool legacyWindows,
                     std::string& devicePath, int& usbModelIndex);

// Clears the stored configuration flags of the model's print device
// instances; does nothing for an index outside 0 to 7.
void ResetUsbConfigFlags(Registry& registry, int modelIndex);

}  // namespace tagwright
