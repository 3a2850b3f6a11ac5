#pragma once
// Runs tagwright-cli as a subprocess, as a script does: arguments, standard
// input, and what came out on standard output, standard error and the exit
// status. Every wait is bounded.
#include <functional>
#include <string>
#include <vector>

namespace tagwright::test {

struct CliRun {
  std::vector<std::string> args;  // after the program's name
  std::string input;              // standard input (closed after it)
  bool stderrOnTerminal = false;  // standard error is a pseudo-terminal
  // Called once the program has written this to standard output or error
  // (when not empty), with its process id, e.g. to send it a signal.
  std::string when;
  std::function<void(int pid)> then;
  int limitMs = 60000;
  std::vector<std::string> env;  // the environment; empty: this process's  // killed after this long (a test failure,
                                 // not a time-out under test)
};

struct CliResult {
  int status = -1;  // exit status, 128 + N for signal N, -1 when it was killed at the limit
  std::string out;  // standard output
  std::string err;  // standard error (or what the terminal got)
};

CliResult RunCli(const CliRun& run);
// The program's path.
std::string CliPath();

}  // namespace tagwright::test
