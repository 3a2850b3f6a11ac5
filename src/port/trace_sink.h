#pragma once
// Where the connection reports every transfer it made: the bytes that really
// reached the printer and the bytes that really came back.
#include <cstddef>
#include <string>

namespace tagwright {

enum class TraceDirection { Send, Receive };

struct TraceTransfer {
  TraceDirection direction;
  const char* interfaceName;  // "serial", "parallel", "usb", "ethernet"
  const std::string& peer;    // the device node, or address:port
  int conn;                   // which connection: counts the connection's opens from 1
  const char* data;
  size_t count;
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Transfer(const TraceTransfer& transfer) = 0;
};

}  // namespace tagwright
