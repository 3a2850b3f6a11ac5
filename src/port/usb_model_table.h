#pragma once
#include <array>
#include <string>
#include <vector>

namespace tagwright {

struct UsbModel {
  const char* lowerId;  // "vid_xxxx&pid_xxxx", compared with interface device IDs
  const char* modelName;
  bool hasOldKeyName;  // rows 0 to 3 also carry the older driver's key name
};

constexpr int USB_MODEL_COUNT = 8;
extern const std::array<UsbModel, USB_MODEL_COUNT> UsbModelTable;

// The USB print key names of a row, in table order: two for rows 0 to 3,
// one for rows 4 to 7, none for an index outside 0 to 7.
std::vector<std::string> UsbPrintKeyNames(int index);
// The row whose lower-case ID equals id exactly; -1 when none.
int FindUsbModelByLowerId(const std::string& id);

}  // namespace tagwright
