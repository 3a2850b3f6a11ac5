#pragma once
// The chosen file of a download window: opened only when it is a plain
// file (a pipe or a device would wait for the other side without end, a
// kernel file of unknown size may never end), read piece by piece for the
// transfer and at random for the preview.
#include <QFile>
#include <QString>

#include "download/core/pcx_decoder.h"
#include "download/core/piece_transfer.h"

namespace tagwright {

inline const QString CANT_OPEN_FILE_TEXT = QStringLiteral("Can't open file!");

// Opens path for reading; false when it is not a plain file, is a kernel
// file of unknown size, or cannot be opened.
bool OpenDownloadFile(QFile& file, const QString& path);

// The name without its folder.
QString FileNameOf(const QString& path);

class FilePieceReader : public PieceReader {
 public:
  explicit FilePieceReader(QFile& file) : file_(file) {}
  int64_t Read(char* buffer, int64_t count) override;

 private:
  QFile& file_;
};

class FilePcxSource : public PcxSource {
 public:
  explicit FilePcxSource(QFile& file) : file_(file) {}
  int64_t Size() override;
  int64_t ReadAt(int64_t offset, uint8_t* buffer, int64_t count) override;

 private:
  QFile& file_;
};

}  // namespace tagwright
