#include "platform/whole_file_save.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tagwright {

namespace {

bool WriteAllAt(int fd, const char* data, size_t size, off_t at) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// Writes bytes and cuts the file to them, then waits for the disk.
bool WriteWhole(int fd, const std::string& bytes) {
  return WriteAllAt(fd, bytes.data(), bytes.size(), 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
         ::fsync(fd) == 0;
}

WholeFileSave Fault(SaveFault fault, int error) { return WholeFileSave{fault, error}; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  (void)::fsync(dir);
  ::close(dir);
}

mode_t NewFileMode() {
  // The only way to learn the mask is to set it; it is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// A copy beside the file, with the old file's owner and mode (or a new
// file's), renamed over it when whole. kept is false when the old owner
// could not be given to the copy: nothing has changed then.
WholeFileSave SaveByRename(const std::string& path, const std::string& bytes, const struct stat* old, bool& kept) {
  kept = true;
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  std::string temporary = folder + "/." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Fault(SaveFault::CannotCreate, errno);
  auto fail = [&](SaveFault fault) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fault(fault, error);
  };
  if (old) {
    if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      kept = false;
      return {};
    }
    if (::fchmod(fd, old->st_mode & 07777) != 0) return fail(SaveFault::CannotCreate);
  } else if (::fchmod(fd, NewFileMode()) != 0) {
    return fail(SaveFault::CannotCreate);
  }
  if (!WriteWhole(fd, bytes)) return fail(SaveFault::CannotWrite);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(SaveFault::CannotWrite);
  ::close(fd);
  SyncFolder(folder);
  return {};
}

// In place, for a file with more than one name or an owner a copy cannot
// have. Its room is taken before any byte changes, and the old content goes
// back when a write fails part way.
WholeFileSave SaveInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fault(SaveFault::CannotCreate, errno);
  struct stat st {};
  std::string old;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : 0;
    ::close(fd);
    return Fault(error ? SaveFault::CannotCreate : SaveFault::NotPlainFile, error);
  }
  if (!ReadAll(fd, old)) {
    const int error = errno;
    ::close(fd);
    return Fault(SaveFault::CannotCreate, error);
  }
  if (bytes.size() > old.size()) {
    // A full disk or a size limit shows here, while the file is as it was.
    if (::fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP) {
      const int error = errno;
      [[maybe_unused]] const int restored = ::ftruncate(fd, static_cast<off_t>(old.size()));
      ::close(fd);
      return Fault(SaveFault::CannotWrite, error);
    }
  }
  if (!WriteWhole(fd, bytes)) {
    const int error = errno;
    (void)WriteWhole(fd, old);
    ::close(fd);
    return Fault(SaveFault::CannotWrite, error);
  }
  ::close(fd);
  return {};
}

}  // namespace

WholeFileSave SaveWholeFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return Fault(SaveFault::CannotCreate, ENOENT);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fault(SaveFault::CannotCreate, errno);
    // A new file (or one in place of a link that leads nowhere).
    bool kept = true;
    return SaveByRename(path, bytes, nullptr, kept);
  }
  if (!S_ISREG(st.st_mode)) return Fault(SaveFault::NotPlainFile, 0);
  // A link stays a link: its target takes the content.
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return Fault(SaveFault::CannotCreate, errno);
  const std::string target = resolved;
  if (st.st_nlink > 1) return SaveInPlace(target, bytes);
  bool kept = true;
  const WholeFileSave saved = SaveByRename(target, bytes, &st, kept);
  if (!kept) return SaveInPlace(target, bytes);
  return saved;
}

}  // namespace tagwright
