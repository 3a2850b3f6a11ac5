// tagwright-virtual-printer: a stand-in for the label printer on loopback
// TCP and a pseudo-terminal, for development, demonstrations and tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "event_log.h"
#include "printer_state.h"
#include "server.h"

namespace {

// Goes to standard output for --help, while errors go to standard error through Fail. The defaults
// quoted here are only text: main sets just the options it is given, so the real ones are the
// initial values of ServerOptions and must be kept in step with this.
const char* USAGE =
    "Usage: tagwright-virtual-printer [options]\n"
    "Behaves like the label printer on a TCP port and, with --pty, on a\n"
    "pseudo-terminal. Prints the TCP port as the first line of standard\n"
    "output (and the pty's path as the second).\n"
    "\n"
    "  --listen ADDR:PORT        TCP address (default 127.0.0.1:9100; port 0 = any free\n"
    "                            port; IPv6 as [::1]:PORT)\n"
    "  --pty                     also open a pseudo-terminal\n"
    "  --pty-link PATH           make PATH a symbolic link to the pty (implies --pty)\n"
    "  --state FILE              JSON preset of the state and faults\n"
    "  --dump FILE               write the state there on SIGINT or SIGTERM (and on SIGUSR1)\n"
    "  --log FILE                JSON lines: bytes received and sent, commands, labels\n"
    "  --idle-ms N               quiet time after which a command lacking only its line\n"
    "                            end is complete (default 100)\n"
    "  --stale-ms N              time after which half a command is given up\n"
    "                            (default 2000)\n"
    "  --image-ms N              an unfinished image none of whose bytes come for N ms\n"
    "                            is given up (default: the stale time)\n"
    "  --drop-idle-ms N          close a TCP connection that carries nothing for N ms\n"
    "                            (default 0: never)\n"
    "Faults (also in the state file):\n"
    "  --fault KIND[@COMMAND][:key=value]...\n"
    "                            KIND: no-reply, short, split, delay, close; COMMAND: a\n"
    "                            command key or prefix (default every reply); keys: bytes,\n"
    "                            gap-ms, ms, times. Example: --fault split@^PI0:bytes=2:gap-ms=50\n"
    "  --refuse-connections[=MS] refuse TCP connections (for MS milliseconds, or always)\n"
    "  --reset-connections N     accept and reset the next N connections\n"
    "  --close-after-bytes N     close every connection after it has carried N bytes\n"
    "  --refuse-from N           refuse TCP connections from the N-th on (1 = the first)\n"
    "  --reset-after-bytes N[@K] reset a connection (RST) once it has carried N bytes;\n"
    "                            with @K only connection K\n"
    "  --slow-read BYTES:MS      read at most BYTES every MS milliseconds (a busy printer)\n"
    "  --help                    this text\n";

// Accepts 0 to 1 << 30 (1073741824) and leaves `out` alone on failure. Requiring *end to be the
// terminator rejects "12x", and errno catches values too large for a long. The empty string needs
// its own test, because strtol stops at once on the terminator and returns 0, which would
// otherwise pass as a number.
bool ParseInt(const std::string& s, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno || v < 0 || v > 1 << 30) return false;
  out = static_cast<int>(v);
  return true;
}

// Splits ADDR:PORT and changes `opt` only once both halves are valid.
bool ParseListen(const std::string& text, vp::ServerOptions& opt) {
  std::string host, port;
  if (!text.empty() && text[0] == '[') {
    std::size_t close = text.find("]:");
    if (close == std::string::npos) return false;
    // For "[::1]:9100" the "]:" is found at 4, so the host is the 3 characters from 1, "::1", and
    // the port starts at 6.
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    // Splitting at the last colon leaves any earlier ones in the host.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int p = 0;
  if (host.empty() || !ParseInt(port, p) || p > 65535) return false;
  opt.listenHost = host;
  opt.listenPort = p;
  return true;
}

// Returns the exit status for a bad option or a failed start, so that main can report and leave
// with one `return Fail(...)`.
int Fail(const std::string& message) {
  std::fprintf(stderr, "tagwright-virtual-printer: %s\n", message.c_str());
  return 2;
}

}  // namespace

