/*
 * Copies gathered settings into a port without opening it, and splits a typed network target into
 * host and TCP port.
 */
#include "port/connection_settings.h"

#include <optional>

#include "platform/network_address.h"

namespace tagwright {

void ApplyConnection(PrinterPort& port, const ConnectionSettings& settings) {
  port.SetPortName(settings.portName);
  // USB and parallel need nothing beyond the name.
  if (settings.kind == PortKind::Ethernet)
    port.SetNetworkParameters(settings.address, settings.tcpPort);
  else if (settings.kind == PortKind::Serial)
    port.SetSerialParameters(settings.serial.baudRate, settings.serial.parity, settings.serial.dataBits,
                             settings.serial.stopBits);
}

bool ParseEthernetTarget(const std::string& text, int defaultPort, std::string& address, int& tcpPort) {
  // Blanks and NUL are refused before either parser sees the text.
  if (text.find('\0') != std::string::npos || text.find_first_of(" \t") != std::string::npos) return false;
  // An address or name alone (an IPv6 number, bare or in brackets, takes
  // the whole text), else ADDRESS:PORT.
  if (std::string host = NormalizePrinterHost(text); !host.empty()) {
    address = host;
    tcpPort = defaultPort;
    return true;
  }
  // Reached only when the whole text is no host by itself; on failure address and tcpPort keep the
  // caller's values.
  const std::optional<NetworkTarget> target = ParseNetworkTarget(text);
  if (!target) return false;
  address = target->host;
  tcpPort = target->port;
  return true;
}

}  // namespace tagwright
