#include "port/connection_settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace tagwright {

void ApplyConnection(PrinterPort& port, const ConnectionSettings& settings) {
  port.SetPortName(settings.portName);
  if (settings.kind == PortKind::Ethernet)
    port.SetNetworkParameters(settings.address, settings.tcpPort);
  else if (settings.kind == PortKind::Serial)
    port.SetSerialParameters(settings.serial.baudRate, settings.serial.parity, settings.serial.dataBits,
                             settings.serial.stopBits);
}

namespace {

bool ParsePortNumber(const std::string& text, int& tcpPort) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  tcpPort = value;
  return true;
}

bool IsIpv4(const std::string& text) {
  in_addr a{};
  return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool IsIpv6(const std::string& text) {
  in6_addr a{};
  return ::inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

}  // namespace

bool ParseEthernetTarget(const std::string& text, int defaultPort, std::string& address, int& tcpPort) {
  if (text.find('\0') != std::string::npos) return false;
  int port = defaultPort;
  std::string host;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePortNumber(rest.substr(1), port))) return false;
    if (!IsIpv6(host)) return false;
  } else if (IsIpv6(text)) {
    host = text;
  } else {
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    if (colon != std::string::npos && !ParsePortNumber(text.substr(colon + 1), port)) return false;
    if (!IsIpv4(host)) return false;
  }
  address = host;
  tcpPort = port;
  return true;
}

}  // namespace tagwright