// Works in three stages: read the options, apply the state file and then the fault options on top
// of it, and last open the log and run the server. The file is read only after the loop, so the
// place of --state among the options does not matter.
int main(int argc, char** argv) {
  vp::ServerOptions opt;
  std::string statePath, logPath;
  vp::PrinterState state = vp::DefaultState();
  // Kept apart from state.faults until the state file has been applied.
  vp::Faults cliFaults;
  bool refuse = false;
  // -1 means the option was not given, because 0 is a value that ParseInt accepts for resets,
  // closeAfter and slowBytes.
  int refuseMs = 0, resets = -1, closeAfter = -1, slowBytes = -1, slowMs = -1;
  // Here 0 can mean "not given", since the parsing below rejects anything under 1. A
  // resetAfterConn of 0 means that no @K was named.
  int refuseFrom = 0, resetAfter = 0, resetAfterConn = 0;

  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves `i` past it, so the loop does not read it as an option. It
    // does so even if the argument starts with dashes. As the last argument has nothing after it,
    // the result is then false and `out` keeps its value.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (a == "--listen") {
      if (!value(v) || !ParseListen(v, opt)) return Fail("--listen needs ADDR:PORT");
    } else if (a == "--pty") {
      opt.pty = true;
    } else if (a == "--pty-link") {
      if (!value(opt.ptyLink)) return Fail("--pty-link needs a path");
      opt.pty = true;
    } else if (a == "--state") {
      if (!value(statePath)) return Fail("--state needs a file");
    } else if (a == "--dump") {
      if (!value(opt.dumpPath)) return Fail("--dump needs a file");
    } else if (a == "--log") {
      if (!value(logPath)) return Fail("--log needs a file");
    } else if (a == "--idle-ms") {
      if (!value(v) || !ParseInt(v, opt.idleMs)) return Fail("--idle-ms needs a number");
    } else if (a == "--stale-ms") {
      if (!value(v) || !ParseInt(v, opt.staleMs)) return Fail("--stale-ms needs a number");
    } else if (a == "--image-ms") {
      if (!value(v) || !ParseInt(v, opt.imageMs)) return Fail("--image-ms needs a number");
    } else if (a == "--drop-idle-ms") {
      if (!value(v) || !ParseInt(v, opt.dropIdleMs)) return Fail("--drop-idle-ms needs a number");
    } else if (a == "--refuse-from") {
      if (!value(v) || !ParseInt(v, refuseFrom) || refuseFrom < 1) return Fail("--refuse-from needs a number from 1");
    } else if (a == "--reset-after-bytes") {
      std::size_t at = std::string::npos;
      if (!value(v)) return Fail("--reset-after-bytes needs N or N@K");
      at = v.find('@');
      // "500@2" gives resetAfter 500 and resetAfterConn 2. Without an @, `at` is npos, so
      // substr(0, at) is the whole text and the second half of the test is skipped.
      if (!ParseInt(v.substr(0, at), resetAfter) || resetAfter < 1 ||
          (at != std::string::npos && (!ParseInt(v.substr(at + 1), resetAfterConn) || resetAfterConn < 1)))
        return Fail("--reset-after-bytes needs N or N@K (whole numbers from 1)");
    } else if (a == "--fault") {
      if (!value(v)) return Fail("--fault needs a description");
      vp::ReplyFault fault;
      std::string error;
      if (!vp::ParseFaultOption(v, fault, error)) return Fail(error);
      // --fault may be repeated; the faults are kept in the order given.
      cliFaults.replies.push_back(fault);
    } else if (a == "--refuse-connections") {
      // The bare form leaves refuseMs at 0, which stands for refusing without a time limit.
      refuse = true;
    } else if (a.rfind("--refuse-connections=", 0) == 0) {
      refuse = true;
      if (!ParseInt(a.substr(std::strlen("--refuse-connections=")), refuseMs))
        return Fail("--refuse-connections=MS needs a number");
    } else if (a == "--reset-connections") {
      if (!value(v) || !ParseInt(v, resets)) return Fail("--reset-connections needs a number");
    } else if (a == "--close-after-bytes") {
      if (!value(v) || !ParseInt(v, closeAfter)) return Fail("--close-after-bytes needs a number");
    } else if (a == "--slow-read") {
      std::size_t colon = std::string::npos;
      // The order of the tests matters: the value must be there before it is searched, and the
      // colon found before the text is cut. "64:20" gives slowBytes 64 and slowMs 20.
      if (!value(v) || (colon = v.find(':')) == std::string::npos || !ParseInt(v.substr(0, colon), slowBytes) ||
          !ParseInt(v.substr(colon + 1), slowMs))
        return Fail("--slow-read needs BYTES:MS");
    } else {
      // Plain words without dashes end here too, as there are no positional arguments.
      return Fail("unknown option " + a + " (see --help)");
    }
  }

  if (!statePath.empty()) {
    std::ifstream in(statePath, std::ios::binary);
    if (!in) return Fail("cannot read " + statePath);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // The text is applied to the state that DefaultState returned, and the error is reported with
    // the file's path in front.
    if (!vp::ApplyStateText(state, text.str(), error)) return Fail(statePath + ": " + error);
  }
  // Options add to the faults of the state file.
  vp::Faults& f = state.faults;
  // Reply faults are a list, so those of the command line go after those of the file. The settings
  // below are single values: an option that was given replaces the file's value, and one that was
  // not leaves it as it is.
  f.replies.insert(f.replies.end(), cliFaults.replies.begin(), cliFaults.replies.end());
  if (refuse) {
    f.refuseConnections = true;
    f.refuseForMs = refuseMs;
  }
  if (resets >= 0) f.resetConnections = resets;
  if (closeAfter >= 0) f.closeAfterBytes = closeAfter;
  if (refuseFrom > 0) f.refuseFrom = refuseFrom;
  if (resetAfter > 0) {
    f.resetAfterBytes = resetAfter;
    // Written even when it is 0, so that --reset-after-bytes N without @K does not keep a
    // connection number from the state file.
    f.resetAfterBytesConn = resetAfterConn;
  }
  // slowMs needs no test of its own, because the option is accepted only with both numbers.
  if (slowBytes >= 0) {
    f.slowReadBytes = slowBytes;
    f.slowReadIntervalMs = slowMs;
  }

  // Declared before the server, so it is destroyed after it, and its destructor still writes the
  // events queued last.
  vp::EventLog log;
  // Without --log the log stays closed and drops what it is given, so the server can be handed the
  // same object either way.
  if (!logPath.empty() && !log.Open(logPath)) return Fail("cannot write " + logPath);

  vp::Server server(opt, state, log);
  std::string error;
  // A failed start ends with status 2 like a bad option; after a good one, the exit status is
  // whatever Run returns.
  if (!server.Start(error)) return Fail(error);
  return server.Run();
}
