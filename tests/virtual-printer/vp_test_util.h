// Small helpers shared by the virtual printer's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "virtual_printer_harness.h"

namespace vptest {

using namespace std::string_literals;
using tagwright::testing::VirtualPrinter;
using tagwright::testing::VirtualPrinterLog;
using tagwright::testing::VirtualPrinterOptions;

// Bytes as the log shows them: \r, \n and \xNN escapes.
inline std::string Show(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else out += static_cast<char>(c);
  }
  return out;
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Options that keep the tests quick: short idle and stale times.
inline VirtualPrinterOptions Quick(nlohmann::json state = nlohmann::json::object(),
                                   std::vector<std::string> more = {}) {
  VirtualPrinterOptions o;
  o.state = state.is_null() ? nlohmann::json::object() : std::move(state);
  o.args = {"--idle-ms", "30", "--stale-ms", "300"};
  o.args.insert(o.args.end(), more.begin(), more.end());
  return o;
}

inline bool HasEvent(const VirtualPrinterLog& log, const std::string& kind) {
  for (const auto& e : log.events)
    if (e.value("event", "") == kind) return true;
  return false;
}

}  // namespace vptest
