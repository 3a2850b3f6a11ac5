/*
 * Looks at a path twice, by name before the open and by descriptor after it, then reads it in
 * chunks up to a zero byte or the limit. ReadCommandFile builds on OpenPlainFile and closes the
 * descriptor it gets before it returns. Failures come back as a FileFault in the result.
 */
#include "platform/command_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tagwright {

namespace {

// Not in the exported kernel headers.
constexpr long CONFIGFS_MAGIC_NUMBER = 0x62656570;

bool OnKernelFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case SECURITYFS_MAGIC:
    case CONFIGFS_MAGIC_NUMBER: return true;
    default: return false;
  }
}

OpenedFile Refused(FileFault fault, int error = 0) {
  OpenedFile f;
  f.fault = fault;
  f.error = error;
  return f;
}

}  // namespace

OpenedFile OpenPlainFile(const std::string& path) {
  struct stat before {};
  if (path.empty() || ::stat(path.c_str(), &before) != 0) {
    // An empty path never reaches stat, so errno would be left over from some earlier call.
    const int error = path.empty() ? ENOENT : errno;
    return error == ENOENT || error == ENOTDIR ? Refused(FileFault::Missing, error)
                                               : Refused(FileFault::CannotOpen, error);
  }
  if (!S_ISREG(before.st_mode)) return Refused(FileFault::NotPlainFile);
  // Non-blocking, so that a name swapped for a pipe since the look above
  // cannot hold the open; the second look refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refused(FileFault::CannotOpen, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refused(FileFault::NotPlainFile);
  }
  // An empty file on an ordinary file system passes with size 0.
  if (st.st_size == 0 && OnKernelFileSystem(fd)) {
    ::close(fd);
    return Refused(FileFault::KernelFileOfUnknownSize);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenedFile f;
  f.fd = fd;
  f.size = st.st_size;
  return f;
}

CommandFileRead ReadCommandFile(const std::string& path, int64_t limit) {
  CommandFileRead r;
  const OpenedFile file = OpenPlainFile(path);
  r.fault = file.fault;
  r.error = file.error;
  r.size = file.size;
  if (file.fault != FileFault::None) return r;
  if (file.size > limit) {
    ::close(file.fd);
    r.fault = FileFault::TooLarge;
    return r;
  }
  std::string chunk(65536, '\0');
  for (;;) {
    // Asks for one byte beyond the limit, to tell a full file from a longer one: with a limit of
    // 10 and 10 bytes held, room is 1, and an 11th byte turns the result into TooLarge below.
    const int64_t room = limit + 1 - static_cast<int64_t>(r.bytes.size());
    if (room <= 0) break;
    const ssize_t n = ::read(file.fd, chunk.data(), static_cast<size_t>(std::min<int64_t>(room, chunk.size())));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.fault = FileFault::CannotRead;
      r.error = errno;
      r.bytes.clear();
      break;
    }
    if (n == 0) break;
    const size_t length = static_cast<size_t>(n);
    const size_t zero = chunk.find('\0');
    // The chunk is reused, so beyond length it still holds its initial zeros or bytes of an
    // earlier read; a zero found there is not the file's.
    if (zero < length) {
      r.bytes.append(chunk, 0, zero);
      break;
    }
    r.bytes.append(chunk, 0, length);
  }
  ::close(file.fd);
  if (r.fault == FileFault::None && static_cast<int64_t>(r.bytes.size()) > limit) {
    r.fault = FileFault::TooLarge;
    r.size = -1;
    r.bytes.clear();
  }
  return r;
}

}  // namespace tagwright
