#pragma once
// The USB print-device records of a system that keeps them in a registry:
// the device ID of an interface as its device-instance record names it
// (the older consumer family has no other), and the reset of the stored
// configuration flags. Plain logic over the Registry interface, for a
// platform layer that has one; Linux keeps no such records.
#include <string>
#include <vector>

#include "platform/registry.h"

namespace tagwright {

// The interface's ID in lower case ("vid_xxxx&pid_xxxx"), read from its
// device-instance record: the record of the interface path (everything
// after its first four characters) names the bus, a separator and the ID
// in upper case. False when there is no record or it names no such ID.
bool DeviceIdFromInstanceRecord(Registry& registry, const std::string& interfacePath, std::string& deviceId);

// Sets ConfigFlags to 0 on every instance filed under each USB print key
// name; keys that cannot be opened or written are skipped.
void ResetUsbConfigFlags(Registry& registry, const std::vector<std::string>& keyNames);

}  // namespace tagwright
