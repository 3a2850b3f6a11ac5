/*
 * Runs a CUPS scheduler out of a temporary folder and drives it with the standard command line
 * tools. Start checks the machine, writes two configuration files, forks cupsd and polls its
 * socket until it accepts a connection. The folder and socket path set there feed
 * ClientEnvironment, which Run hands to each tool; the queue methods go through Run and judge its
 * exit status or printed text. Stop ends the process and removes the folder, and serves the
 * destructor and a failed Start alike. Queue calls therefore belong between a successful Start and
 * Stop.
 */
#include "private_cupsd.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_folder.h"

extern char** environ;

namespace tagwright::test {
namespace {

constexpr const char* CUPSD = "/usr/sbin/cupsd";
constexpr const char* LPADMIN = "/usr/sbin/lpadmin";
constexpr const char* LPSTAT = "/usr/bin/lpstat";
constexpr const char* CUPSDISABLE = "/usr/sbin/cupsdisable";
constexpr const char* BACKENDS = "/usr/lib/cups/backend";

// Tells whether something listens on the socket. The connection is closed at once, with no request
// sent.
bool Answers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // One byte is left out of the copy, so the zeroed structure keeps its terminating null.
  std::strncpy(a.sun_path, path.c_str(), sizeof(a.sun_path) - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Builds the null-ended array that execve takes. The pointers lead into the strings themselves, so
// the vector must stay alive and unchanged while they are used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

PrivateCupsd::~PrivateCupsd() { Stop(); }

bool PrivateCupsd::Start(std::string* whyNot) {
  // The reason is stored before Stop cleans up, so a failed Start leaves neither a child process
  // nor a folder behind.
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    Stop();
    return false;
  };
  if (::geteuid() != 0) return fail("a private cupsd needs root");
  for (const char* tool : {CUPSD, LPADMIN, LPSTAT, CUPSDISABLE})
    if (::access(tool, X_OK) != 0) return fail(std::string(tool) + " is missing (packages cups, cups-client)");
  for (const char* backend : {"serial", "parallel"})
    if (::access((std::string(BACKENDS) + "/" + backend).c_str(), X_OK) != 0)
      return fail(std::string("the ") + backend + " backend is missing (package cups-filters)");

  folder_ = test::MakeTempFolder("tagwright-cupsd");
  if (folder_.empty()) return fail("cannot make a folder");
  ::chmod(folder_.c_str(), 0755);  // the scheduler's helpers run as lp
  for (const char* sub : {"state", "cache", "spool", "log", "tmp"})
    std::filesystem::create_directory(folder_ + "/" + sub);
  socket_ = folder_ + "/cups.sock";
  {
    // The streams live in a block of their own: leaving it flushes and closes both files before
    // the child starts to read them.
    std::ofstream conf(folder_ + "/cupsd.conf");
    conf << "Listen " << socket_ << "\n"
         << "Browsing No\nBrowseLocalProtocols none\nWebInterface No\nLogLevel warn\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy default>\n"
         << "  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer Pause-Printer Resume-Printer Enable-Printer "
            "Disable-Printer CUPS-Set-Default>\n"
         << "    AuthType Default\n    Require user @SYSTEM\n    Order deny,allow\n  </Limit>\n"
         << "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // State, cache, spool and logs go into the test's folder, while programs and data come from
    // the installed CUPS. PeerCred lets cupsd take the caller's user from the unix socket, so
    // lpadmin run as root meets the @SYSTEM rule without a password.
    std::ofstream files(folder_ + "/cups-files.conf");
    files << "ServerRoot " << folder_ << "\nStateDir " << folder_ << "/state\nCacheDir " << folder_
          << "/cache\nRequestRoot " << folder_ << "/spool\nTempDir " << folder_ << "/tmp\n"
          << "AccessLog " << folder_ << "/log/access_log\nErrorLog " << folder_ << "/log/error_log\n"
          << "PageLog " << folder_ << "/log/page_log\nPrintcap " << folder_ << "/printcap\n"
          << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\nUser lp\nGroup lp\nPeerCred on\n";
  }
  pid_ = ::fork();
  if (pid_ < 0) return fail("cannot fork");
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that was killed
    // The output is kept in a file so that Start can quote it when cupsd ends early.
    int out = ::open((folder_ + "/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    // Nothing on the machine's system bus.
    std::vector<std::string> env = {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder_ + "/no-bus",
                                    "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C"};
    // With -f cupsd stays in the foreground, so pid_ is the scheduler itself and can be waited for
    // and signalled.
    std::vector<std::string> argv = {CUPSD, "-f", "-c", folder_ + "/cupsd.conf", "-s", folder_ + "/cups-files.conf"};
    ::execve(CUPSD, Pointers(argv).data(), Pointers(env).data());
    ::_exit(127);
  }
  // Up to 200 tries 50 ms apart, about ten seconds. Each try also looks for an early end, which is
  // reported without waiting out the rest.
  for (int i = 0; i < 200; ++i) {
    if (Answers(socket_)) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has already collected the child. Clearing the id keeps Stop from signalling a
      // number that the system may have given to another process.
      pid_ = -1;
      std::ifstream out(folder_ + "/cupsd.out");
      // Read before fail is called, because fail removes the folder that holds this file.
      std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
      return fail("cupsd ended at once: " + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fail("cupsd did not answer on " + socket_);
}

// Asks with SIGTERM, waits up to 200 times 25 ms (five seconds), then kills. Clearing pid_ and
// folder_ makes a second call do nothing, which matters because the destructor calls it again.
void PrivateCupsd::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 200 && !gone; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        gone = true;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!gone) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
  if (!folder_.empty()) {
    // With an error code remove_all reports a failed removal instead of throwing, as this also
    // runs in the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::vector<std::string> PrivateCupsd::ClientEnvironment() const {
  return {"CUPS_SERVER=" + socket_, "CUPS_STATEDIR=" + folder_ + "/state", "CUPS_SERVERROOT=" + folder_};
}

void PrivateCupsd::UseInThisProcess() const {
  for (const std::string& e : ClientEnvironment()) {
    // Entries are NAME=value, split at the first equals sign, so a value may contain more of them.
    // Values already set are overwritten.
    const size_t eq = e.find('=');
    ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  cupsSetServer(socket_.c_str());  // libcups keeps the server it read first
}

// argv[0] must be a full path, because execve does not search PATH. Standard output and standard
// error come back mixed in one string.
std::string PrivateCupsd::Run(const std::vector<std::string>& argv, bool* ok) {
  // Set to false first, so the early return without a pipe counts as a failure.
  if (ok) *ok = false;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    std::vector<std::string> env = ClientEnvironment();
    env.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
    env.push_back("LANG=C");
    std::vector<std::string> args = argv;
    ::execve(args[0].c_str(), Pointers(args).data(), Pointers(env).data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The parent's write end is closed by now, so reading ends when the tool closes its own. Reading
  // comes before waitpid: a tool with more output than the pipe holds would otherwise block and
  // never exit.
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  // A failed fork leaves child at -1 and gives false here, as does an end by signal or a status
  // other than 0.
  if (ok) *ok = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

bool PrivateCupsd::AddQueue(const std::string& name, const std::string& deviceUri, bool stopped) {
  bool ok = false;
  Run({LPADMIN, "-p", name, "-E", "-v", deviceUri}, &ok);
  // The queue is made enabled by -E and then disabled. ok is reused, so a failure of the second
  // tool fails the whole call.
  if (ok && stopped) Run({CUPSDISABLE, name}, &ok);
  return ok;
}

// For a queue named lab, the line "device for lab: /tmp/out" gives file:/tmp/out. An unknown name
// has no such line and gives an empty string.
std::string PrivateCupsd::DeviceUri(const std::string& name) {
  const std::string out = Run({LPSTAT, "-v", name});
  const std::string lead = "device for " + name + ": ";
  const size_t at = out.find(lead);
  if (at == std::string::npos) return {};
  std::string uri = out.substr(at + lead.size());
  uri = uri.substr(0, uri.find('\n'));
  if (!uri.empty() && uri[0] == '/') uri = "file:" + uri;  // lpstat drops the file: scheme
  return uri;
}

// Looks for lpstat's English wording, which Run secures by setting LANG=C.
bool PrivateCupsd::Stopped(const std::string& name) {
  return Run({LPSTAT, "-p", name}).find("printer " + name + " disabled") != std::string::npos;
}

// A complete environment, not additions to the test's own: of the test's variables just
// XDG_RUNTIME_DIR is passed on, when it is set.
std::vector<std::string> ProgramEnvironment(const PrivateCupsd& cupsd, const std::string& stateHome) {
  std::vector<std::string> env = cupsd.ClientEnvironment();
  env.push_back("XDG_STATE_HOME=" + stateHome);
  env.push_back("HOME=" + stateHome);
  env.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
  env.push_back("LANG=C");
  env.push_back("QT_QPA_PLATFORM=offscreen");
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
  return env;
}

}  // namespace tagwright::test
