#pragma once
// The command line of tagwright-cli: the options that concern the whole run
// (connection, trace, time-out, quiet, fleet) come before the subcommand;
// everything from the subcommand on belongs to it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/connection_settings.h"

namespace tagwright::cli {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_PRINTER = 1;  // the printer exchange failed
inline constexpr int EXIT_USAGE = 2;    // the command line or an input file is wrong

inline constexpr int DEFAULT_FLEET_JOBS = 32;

// A refused command line: what was wrong, and the subcommand whose --help
// tells how it is written (empty: the program's own).
struct UsageError {
  std::string message;
  std::string subcommand;
};
// "tagwright-cli: MESSAGE (see tagwright-cli SUBCOMMAND --help)", one line.
std::string UsageErrorLine(const UsageError& error);

// One printer to talk to, as the connection options said.
struct PrinterTarget {
  ConnectionSettings connection;
  // The device behind the port name when the options named a device path
  // (the serial, parallel or USB node); empty to go by the port name alone.
  std::string device;
  // The connection options as given, joined by spaces.
  std::string text;
};

struct GlobalOptions {
  std::optional<PrinterTarget> printer;
  std::string traceFile;  // "-": standard error
  std::optional<int64_t> timeoutMs;
  bool quiet = false;
  std::string printersFile;  // "-": standard input
  int jobs = DEFAULT_FLEET_JOBS;
  bool summary = false;
  bool help = false;
  bool version = false;
  // The subcommand and its own arguments.
  std::vector<std::string> rest;
};

// Parses arguments (without the program name). On a refused argument
// returns false with the error filled in.
bool ParseGlobalOptions(const std::vector<std::string>& arguments, GlobalOptions& options, UsageError& error);

// The connection options alone, as a line of a printers file holds them.
bool ParseConnectionLine(const std::vector<std::string>& words, PrinterTarget& target, std::string& error);

// Whole decimal numbers within [minimum, maximum]; nothing else.
bool ParseNumber(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value);

}  // namespace tagwright::cli
