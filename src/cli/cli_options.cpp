#include "cli/cli_options.h"

#include <algorithm>

namespace tagwright::cli {

std::string UsageErrorLine(const UsageError& error) {
  const std::string help =
      error.subcommand.empty() ? "tagwright-cli --help" : "tagwright-cli " + error.subcommand + " --help";
  return "tagwright-cli: " + error.message + " (see " + help + ")";
}

bool ParseNumber(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < minimum || v > maximum) return false;
  value = v;
  return true;
}

namespace {

// Reads the options of a connection from words[i], moving i past what it
// took. Returns 1 when words[i] was a connection option (taken), 0 when it
// is none, -1 on a bad value (error set).
class ConnectionParser {
 public:
  int Take(const std::vector<std::string>& words, size_t& i, std::string& error) {
    std::string name = words[i], value;
    bool inlineValue = false;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    static const char* WITH_VALUE[] = {"--ethernet", "--serial",    "--parallel",  "--baud",
                                       "--parity",   "--data-bits", "--stop-bits", "--flow"};
    const bool wantsValue = std::find_if(std::begin(WITH_VALUE), std::end(WITH_VALUE),
                                         [&](const char* n) { return name == n; }) != std::end(WITH_VALUE);
    if (!wantsValue && name != "--usb") return 0;
    size_t taken = 1;
    if (wantsValue && !inlineValue) {
      if (i + 1 >= words.size()) {
        error = name + " wants a value";
        return -1;
      }
      value = words[i + 1];
      taken = 2;
    }
    if (name == "--usb" && !inlineValue && i + 1 < words.size() && words[i + 1].rfind('/', 0) == 0) {
      value = words[i + 1];
      taken = 2;
      inlineValue = true;
    }
    for (size_t k = 0; k < taken; ++k) parts_.push_back(words[i + k]);
    i += taken;
    return Apply(name, value, inlineValue, error) ? 1 : -1;
  }

  bool Finish(PrinterTarget& target, std::string& error) {
    if (kinds_ == 0) {
      error = "no connection: give one of --ethernet, --serial, --parallel and --usb";
      return false;
    }
    if (kinds_ > 1) {
      error = "choose one of --ethernet, --serial, --parallel and --usb";
      return false;
    }
    if (serialOptions_ && target_.connection.kind != PortKind::Serial) {
      error = "--baud, --parity, --data-bits, --stop-bits and --flow go with --serial";
      return false;
    }
    target = target_;
    target.text.clear();
    for (const std::string& p : parts_) target.text += (target.text.empty() ? "" : " ") + p;
    return true;
  }

 private:
  // A port name of the windows' own ("COM3:"), or a device path that the
  // first name of the kind is mapped to.
  bool DeviceOrName(const std::string& option, const std::string& value, const char* prefix, int last,
                    std::string& error) {
    const std::string p(prefix);
    if (value.rfind(p, 0) == 0 && value.size() > p.size() + 1 && value.back() == ':') {
      int64_t n = 0;
      if (ParseNumber(value.substr(p.size(), value.size() - p.size() - 1), 1, last, n)) {
        target_.connection.portName = value;
        return true;
      }
    }
    if (value.empty() || value.find('\0') != std::string::npos || value.front() != '/') {
      error = option + " wants a device path such as /dev/" + (p == "COM" ? "ttyUSB0" : "lp0") + " (or " + p +
              "1: to " + p + std::to_string(last) + ":), not '" + value + "'";
      return false;
    }
    target_.connection.portName = p + "1:";
    target_.device = value;
    return true;
  }

  bool Apply(const std::string& name, const std::string& value, bool hasValue, std::string& error) {
    ConnectionSettings& c = target_.connection;
    if (name == "--ethernet") {
      ++kinds_;
      c.kind = PortKind::Ethernet;
      c.portName = "ETHERNET";
      if (!ParseEthernetTarget(value, DEFAULT_PRINTER_TCP_PORT, c.address, c.tcpPort)) {
        error =
            "--ethernet wants ADDRESS[:PORT] with an IP address or host name (127.0.0.1:9100, [::1]:9100, "
            "printer-3:9100), not '" +
            value + "'";
        return false;
      }
      return true;
    }
    if (name == "--serial") {
      ++kinds_;
      c.kind = PortKind::Serial;
      return DeviceOrName(name, value, "COM", 10, error);
    }
    if (name == "--parallel") {
      ++kinds_;
      c.kind = PortKind::Parallel;
      return DeviceOrName(name, value, "LPT", 4, error);
    }
    if (name == "--usb") {
      ++kinds_;
      c.kind = PortKind::Usb;
      c.portName = "USB";
      if (hasValue) {
        if (value.empty() || value.front() != '/' || value.find('\0') != std::string::npos) {
          error = "--usb wants nothing (the first supported printer) or a device path such as /dev/usb/lp0";
          return false;
        }
        target_.device = value;
      }
      return true;
    }
    serialOptions_ = true;
    if (name == "--baud") {
      int64_t rate = 0;
      const bool known =
          ParseNumber(value, 1, 1000000, rate) &&
          std::find(std::begin(SERIAL_BAUD_RATES), std::end(SERIAL_BAUD_RATES), rate) != std::end(SERIAL_BAUD_RATES);
      if (!known) {
        error = "--baud wants 9600, 19200, 38400, 57600 or 115200, not '" + value + "'";
        return false;
      }
      c.serial.baudRate = static_cast<int>(rate);
      return true;
    }
    if (name == "--parity") {
      static const std::pair<const char*, Parity> PARITIES[] = {
          {"none", Parity::None}, {"odd", Parity::Odd}, {"even", Parity::Even}};
      for (const auto& [text, parity] : PARITIES)
        if (value == text) {
          c.serial.parity = parity;
          return true;
        }
      error = "--parity wants none, odd or even (the printer's serial line knows no other), not '" + value + "'";
      return false;
    }
    if (name == "--data-bits") {
      if (value != "7" && value != "8") {
        error = "--data-bits wants 7 or 8, not '" + value + "'";
        return false;
      }
      c.serial.dataBits = value[0] - '0';
      return true;
    }
    if (name == "--stop-bits") {
      if (value != "1" && value != "2") {
        error = "--stop-bits wants 1 or 2, not '" + value + "'";
        return false;
      }
      c.serial.stopBits = value == "1" ? StopBits::One : StopBits::Two;
      return true;
    }
    // --flow: the printer paces the line with its handshake lines; the
    // connection always honours them.
    if (value != "hardware") {
      error = "--flow wants hardware: the printer paces the serial line with its handshake lines, not '" + value + "'";
      return false;
    }
    return true;
  }

