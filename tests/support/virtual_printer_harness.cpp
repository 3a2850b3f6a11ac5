/*
 * Starts the virtual printer as a child process and lets a test talk to it and look inside it.
 * Start writes the state file, launches the binary and reads the port, and the pty path if wanted,
 * from its standard output. Bytes then go in through Connect, Send or Query, and what the printer
 * did comes back through files in a temporary folder: a log that WaitForLog rereads as it grows, a
 * state dump that Snapshot requests by signal, and its standard error. Stop or the destructor ends
 * the process, and the destructor checks standard error for sanitizer reports before it removes
 * the folder.
 */
#include "virtual_printer_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

extern char** environ;

#ifndef TAGWRIGHT_VP_BINARY
#define TAGWRIGHT_VP_BINARY "tagwright-virtual-printer"
#endif

namespace tagwright::test {
namespace {

using Clock = std::chrono::steady_clock;

// Never below 0, because poll takes a negative timeout as waiting without end.
int RemainingMs(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms);
}

// Two digits make one byte: "5e4d" becomes "^M". An odd last digit is ignored, and a pair that
// does not start with a hex digit makes stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Reads one line from fd within the deadline (the printer flushes its
// first lines at once).
bool ReadLine(int fd, std::string& line, std::string& pending, Clock::time_point deadline) {
  // One read may bring more than one line. What follows the line end stays in pending, so the
  // caller must pass the same string again for the next line.
  while (true) {
    std::size_t nl = pending.find('\n');
    if (nl != std::string::npos) {
      line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<std::size_t>(n));
  }
}

// Takes what is there now without waiting. The wait loops use it to clear inotify events;
// otherwise the next poll would return at once for an old change.
std::string DrainFd(int fd) {
  std::string out;
  if (fd < 0) return out;
  char buf[4096];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

std::vector<std::string> VirtualPrinterLog::CommandKeys() const {
  std::vector<std::string> keys;
  for (const auto& c : commands) keys.push_back(c.value("key", ""));
  return keys;
}

std::string VirtualPrinterLog::ReceivedOverTcp() const {
  std::string out;
  // Connection numbers above 0 count as TCP; the rest are left out.
  for (const auto& [conn, bytes] : received)
    if (conn > 0) out += bytes;
  return out;
}

std::vector<nlohmann::json> VirtualPrinterLog::Events(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : events)
    if (e.value("event", "") == kind) out.push_back(e);
  return out;
}

// Joins the bytes of the label's commands in order; a label without commands gives an empty
// string.
std::string VirtualPrinterLog::LabelBytes(const nlohmann::json& label) {
  std::string out;
  for (const auto& c : label.value("commands", nlohmann::json::array())) out += FromHex(c.value("hex", ""));
  return out;
}

// Returns after max bytes, at the deadline, or when the other side closes, whichever comes first,
// so the result may be short. The deadline covers the whole call and does not start again with
// each piece.
std::string ReadFor(int fd, std::size_t max, int waitMs) {
  std::string out;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  char buf[4096];
  while (out.size() < max) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, RemainingMs(deadline)) <= 0) break;
    // Capped at what is still wanted, so bytes beyond max stay unread in fd.
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // A descriptor that is not a socket, such as a pty, refuses send and gets a plain write.
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The environment variable wins over the path built in, so another binary can be tried without a
// rebuild.
std::string VirtualPrinter::BinaryPath() {
  if (const char* env = std::getenv("TAGWRIGHT_VIRTUAL_PRINTER")) return env;
  return TAGWRIGHT_VP_BINARY;
}

VirtualPrinter::VirtualPrinter(VirtualPrinterOptions options) : options_(std::move(options)) {}

