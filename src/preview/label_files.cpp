#include "preview/label_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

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

  const LabelRendering rendering = RenderLabelCommands(commands);
  for (size_t i = 0; i < rendering.labels.size(); ++i) {
    QImage image = rendering.labels[i].image;
    image.setDotsPerMeterX(DOTS_A_METRE);
    image.setDotsPerMeterY(DOTS_A_METRE);
    const QString path = QDir(folder).filePath(QStringLiteral("label-%1.png").arg(i + 1));
    // Put in place only when whole: a failed write leaves no half picture.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
      errors = "tagwright: " + Local(path) + ": cannot be written: " + Local(out.errorString()) + "\n";
      return 1;
    }
  }
  errors.clear();
  for (const LabelProblem& problem : rendering.problems)
    errors += name + ":" + std::to_string(problem.line) + ": " + problem.text + "\n";
  return errors.empty() ? 0 : 1;
}

}  // namespace tagwright
