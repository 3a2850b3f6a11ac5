#include "port/usb_model_table.h"

#include <cstring>

namespace tagwright {

// Row 0 is the first-generation printer under its own vendor ID; rows 1 to 7
// share the second vendor ID. Device IDs are written as interface paths
// write them, in lower-case hexadecimal.
const std::array<UsbModel, USB_MODEL_COUNT> UsbModelTable = {{
    {"vid_f1a0&pid_0001", "TW200", true},
    {"vid_f1b7&pid_0101", "TW300", true},
    {"vid_f1b7&pid_0102", "TW400", true},
    {"vid_f1b7&pid_010a", "TW600", true},
    {"vid_f1b7&pid_0201", "TR200", false},
    {"vid_f1b7&pid_0202", "TR400", false},
    {"vid_f1b7&pid_0301", "TM300", false},
    {"vid_f1b7&pid_030c", "TM600", false},
}};

std::vector<std::string> UsbPrintKeyNames(int index) {
  std::vector<std::string> names;
  if (index < 0 || index >= USB_MODEL_COUNT) return names;
  const UsbModel& row = UsbModelTable[static_cast<size_t>(index)];
  names.push_back(std::string("VARNELO_") + row.modelName);
  if (row.hasOldKeyName) names.push_back(std::string("QUELTAR") + row.modelName);
  return names;
}

int FindUsbModelByLowerId(const std::string& id) {
  if (id.size() != 17) return -1;
  for (int i = 0; i < USB_MODEL_COUNT; ++i)
    if (std::strncmp(id.c_str(), UsbModelTable[static_cast<size_t>(i)].lowerId, 17) == 0) return i;
  return -1;
}

}  // namespace tagwright
