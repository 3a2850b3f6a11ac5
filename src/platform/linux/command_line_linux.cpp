/*
 * Finds a program, runs it to its end, and waits on several descriptors at once. The Fd of a
 * WakeUp can stand among those given to WaitReadable, so that a Signal from another thread ends
 * the wait. WaitReadable only polls: it takes nothing out of the descriptors it reports.
 */
#include "platform/linux/command_line_linux.h"

#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

extern char** environ;

namespace tagwright::linux_platform {

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

std::string FindProgram(const std::string& name) {
  auto executable = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string folder(self, static_cast<size_t>(n));
    // Keeps the slash: "/opt/x/tool" becomes "/opt/x/", ready for the name.
    folder = folder.substr(0, folder.rfind('/') + 1);
    if (executable(folder + name)) return folder + name;
  }
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    // Only absolute folders: a relative one would depend on where the run started.
    if (!folder.empty() && folder[0] == '/' && executable(folder + "/" + name)) return folder + "/" + name;
  }
  return {};
}

int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers lead into arguments, which must stay unchanged until the spawn returns.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

WakeUp::WakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
WakeUp::~WakeUp() {
  if (fd_ >= 0) ::close(fd_);
}
void WakeUp::Signal() {
  const uint64_t one = 1;
  // Retries only an interrupted write. When the counter is full the write fails with EAGAIN and
  // the loop ends; the descriptor is readable already.
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

int WaitReadable(const std::vector<int>& fds, int waitMs) {
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back(pollfd{fd, POLLIN, 0});
  for (;;) {
    const int n = ::poll(polls.data(), polls.size(), waitMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    // The order of fds is their priority. A hang-up or an error counts as readable too, so the
    // caller's next read meets it.
    for (size_t i = 0; i < polls.size(); ++i)
      if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) return static_cast<int>(i);
    return -1;
  }
}

}  // namespace tagwright::linux_platform
