#include "preview/label_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/command_file.h"
#include "preview/label_png.h"
#include "preview/label_renderer.h"

namespace tagwright {

namespace {

constexpr int DOTS_A_METRE = 8000;

std::string Local(const QString& s) { return s.toLocal8Bit().toStdString(); }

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
  const CommandFileRead read = ReadCommandFile(QFile::encodeName(file).toStdString());
  std::string why;
  switch (read.fault) {
    case FileFault::None: break;
    case FileFault::Missing: why = "no such file"; break;
    // A pipe or a terminal could keep the read waiting without end.
    case FileFault::NotPlainFile: why = "not a plain file"; break;
    case FileFault::KernelFileOfUnknownSize: why = "a system file of unknown size, not read"; break;
    case FileFault::TooLarge:
      why = read.size < 0 ? "larger than 16 MB" : "larger than 16 MB (" + std::to_string(read.size) + " bytes)";
      break;
    case FileFault::CannotOpen:
    case FileFault::CannotRead: why = std::string("cannot be read: ") + std::strerror(read.error); break;
  }
  if (!why.empty()) {
    errors = "tagwright: " + name + ": " + why + "\n";
    return 1;
  }
  const std::string& commands = read.bytes;
  const std::string folderName = Local(folder);
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
    errors = "tagwright: " + folderName + ": cannot make the output folder\n";
    return 1;
  }

  // Each label is written as soon as it is drawn and then let go, so the
  // memory stays that of one label whatever their number.
  LabelProgram program = ReadLabelProgram(commands);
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
