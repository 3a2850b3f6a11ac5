#include "preview/label_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "preview/label_png.h"
#include "preview/label_renderer.h"

namespace tagwright {

namespace {

constexpr int DOTS_A_METRE = 8000;

std::string Local(const QString& s) { return s.toLocal8Bit().toStdString(); }

// At most limit + 1 bytes, up to the first zero byte.
bool ReadCommandBytes(QFile& file, long long limit, std::string& out) {
  out.clear();
  std::string chunk(65536, '\0');
  while (static_cast<long long>(out.size()) <= limit) {
    const qint64 room =
        std::min<qint64>(static_cast<qint64>(chunk.size()), limit + 1 - static_cast<qint64>(out.size()));
    const qint64 n = file.read(chunk.data(), room);
    if (n < 0) return false;
    if (n == 0) break;
    const size_t zero = chunk.find('\0');
    if (zero < static_cast<size_t>(n)) {
      out.append(chunk, 0, zero);
      break;
    }
    out.append(chunk, 0, static_cast<size_t>(n));
  }
  return true;
}

// The kernel's own files (procfs, sysfs and their kin) say they are empty and
// are made as they are read; some, such as /proc/kmsg, wait for data that
// may never come.
bool IsKernelFile(const QFileInfo& info) {
  if (info.size() != 0) return false;
  static const QByteArray KERNEL_FILE_SYSTEMS[] = {"proc",   "sysfs",   "debugfs",  "tracefs",
                                                   "cgroup", "cgroup2", "configfs", "securityfs"};
  const QByteArray type = QStorageInfo(info.absoluteFilePath()).fileSystemType();
  for (const QByteArray& kernel : KERNEL_FILE_SYSTEMS)
    if (type == kernel) return true;
  return false;
}

// Writes bytes to a file beside path, then moves it onto path; on a failure
// nothing is left and why says what went wrong.
bool WriteWhole(const std::string& path, const QByteArray& bytes, std::string& why) {
  const std::string part = path + ".part-" + std::to_string(::getpid());
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "nothing could be written";
      ::close(fd);
      ::unlink(part.c_str());
      return false;
    }
    done += n;
  }
  if (::close(fd) != 0 || std::rename(part.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ::unlink(part.c_str());
    return false;
  }
  return true;
}

}  // namespace

int RenderCommandFile(const QString& file, const QString& folder, std::string& errors) {
  const std::string name = Local(file);
  const QFileInfo info(file);
  if (!info.exists()) {
    errors = "tagwright: " + name + ": no such file\n";
    return 1;
  }
  // A pipe or a terminal could keep the read waiting without end.
  if (!info.isFile()) {
    errors = "tagwright: " + name + ": not a plain file\n";
    return 1;
  }
  if (IsKernelFile(info)) {
    errors = "tagwright: " + name + ": a system file of unknown size, not read\n";
    return 1;
  }
  if (info.size() > PREVIEW_MAX_FILE_BYTES) {
    errors = "tagwright: " + name + ": larger than 16 MB (" + std::to_string(info.size()) + " bytes)\n";
    return 1;
  }
  QFile in(file);
  std::string commands;
  if (!in.open(QIODevice::ReadOnly) || !ReadCommandBytes(in, PREVIEW_MAX_FILE_BYTES, commands)) {
    errors = "tagwright: " + name + ": cannot be read: " + Local(in.errorString()) + "\n";
    return 1;
  }
  if (static_cast<long long>(commands.size()) > PREVIEW_MAX_FILE_BYTES) {
    errors = "tagwright: " + name + ": larger than 16 MB\n";
    return 1;
  }
  const std::string folderName = Local(folder);
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
    errors = "tagwright: " + folderName + ": cannot make the output folder\n";
    return 1;
  }

  // Each label is written as soon as it is drawn and then let go, so the
  // memory stays that of one label whatever their number.
  LabelProgram program = ReadLabelProgram(commands);
  commands = std::string();
  std::vector<LabelProblem> problems = std::move(program.problems);
  LabelRenderer renderer;
  for (size_t i = 0; i < program.labels.size(); ++i) {
    const QByteArray png = EncodeLabelPng(renderer.RenderLabel(program.labels[i], problems), DOTS_A_METRE);
    program.labels[i] = LabelPage();
    const QString path = QDir(folder).filePath(QStringLiteral("label-%1.png").arg(i + 1));
    // Put in place only when whole: a failed write leaves no half picture.
    // (Not synced to the disk each time: that would cost more than the drawing.)
    std::string why;
    if (png.isEmpty() || !WriteWhole(QFile::encodeName(path).toStdString(), png, why)) {
      errors = "tagwright: " + Local(path) + ": cannot be written: " + why + "\n";
      return 1;
    }
  }
  std::stable_sort(problems.begin(), problems.end(),
                   [](const LabelProblem& a, const LabelProblem& b) { return a.line < b.line; });
  errors.clear();
  for (const LabelProblem& problem : problems)
    errors += name + ":" + std::to_string(problem.line) + ": " + problem.text + "\n";
  return errors.empty() ? 0 : 1;
}

}  // namespace tagwright
