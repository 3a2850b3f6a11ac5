#pragma once
// The four kinds of connection. Command texts that differ by interface take
// this without the whole port.
#include <cstdint>

namespace tagwright {

enum class PortKind : int32_t { Serial = 0, Parallel = 1, Usb = 2, Ethernet = 3 };

}  // namespace tagwright
