#pragma once

namespace tagwright {

// Facts about the operating system that change the connection's behaviour.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // Whether parallel ports can be used at all (the older consumer family of
  // systems cannot); true on Linux.
  virtual bool ParallelPortSupported() = 0;
  // Whether a parallel port's status can be asked before it is used (not
  // on that older family); true on Linux.
  virtual bool ParallelStatusAvailable() = 0;
  // Whether the USB printer transport can be used on this system at all.
  virtual bool UsbTransportAvailable() = 0;
};

}  // namespace tagwright
