#include "port/usb_model_table.h"

#include <cstring>

namespace tagwright {

// Row 0 is the first-generation printer under its own vendor ID; rows 1 to 7
// share the second vendor ID. Device IDs are written as the system writes
// them in each place: lower-case hexadecimal in interface paths, upper-case
// in legacy device instance names.
const std::array<UsbModel, USB_MODEL_COUNT> UsbModelTable = {{
    {"vid_f1a0&pid_0001", "VID_F1A0&PID_0001", "TW200", true},
    {"vid_f1b7&pid_0101", "VID_F1B7&PID_0101", "TW300", true},
    {"vid_f1b7&pid_0102", "VID_F1B7&PID_0102", "TW400", true},
    {"vid_f1b7&pid_010a", "VID_F1B7&PID_010A", "TW600", true},
    {"vid_f1b7&pid_0201", "VID_F1B7&PID_0201", "TR200", false},
    {"vid_f1b7&pid_0202", "VID_F1B7&PID_0202", "TR400", false},
    {"vid_f1b7&pid_0301", "VID_F1B7&PID_0301", "TM300", false},
    {"vid_f1b7&pid_030c", "VID_F1B7&PID_030C", "TM600", false},
}};

std::vector<std::string> UsbPrintKeyNames(int index) {
  std::vector<std::string> names;
  if (index < 0 || index >= USB_MODEL_COUNT) return names;
  const UsbModel& row = UsbModelTable[static_cast<size_t>(index)];
  names.push_back(std::string("VARNELO_") + row.modelName);
  if (row.hasOldKeyName) names.push_back(std::string("QUELTAR") + row.modelName);
  return names;
}

namespace {
int FindBy(const std::string& id, bool upper) {
  if (id.size() != 17) return -1;
  for (int i = 0; i < USB_MODEL_COUNT; ++i) {
    const UsbModel& row = UsbModelTable[static_cast<size_t>(i)];
    if (std::strncmp(id.c_str(), upper ? row.upperId : row.lowerId, 17) == 0) return i;
  }
  return -1;
}
}  // namespace

int FindUsbModelByLowerId(const std::string& id) { return FindBy(id, false); }
int FindUsbModelByUpperId(const std::string& id) { return FindBy(id, true); }

}  // namespace tagwright