VirtualPrinter::~VirtualPrinter() {
  // Ended as a user ends it, so that under a sanitizer its leak check runs
  // for every test and shows in its standard error; killed only when it
  // does not end.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!WaitExit(STOP_BOUND_MS)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // After the process has ended, so that a leak report written at exit is included, and before the
  // folder with the file is removed.
  if (!dir_.empty()) CheckStderr();
  if (stdoutFd_ >= 0) ::close(stdoutFd_);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool VirtualPrinter::Start(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // One process at a time: a second start would overwrite pid_ and lose track of the first.
  if (pid_ > 0) return fail("already running");
  dir_ = test::MakeTempFolder("tagwright-vp");
  if (dir_.empty()) return fail(std::string("mkdtemp: ") + std::strerror(errno));
  {
    // The block closes the file, so the state is fully written before the printer opens it.
    std::ofstream state(dir_ + "/state.json");
    state << options_.state.dump(2);
  }

  // Port 0 lets the system pick a free port, so tests can run side by side; the printer names the
  // port in its first output line.
  std::vector<std::string> args = {BinaryPath(),         "--listen", "127.0.0.1:0", "--state",
                                   dir_ + "/state.json", "--dump",   DumpPath()};
  if (options_.log) args.insert(args.end(), {"--log", LogPath()});
  if (options_.pty) args.push_back("--pty");
  args.insert(args.end(), options_.args.begin(), options_.args.end());
  // Built once args is complete, since adding to it could move the strings, and before the fork,
  // because the child may not allocate memory.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Replaces just the program; the arguments stay the same.
  if (!options_.binary.empty()) argv[0] = options_.binary.data();
  int out[2];
  // Close-on-exec keeps these descriptors out of the printer and other programs the test starts.
  // The copies made by dup2 do not carry the flag and stay open.
  if (::pipe2(out, O_CLOEXEC) != 0) return fail("pipe failed");
  int err = ::open(StderrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (err < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return fail(std::string("cannot create ") + StderrPath() + ": " + std::strerror(errno));
  }
  // Taken before the fork for the child to compare. If the test dies before prctl takes effect, no
  // death signal would follow, but getppid then differs and the child exits.
  pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls here. The printer must not outlive a
    // test that crashed or was killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv.data(), environ);
    // Reached when execve fails. The text lands in the standard error file, which Start quotes in
    // its own error.
    const char msg[] = "cannot run the virtual printer binary\n";
    ssize_t ignored = ::write(2, msg, sizeof msg - 1);
    (void)ignored;
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err);
  // With the parent's write end closed, a printer that dies early ends the stream, and ReadLine
  // fails at once instead of after the full ten seconds.
  stdoutFd_ = out[0];
  if (pid_ < 0) {
    pid_ = -1;
    return fail(std::string("fork: ") + std::strerror(errno));
  }

  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  std::string line, pending;
  if (!ReadLine(stdoutFd_, line, pending, deadline)) {
    // Gives a dying printer up to two seconds to finish its error output before that is read.
    WaitExit(2000);
    return fail("the virtual printer did not start: " + Stderr());
  }
  port_ = std::atoi(line.c_str());
  if (options_.pty) {
    if (!ReadLine(stdoutFd_, ptyPath_, pending, deadline)) return fail("no pty path from the virtual printer");
  }
  // atoi gives 0 for a line that is not a number, which is reported as a failure here.
  return port_ > 0 || fail("bad port line: " + line);
}

// Opens a new loopback connection. The caller owns the descriptor and must close it; -1 means
// there is no connection.
int VirtualPrinter::Connect() const {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port_));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends and reads on one connection. An empty result can mean no connection, a failed write or no
// answer in time.
std::string VirtualPrinter::Query(const std::string& bytes, std::size_t expected, int waitMs) const {
  int fd = Connect();
  if (fd < 0) return {};
  std::string reply;
  if (WriteAll(fd, bytes)) reply = ReadFor(fd, expected, waitMs);
  ::close(fd);
  return reply;
}

// True means that the bytes were handed to the system, not that the printer has acted on them;
// WaitForLog can tell that.
bool VirtualPrinter::Send(const std::string& bytes) const {
  int fd = Connect();
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ::close(fd);
  return ok;
}