  PrinterTarget target_;
  std::vector<std::string> parts_;
  int kinds_ = 0;
  bool serialOptions_ = false;
};

// --name VALUE or --name=VALUE for the run's own options.
bool TakeValue(const std::vector<std::string>& words, size_t& i, const std::string& name, std::string& value,
               bool& matched, UsageError& error) {
  const std::string& w = words[i];
  matched = false;
  if (w == name) {
    matched = true;
    if (i + 1 >= words.size()) {
      error.message = name + " wants a value";
      return false;
    }
    value = words[i + 1];
    i += 2;
    return true;
  }
  if (w.rfind(name + "=", 0) == 0) {
    matched = true;
    value = w.substr(name.size() + 1);
    ++i;
    return true;
  }
  return true;
}

}  // namespace

bool ParseConnectionLine(const std::vector<std::string>& words, PrinterTarget& target, std::string& error) {
  ConnectionParser parser;
  for (size_t i = 0; i < words.size();) {
    const int taken = parser.Take(words, i, error);
    if (taken < 0) return false;
    if (taken == 0) {
      error = "not a connection option: '" + words[i] + "'";
      return false;
    }
  }
  return parser.Finish(target, error);
}

bool ParseGlobalOptions(const std::vector<std::string>& words, GlobalOptions& options, UsageError& error) {
  ConnectionParser connection;
  bool anyConnection = false;
  size_t i = 0;
  while (i < words.size()) {
    const std::string& w = words[i];
    if (w.empty() || w[0] != '-' || w == "-") break;  // the subcommand
    std::string connectionError;
    const int taken = connection.Take(words, i, connectionError);
    if (taken < 0) {
      error.message = connectionError;
      return false;
    }
    if (taken > 0) {
      anyConnection = true;
      continue;
    }
    if (w == "--help" || w == "-h") {
      options.help = true;
      ++i;
      continue;
    }
    if (w == "--version") {
      options.version = true;
      ++i;
      continue;
    }
    if (w == "--quiet" || w == "-q") {
      options.quiet = true;
      ++i;
      continue;
    }
    if (w == "--summary") {
      options.summary = true;
      ++i;
      continue;
    }
    std::string value;
    bool matched = false;
    if (!TakeValue(words, i, "--trace", value, matched, error)) return false;
    if (matched) {
      if (value.empty()) {
        error.message = "--trace wants a file name, or - for standard error";
        return false;
      }
      options.traceFile = value;
      continue;
    }
    if (!TakeValue(words, i, "--timeout", value, matched, error)) return false;
    if (matched) {
      int64_t ms = 0;
      if (!ParseNumber(value, 1, 24LL * 3600 * 1000 * 365, ms)) {
        error.message = "--timeout wants a number of milliseconds (1 or more), not '" + value + "'";
        return false;
      }
      options.timeoutMs = ms;
      continue;
    }
    if (!TakeValue(words, i, "--printers", value, matched, error)) return false;
    if (matched) {
      if (value.empty()) {
        error.message = "--printers wants a file name, or - for standard input";
        return false;
      }
      options.printersFile = value;
      continue;
    }
    if (!TakeValue(words, i, "--jobs", value, matched, error)) return false;
    if (matched) {
      int64_t jobs = 0;
      if (!ParseNumber(value, 1, 4096, jobs)) {
        error.message = "--jobs wants a number from 1 to 4096, not '" + value + "'";
        return false;
      }
      options.jobs = static_cast<int>(jobs);
      continue;
    }
    error.message = "unknown option " + w;
    return false;
  }
  options.rest.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
  if (anyConnection) {
    PrinterTarget target;
    std::string connectionError;
    if (!connection.Finish(target, connectionError)) {
      error.message = connectionError;
      return false;
    }
    options.printer = target;
  }
  if (options.printer && !options.printersFile.empty()) {
    error.message = "--printers takes the connections from its file: give no connection option beside it";
    return false;
  }
  return true;
}

}  // namespace tagwright::cli
