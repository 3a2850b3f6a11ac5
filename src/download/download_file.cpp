/*
 * Opens the chosen file through OpenPlainFile and adapts the open QFile to the transfer's reader
 * and the preview's source.
 */
#include "download/download_file.h"

#include <unistd.h>

#include <QFileInfo>

#include "platform/command_file.h"

namespace tagwright {

bool OpenDownloadFile(QFile& file, const QString& path) {
  const OpenedFile opened = OpenPlainFile(QFile::encodeName(path).toStdString());
  if (opened.fault != FileFault::None) return false;
  // Unbuffered: a piece is read when it is sent, and no more of the file.
  if (file.open(opened.fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) return true;
  ::close(opened.fd);
  return false;
}

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

int64_t FilePieceReader::Read(char* buffer, int64_t count) { return file_.read(buffer, count); }

int64_t FilePcxSource::Size() { return file_.size(); }

// Moves the position of the QFile itself, which a FilePieceReader on the same object would then
// read from.
int64_t FilePcxSource::ReadAt(int64_t offset, uint8_t* buffer, int64_t count) {
  if (!file_.seek(offset)) return -1;
  return file_.read(reinterpret_cast<char*>(buffer), count);
}

}  // namespace tagwright
