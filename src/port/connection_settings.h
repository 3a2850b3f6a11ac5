#pragma once
// What a connection is opened with, as both front ends gather it: the port
// name the connection chooses its transport from, the serial line settings
// and the network target. The windows take it from their controls, the
// command line from its options; ApplyConnection hands it to the port.
#include <string>

#include "platform/port_devices.h"
#include "port/printer_port.h"
#include "port/printer_socket.h"

namespace tagwright {

// The serial speeds the main window offers, in its list's order.
inline constexpr int SERIAL_BAUD_RATES[] = {9600, 19200, 38400, 57600, 115200};
// The main window's serial defaults: 115200 bit/s, 8 data bits, no parity, 1 stop bit.
inline constexpr SerialSettings DEFAULT_SERIAL_SETTINGS{115200, Parity::None, 8, StopBits::One};

struct ConnectionSettings {
  PortKind kind = PortKind::Serial;
  // "COM1:".."COM10:", "LPT1:".."LPT4:", "USB" or "ETHERNET".
  std::string portName;
  SerialSettings serial = DEFAULT_SERIAL_SETTINGS;
  std::string address = DEFAULT_PRINTER_ADDRESS;
  int tcpPort = DEFAULT_PRINTER_TCP_PORT;
};

// Gives the port its name and the settings its kind uses (the serial line
// for serial, the target for Ethernet), as Connect does before the open.
void ApplyConnection(PrinterPort& port, const ConnectionSettings& settings);

// "ADDRESS", "ADDRESS:PORT", "[IPV6]" or "[IPV6]:PORT" (an IPv6 address
// without brackets takes no port). The address is an IPv4 or IPv6 number or
// a host name (NormalizePrinterHost); the port 1..65535, defaultPort when
// none is given. False when the text is none of these.
bool ParseEthernetTarget(const std::string& text, int defaultPort, std::string& address, int& tcpPort);

}  // namespace tagwright
