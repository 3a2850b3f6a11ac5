// What the system tells about a device that did not open: the group that
// owns the node, and which processes have it open. And the trace file.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {

namespace {

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found && found->gr_name) return found->gr_name;
  return std::to_string(gid);
}

bool IsNumber(const char* text) {
  if (!*text) return false;
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

std::string ProcessName(const std::string& procDir, const std::string& pid) {
  std::ifstream comm(procDir + "/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

std::vector<DeviceHolder> ProcessesHolding(const std::string& devicePath, const std::string& procDir) {
  std::vector<DeviceHolder> holders;
  struct stat device {};
  if (::stat(devicePath.c_str(), &device) != 0) return holders;
  DIR* proc = ::opendir(procDir.c_str());
  if (!proc) return holders;
  while (dirent* p = ::readdir(proc)) {
    if (!IsNumber(p->d_name)) continue;
    const std::string fdDir = procDir + "/" + p->d_name + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (!fds) continue;  // another user's process: /proc does not tell
    bool holds = false;
    while (dirent* f = ::readdir(fds)) {
      if (!IsNumber(f->d_name)) continue;
      struct stat target {};
      // The same node, whatever name the other program opened it by.
      if (::stat((fdDir + "/" + f->d_name).c_str(), &target) == 0 && target.st_dev == device.st_dev &&
          target.st_ino == device.st_ino) {
        holds = true;
        break;
      }
    }
    ::closedir(fds);
    if (holds) holders.push_back({std::atoi(p->d_name), ProcessName(procDir, p->d_name)});
  }
  ::closedir(proc);
  return holders;
}

std::FILE* OpenPrivateFile(const std::string& path) {
  // Opened without waiting: a pipe that nobody reads would hold the open
  // for good (it fails with ENXIO instead), a terminal line would wait for
  // its carrier.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  // Written as any file is, once open: a reader that is slow slows the
  // trace instead of losing its lines.
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // An existing file keeps its mode through O_TRUNC; narrow it. Not for
  // devices or pipes the user named, which are not ours to change.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, 0600);
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

DeviceOpenReport ReportOpenFailure(const std::string& devicePath, int error) {
  DeviceOpenReport report;
  report.device = devicePath;
  report.error = error;
  if (devicePath.empty()) return report;
  struct stat node {};
  if (::stat(devicePath.c_str(), &node) == 0) report.group = GroupName(node.st_gid);
  if (error == EBUSY || error == EWOULDBLOCK) report.holders = ProcessesHolding(devicePath);
  return report;
}

}  // namespace tagwright::linux_platform
