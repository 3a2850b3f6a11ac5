#pragma once

namespace tagwright {

// Facts about the operating system that change the connection's behaviour.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The old consumer family of systems with its own rules for parallel
  // ports and USB device names; always false on Linux.
  virtual bool IsLegacyWindows() = 0;
  // Whether the USB printer transport can be used on this system at all.
  virtual bool UsbTransportAvailable() = 0;
};

}  // namespace tagwright