// Reads the whole file anew on each call, so the result stands on its own and needs no position
// kept between calls.
VirtualPrinterLog VirtualPrinter::ReadLog() const {
  VirtualPrinterLog log;
  std::ifstream in(LogPath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::size_t from = 0;
  while (true) {
    std::size_t nl = text.find('\n', from);
    if (nl == std::string::npos) break;  // a line still being written
    std::string line = text.substr(from, nl - from);
    from = nl + 1;
    // Parses without exceptions, so a line that is not valid JSON is skipped and the rest still
    // counts.
    nlohmann::json ev = nlohmann::json::parse(line, nullptr, false);
    if (ev.is_discarded()) continue;
    std::string kind = ev.value("event", "");
    int conn = ev.value("conn", -1);
    if (kind == "recv")
      log.received[conn] += FromHex(ev.value("hex", ""));
    else if (kind == "send")
      log.sent[conn] += FromHex(ev.value("hex", ""));
    else if (kind == "command")
      log.commands.push_back(ev);
    else if (kind == "reply")
      log.replies.push_back(ev);
    else if (kind == "label")
      log.labels.push_back(ev);
    else if (kind == "unparsed")
      log.unparsed.push_back(ev);
    // Events of all kinds are also kept here in file order. The move has to come last, as the
    // branches above still read or copy ev.
    log.events.push_back(std::move(ev));
  }
  return log;
}

bool VirtualPrinter::WaitForLog(const std::function<bool(const VirtualPrinterLog&)>& done, int timeoutMs) const {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int ino = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // The watch is set before the first read, so a line added between that read and the wait still
  // wakes the poll.
  if (ino >= 0) ::inotify_add_watch(ino, LogPath().c_str(), IN_MODIFY);
  bool ok = false;
  while (true) {
    // The condition is tested before the time left, so even a timeout of 0 looks at the log once.
    if (done(ReadLog())) {
      ok = true;
      break;
    }
    int left = RemainingMs(deadline);
    if (left == 0) break;
    if (ino < 0) break;
    pollfd p{ino, POLLIN, 0};
    // A bounded slice, in case a change slipped in before the watch.
    if (::poll(&p, 1, std::min(left, 200)) > 0) DrainFd(ino);
  }
  if (ino >= 0) ::close(ino);
  return ok;
}

std::string VirtualPrinter::Stderr() const {
  if (dir_.empty()) return {};
  std::ifstream in(StderrPath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Returns the whole text when one of the marks is found in it, else an empty string. Other error
// output does not count as a report.
std::string VirtualPrinter::SanitizerReport() const {
  static const char* const MARKS[] = {
      "ERROR: AddressSanitizer",           "ERROR: LeakSanitizer",    "runtime error:", "WARNING: ThreadSanitizer",
      "ERROR: UndefinedBehaviorSanitizer", "WARNING: MemorySanitizer"};
  std::string text = Stderr();
  for (const char* mark : MARKS)
    if (text.find(mark) != std::string::npos) return text;
  return {};
}

bool VirtualPrinter::CheckStderr() {
  std::string report = SanitizerReport();
  if (report.empty()) return true;
  // The destructor checks again, so the flag keeps one report from failing the test twice. The
  // return value is false each time.
  if (!stderrReported_) {
    stderrReported_ = true;
    ADD_FAILURE() << "the virtual printer's standard error holds a sanitizer report (" << StderrPath() << "):\n"
                  << report;
  }
  return false;
}

nlohmann::json VirtualPrinter::ReadDump() const {
  std::ifstream in(DumpPath(), std::ios::binary);
  // A missing file and one that does not parse both give null, so callers have one case to handle.
  if (!in) return nullptr;
  std::stringstream all;
  all << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(all.str(), nullptr, false);
  return j.is_discarded() ? nlohmann::json(nullptr) : j;
}

nlohmann::json VirtualPrinter::Snapshot(int timeoutMs) {
  // With no process to signal, the dump already on disk is the answer.
  if (pid_ <= 0) return ReadDump();
  ::unlink(DumpPath().c_str());
  int ino = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // The old dump is deleted first, so a file under that name can only be a new one. The watch
  // comes before the signal, or a quick answer could be missed. It waits for a file renamed into
  // the folder, the usual way to show a file only once it is complete.
  if (ino >= 0) ::inotify_add_watch(ino, dir_.c_str(), IN_MOVED_TO);
  ::kill(pid_, SIGUSR1);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  nlohmann::json result = nullptr;
  while (true) {
    if (::access(DumpPath().c_str(), F_OK) == 0) {
      result = ReadDump();
      break;
    }
    int left = RemainingMs(deadline);
    // Out of time: the result stays null.
    if (left == 0 || ino < 0) break;
    pollfd p{ino, POLLIN, 0};
    if (::poll(&p, 1, std::min(left, 200)) > 0) DrainFd(ino);
  }
  if (ino >= 0) ::close(ino);
  return result;
}

bool VirtualPrinter::WaitExit(int timeoutMs) {
  if (pid_ <= 0) return true;
  // A pidfd becomes readable when the process ends, which gives a wait with a time limit and no
  // sleep loop. Without one, the process is checked once, with no wait.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
    ::close(pidfd);
  }
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return false;
  // Ends by signal are counted as a shell does: SIGTERM (15) gives 143, SIGKILL (9) gives 137.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The process has been collected, so its number must not be signalled again.
  pid_ = -1;
  return true;
}

// Returns the state dump on disk after a normal end, or when the printer had ended already.
nlohmann::json VirtualPrinter::Stop(int timeoutMs) {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (!WaitExit(timeoutMs)) {
      ::kill(pid_, SIGKILL);
      // Collects the killed process and records its exit status. Null is returned because a killed
      // printer had no chance to write its last state.
      WaitExit(timeoutMs);
      return nullptr;
    }
  }
  return ReadDump();
}

}  // namespace tagwright::test
