#pragma once
// A printer's network address as people type it: an IPv4 number
// (192.168.100.185), an IPv6 number (::1, bare or in brackets) or a host
// name (printer-3.example.com). Plain text checks; nothing is looked up.
#include <optional>
#include <string>
#include <string_view>

namespace tagwright {

// The address in the form a connect takes: IPv6 without its brackets,
// surrounding blanks dropped. Empty when the text is none of the three
// forms (a dotted number above 255, a label of a host name that starts
// with a hyphen, blanks or control characters inside, ...).
std::string NormalizePrinterHost(std::string_view text);

struct NetworkTarget {
  std::string host;  // as NormalizePrinterHost gives it
  int port = 0;      // 1 to 65535
};

// "ADDRESS:PORT": "127.0.0.1:9100", "[::1]:9100", "localhost:9100". An
// IPv6 number needs its brackets here, else its last group would be taken
// for the port. nullopt when either half is wrong or the text holds a blank.
std::optional<NetworkTarget> ParseNetworkTarget(std::string_view text);

// The target as people read it: "127.0.0.1:9100", "[::1]:9100".
std::string FormatNetworkTarget(const std::string& host, int port);

}  // namespace tagwright
