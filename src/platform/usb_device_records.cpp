/*
 * Turns a registry's device-instance record into a lower-case USB ID, and zeroes the stored flags
 * below USB print keys. Both functions work through the Registry they are given and keep no state
 * of their own.
 */
#include "platform/usb_device_records.h"

namespace tagwright {

namespace {
const char* INSTANCE_CLASS_KEY =
    "System\\CurrentControlSet\\Control\\DeviceClasses\\{a5dcbf10-6530-11d2-901f-00c04fb951ed}\\##.#";
const char* USBPRINT_KEY = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\";
constexpr size_t ID_LENGTH = 17;  // "VID_xxxx&PID_xxxx"
}  // namespace

bool DeviceIdFromInstanceRecord(Registry& registry, const std::string& interfacePath, std::string& deviceId) {
  std::string key = INSTANCE_CLASS_KEY;
  key += interfacePath.size() > 4 ? interfacePath.substr(4) : std::string();
  std::string instance;
  if (!registry.ReadString(key, "DeviceInstance", 128, instance)) return false;
  // The ID starts after four leading characters, so "USB\VID_0A5F&PID_00C1\1" gives
  // "VID_0A5F&PID_00C1". Anything under 21 characters cannot hold a whole ID.
  if (instance.size() < 4 + ID_LENGTH) return false;
  const std::string upper = instance.substr(4, ID_LENGTH);
  if (upper.compare(0, 4, "VID_") != 0 || upper.compare(8, 5, "&PID_") != 0) return false;
  std::string lower;
  for (char c : upper) {
    if (c >= 'a' && c <= 'z') return false;  // the record's form is upper case
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Assigned after the last check, so a false return leaves the caller's string untouched.
  deviceId = lower;
  return true;
}

void ResetUsbConfigFlags(Registry& registry, const std::vector<std::string>& keyNames) {
  for (const std::string& name : keyNames) {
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
