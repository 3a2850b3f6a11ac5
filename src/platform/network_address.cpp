/*
 * Checks and splits printer addresses by their text. ParseNetworkTarget cuts at the last colon,
 * checks the port's digits and hands the host half to NormalizePrinterHost, which tries bracketed
 * IPv6, bare IPv6, IPv4 and host name in that order. A refusal travels up as an empty host string,
 * which the parser turns into nullopt. FormatNetworkTarget puts back the brackets that normalizing
 * took off.
 */
#include "platform/network_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

namespace tagwright {
namespace {

bool IsIpv4(const std::string& text) {
  in_addr a{};
  return ::inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool IsIpv6(const std::string& text) {
  in6_addr a{};
  return ::inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

// Labels of letters, digits and hyphens, 1 to 63 characters, no hyphen at
// either end; 253 characters at most; one final dot allowed.
bool IsHostName(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.empty() || name.size() > 253) return false;
  bool allDigitsAndDots = true;
  size_t start = 0;
  // The bound includes name.size(), so text after a last dot counts as a label even when empty:
  // "a.." loses one dot above, and the empty label after "a." refuses it.
  while (start <= name.size()) {
    size_t end = name.find('.', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view label = name.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (!std::isalnum(u) && c != '-') return false;
      if (!std::isdigit(u)) allDigitsAndDots = false;
    }
    start = end + 1;
  }
  // Numbers only is a mistyped IPv4 address, never a name.
  return !allDigitsAndDots;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string NormalizePrinterHost(std::string_view text) {
  text = Trimmed(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    const std::string inner(text.substr(1, text.size() - 2));
    return IsIpv6(inner) ? inner : std::string();
  }
  const std::string host(text);
  // No IPv4 number or host name holds a colon, so IPv6 is the one form left to try.
  if (host.find(':') != std::string::npos) return IsIpv6(host) ? host : std::string();
  if (IsIpv4(host) || IsHostName(host)) return host;
  return {};
}

std::optional<NetworkTarget> ParseNetworkTarget(std::string_view text) {
  // One word: blanks are no part of an address or a port.
  if (text.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  // "[::1]:9100" splits into "[::1]" and "9100". Without a port, "[::1]" splits inside the
  // brackets and fails on the port text "1]".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view hostPart = text.substr(0, colon);
  const std::string_view portPart = text.substr(colon + 1);
  // A bare IPv6 number would lose its last group to the port.
  if (hostPart.find(':') != std::string_view::npos && !(hostPart.size() >= 2 && hostPart.front() == '['))
    return std::nullopt;
  if (portPart.empty() || portPart.size() > 5 ||
      !std::all_of(portPart.begin(), portPart.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // At most five digits get here, so the value fits an int and stoi can't throw; 0 and 65536 to
  // 99999 fall to the range check below.
  const int port = std::stoi(std::string(portPart));
  NetworkTarget target{NormalizePrinterHost(hostPart), port};
  if (target.host.empty() || port < 1 || port > 65535) return std::nullopt;
  return target;
}

std::string FormatNetworkTarget(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace tagwright
