#include "port/usb_device_search.h"

#include "port/usb_model_table.h"

namespace tagwright {

namespace {
const char* LEGACY_CLASS_KEY =
    "System\\CurrentControlSet\\Control\\DeviceClasses\\{a5dcbf10-6530-11d2-901f-00c04fb951ed}\\##.#";
const char* USBPRINT_KEY = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\";
}  // namespace

bool UsbDeviceSearch(UsbBus& bus, Registry& registry, bool legacyWindows, std::string& devicePath,
                     int& usbModelIndex) {
  std::vector<UsbPrinterInterface> interfaces;
  if (!bus.Enumerate(interfaces)) return false;
  for (const UsbPrinterInterface& candidate : interfaces) {
    if (legacyWindows) {
      // The device instance name carries the bus name and a separator in
      // front of the upper-case ID.
      std::string key = LEGACY_CLASS_KEY;
      key += candidate.interfacePath.size() > 4 ? candidate.interfacePath.substr(4) : std::string();
      std::string instance;
      if (!registry.ReadString(key, "DeviceInstance", 128, instance)) continue;
      if (instance.size() < 4 + 17) continue;
      if (FindUsbModelByUpperId(instance.substr(4, 17)) < 0) continue;
    } else {
      int row = FindUsbModelByLowerId(candidate.deviceId);
      if (row < 0) continue;
      usbModelIndex = row;
    }
    if (!bus.CanOpenShared(candidate.devicePath)) continue;
    devicePath = candidate.devicePath;
    return true;
  }
  return false;
}

void ResetUsbConfigFlags(Registry& registry, int modelIndex) {
  for (const std::string& name : UsbPrintKeyNames(modelIndex)) {
    const std::string key = USBPRINT_KEY + name;
    std::vector<std::string> subkeys;
    if (!registry.EnumSubkeys(key, subkeys)) continue;
    for (const std::string& sub : subkeys) {
      if (sub.size() > 128) continue;
      registry.SetDword(key + "\\" + sub, "ConfigFlags", 0);
    }
  }
}

}  // namespace tagwright
