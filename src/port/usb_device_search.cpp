/*
 * Picks the first interface in enumeration order that matches the model table and opens shared.
 */
#include "port/usb_device_search.h"

#include "port/usb_model_table.h"

namespace tagwright {

bool UsbDeviceSearch(UsbBus& bus, std::string& devicePath, int& usbModelIndex) {
  std::vector<UsbPrinterInterface> interfaces;
  if (!bus.Enumerate(interfaces)) return false;
  for (const UsbPrinterInterface& candidate : interfaces) {
    const int row = FindUsbModelByLowerId(candidate.deviceId);
    if (row < 0) continue;
    // Set before the open test, so the index may change even when the search returns false.
    if (candidate.recordsModel) usbModelIndex = row;
    if (!bus.CanOpenShared(candidate.devicePath)) continue;
    devicePath = candidate.devicePath;
    return true;
  }
  return false;
}

}  // namespace tagwright
