#include "preview/label_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

#include "platform/command_file.h"
#include "preview/label_renderer.h"

namespace tagwright {

namespace {

constexpr int DOTS_A_METRE = 8000;

std::string Local(const QString& s) { return s.toLocal8Bit().toStdString(); }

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
