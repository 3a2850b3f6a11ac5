#pragma once
#include "platform/clock.h"
#include "platform/port_devices.h"
#include "platform/system_info.h"
#include "platform/tcp_socket.h"
#include "platform/usb_bus.h"

namespace tagwright {

// The operating-system services that the connection uses. The pointers are
// not owned and outlive the connection.
struct Platform {
  Clock* clock = nullptr;
  DeviceOpener* devices = nullptr;
  UsbBus* usb = nullptr;
  SystemInfo* system = nullptr;
  TcpSocketFactory* tcp = nullptr;
};

}  // namespace tagwright
