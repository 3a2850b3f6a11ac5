// Runs tagwright-virtual-printer as a subprocess for end-to-end tests.
//
//   tagwright::test::VirtualPrinter printer;          // defaults
//   ASSERT_TRUE(printer.Start());                         // 127.0.0.1, a free port
//   // point the program at 127.0.0.1:printer.Port(), or talk to it directly:
//   std::string width = printer.Query("^PI5,0\r\n", 5);   // "832\r\n"
//   printer.Send("^MBU0,812\r");
//   nlohmann::json state = printer.Stop();                // SIGTERM, then the dump
//   EXPECT_EQ(state["paper"]["width"], 812);
//
// The printer is killed when the thread that started it ends (so that a
// crashed test leaves no printer behind): start it from the test's thread.
// Its standard error goes to stderr.txt in its folder. When the object goes
// (or at CheckStderr), a sanitizer report in it ("ERROR: AddressSanitizer",
// "runtime error:", ...) fails the running test: a fault the printer's
// sanitizers caught never passes unseen.
// Each printer gets its own temporary folder with state.json (the preset),
// log.jsonl and dump.json; the folder is removed with the object. Every
// wait is bounded. Nothing here links code of the program itself.
//
// The log (see tools/virtual-printer/README.md) holds one JSON object per
// line; connection 0 is the pty, TCP connections count from 1. Dumps use
// the same format as the state preset.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tagwright::test {

struct VirtualPrinterOptions {
  nlohmann::json state = nlohmann::json::object();  // preset, written to state.json
  bool pty = false;                                 // also open a pty (see PtyPath)
  std::vector<std::string> args;                    // more options: "--fault", "no-reply@^PI0", "--idle-ms", "20", ...
  std::string binary;                               // another printer binary (default BinaryPath())
  bool log = true;                                  // false: no log is kept (ReadLog finds none), as a bench wants
};

// The log, parsed back.
struct VirtualPrinterLog {
  std::vector<nlohmann::json> events;    // every event, in order
  std::map<int, std::string> received;   // bytes received, by connection
  std::map<int, std::string> sent;       // bytes sent, by connection
  std::vector<nlohmann::json> commands;  // "command" events: key, hex, text, conn
  std::vector<nlohmann::json> replies;   // "reply" events: key, hex, conn, fault
  std::vector<nlohmann::json> labels;    // "label" events: number, copies, commands
  std::vector<nlohmann::json> unparsed;  // "unparsed" events: hex, reason, conn

  std::vector<std::string> CommandKeys() const;  // keys of `commands`, in order
  // Every byte received over TCP, in the order of the connections (a file
  // transfer, whole, whatever was made of it).
  std::string ReceivedOverTcp() const;
  std::vector<nlohmann::json> Events(const std::string& kind) const;  // events of one kind, in order
  // The bytes of a label's commands, concatenated (its print command not included).
  static std::string LabelBytes(const nlohmann::json& label);
};

class VirtualPrinter {
 public:
  explicit VirtualPrinter(VirtualPrinterOptions options = {});
  // SIGTERM if still running (SIGKILL when it has not ended within
  // STOP_BOUND_MS); CheckStderr, which holds the leak check's report under
  // a sanitizer; removes the folder.
  ~VirtualPrinter();
  static constexpr int STOP_BOUND_MS = 10000;
  VirtualPrinter(const VirtualPrinter&) = delete;
  VirtualPrinter& operator=(const VirtualPrinter&) = delete;

  // Starts the binary and reads its port (and pty path). False on failure,
  // with the reason (including the printer's standard error) in *error.
  bool Start(std::string* error = nullptr);
  int Port() const { return port_; }
  const std::string& PtyPath() const { return ptyPath_; }

  // What the program does over Ethernet: a new connection, the bytes, then
  // reads until `expected` bytes came or `waitMs` passed; closes. Returns
  // what arrived ("" when nothing did).
  std::string Query(const std::string& bytes, std::size_t expected, int waitMs = 3000) const;
  // A new connection, the bytes, closed at once. False if it failed.
  bool Send(const std::string& bytes) const;
  // A connected TCP socket for tests that need finer control; the caller
  // closes it. -1 on failure.
  int Connect() const;

  VirtualPrinterLog ReadLog() const;
  // Waits until `done` holds for the log, at most `timeoutMs`.
  bool WaitForLog(const std::function<bool(const VirtualPrinterLog&)>& done, int timeoutMs = 5000) const;

  // The state now (SIGUSR1), without stopping. Null JSON on time-out.
  nlohmann::json Snapshot(int timeoutMs = 5000);
  // SIGTERM, waits for the exit, returns the final dump (null JSON if none).
  nlohmann::json Stop(int timeoutMs = 5000);
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }              // -1 when not running
  int ExitStatus() const { return exitStatus_; }  // after Stop; -1 if unknown

  // The printer's standard error so far.
  std::string Stderr() const;
  // The sanitizer report in it, "" when there is none.
  std::string SanitizerReport() const;
  // Fails the running test (GoogleTest ADD_FAILURE) when the standard error
  // holds a sanitizer report, once per printer; true when it holds none.
  bool CheckStderr();

  const std::string& Folder() const { return dir_; }
  std::string StderrPath() const { return dir_ + "/stderr.txt"; }
  std::string LogPath() const { return dir_ + "/log.jsonl"; }
  std::string DumpPath() const { return dir_ + "/dump.json"; }
  static std::string BinaryPath();

 private:
  bool WaitExit(int timeoutMs);
  nlohmann::json ReadDump() const;

  VirtualPrinterOptions options_;
  std::string dir_;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  bool stderrReported_ = false;
  int port_ = 0;
  std::string ptyPath_;
  int exitStatus_ = -1;
};

// Reads at most `max` bytes from `fd`, waiting at most `waitMs` for all of
// them; returns what arrived.
std::string ReadFor(int fd, std::size_t max, int waitMs);
// Writes all of `bytes`; false on error.
bool WriteAll(int fd, const std::string& bytes);

}  // namespace tagwright::test
