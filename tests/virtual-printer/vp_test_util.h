// Small helpers shared by the virtual printer's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "event_log.h"
#include "printer_state.h"
#include "virtual_printer_harness.h"

namespace tagwright::test {

using namespace std::string_literals;

// Bytes as the log shows them (\r, \n and \xNN escapes), and as its hex
// fields hold them: the printer's own helpers, so that both read alike.
inline std::string Show(const std::string& bytes) { return vp::Printable(bytes); }
inline std::string Hex(const std::string& bytes) { return vp::ToHex(bytes); }

// Options that keep the tests quick: short idle and stale times.
inline VirtualPrinterOptions Quick(nlohmann::json state = nlohmann::json::object(),
                                   std::vector<std::string> more = {}) {
  VirtualPrinterOptions o;
  o.state = state.is_null() ? nlohmann::json::object() : std::move(state);
  o.args = {"--idle-ms", "30", "--stale-ms", "300"};
  o.args.insert(o.args.end(), more.begin(), more.end());
  return o;
}

// Sends each write on a connection of its own and waits until the printer
// has taken in every byte; false when it did not.
inline bool SendAll(VirtualPrinter& printer, const std::vector<std::string>& writes) {
  std::size_t bytes = 0;
  for (const std::string& w : writes) {
    if (!printer.Send(w)) return false;
    bytes += w.size();
  }
  return printer.WaitForLog([&](const VirtualPrinterLog& log) { return log.ReceivedOverTcp().size() == bytes; });
}

inline bool HasEvent(const VirtualPrinterLog& log, const std::string& kind) {
  for (const auto& e : log.events)
    if (e.value("event", "") == kind) return true;
  return false;
}

}  // namespace tagwright::test
