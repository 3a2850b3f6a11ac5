#pragma once
#include <string>

namespace tagwright {

enum class AlertIcon { None, Information, Warning, Error };

// How the connection tells the user about a port problem. The application
// forwards these to its message boxes; tests record them.
class PortAlerts {
 public:
  virtual ~PortAlerts() = default;
  virtual void Alert(const std::string& text, const std::string& title, AlertIcon icon) = 0;
};

// Message texts shown by the connection.
inline constexpr const char* PORT_ERROR_TEXT = "Port error! Check printer's port, please.";
inline constexpr const char* SERIAL_READ_ERROR_TEXT =
    "Port error!\r\nCheck setting of serial port, please.\r\n(Ex. Baudrate, Parity, DataBits, StopBits)";
inline constexpr const char* SOCKET_CREATE_ERROR_TEXT = "Error : Failed to Create socket!";
inline constexpr const char* SOCKET_CONNECT_ERROR_TEXT =
    "Error : Failed to connected \r\nPlease, check IP port configuration in printer control pannel \"PORT\"";

}  // namespace tagwright
