// The USB device records of a system that keeps them in a registry: the
// device ID an interface's instance record names, and the reset of the
// stored configuration flags, over a recording registry.
#include <gtest/gtest.h>

#include "doubles/fake_platform.h"
#include "platform/usb_device_records.h"

namespace tagwright {
namespace {

using test::RecordingRegistry;

TEST(DeviceIdFromInstanceRecord, ReadsTheUpperCaseIdOfTheInterfacesRecord) {
  RecordingRegistry registry;
  const std::string interfacePath = "\\\\?\\usb#vid_f1b7&pid_0202#5&1";
  const std::string key =
      "System\\CurrentControlSet\\Control\\DeviceClasses\\{a5dcbf10-6530-11d2-901f-00c04fb951ed}\\##.#usb#vid_f1b7&pid_0202#5&1";
  std::string id;
  EXPECT_FALSE(DeviceIdFromInstanceRecord(registry, interfacePath, id));  // no record

  registry.strings[key + "|DeviceInstance"] = "USB\\VID_F1B7&PID_0202\\5&1";
  ASSERT_TRUE(DeviceIdFromInstanceRecord(registry, interfacePath, id));
  EXPECT_EQ(id, "vid_f1b7&pid_0202");

  for (const char* record : {"USB\\vid_f1b7&pid_0202\\5&1", "USB\\VID_F1B7", "USB\\XYZ_F1B7&PID_0202\\5&1"}) {
    registry.strings[key + "|DeviceInstance"] = record;
    EXPECT_FALSE(DeviceIdFromInstanceRecord(registry, interfacePath, id)) << record;
  }
}

TEST(ResetUsbConfigFlags, ClearsEveryInstanceOfTheKeyNames) {
  RecordingRegistry registry;
  const std::string base = "SYSTEM\\CurrentControlSet\\Enum\\USBPRINT\\";
  registry.subkeys[base + "A"] = {"a", "b"};
  registry.subkeys[base + "B"] = {"x", "locked"};
  registry.subkeys[base + "C"] = {"y"};
  registry.readOnlyKeys = {base + "B\\locked"};

  ResetUsbConfigFlags(registry, {"A"});
  ASSERT_EQ(registry.dwordsSet.size(), 2u);
  EXPECT_EQ(registry.dwordsSet[0].first, base + "A\\a|ConfigFlags");
  EXPECT_EQ(registry.dwordsSet[1].first, base + "A\\b|ConfigFlags");
  EXPECT_EQ(registry.dwordsSet[1].second, 0u);

  registry.dwordsSet.clear();
  ResetUsbConfigFlags(registry, {"B", "C"});  // a key that cannot be written is skipped
  ASSERT_EQ(registry.dwordsSet.size(), 2u);
  EXPECT_EQ(registry.dwordsSet[0].first, base + "B\\x|ConfigFlags");
  EXPECT_EQ(registry.dwordsSet[1].first, base + "C\\y|ConfigFlags");

  registry.dwordsSet.clear();
  ResetUsbConfigFlags(registry, {});
  ResetUsbConfigFlags(registry, {"missing"});
  EXPECT_TRUE(registry.dwordsSet.empty());
}

}  // namespace
}  // namespace tagwright
