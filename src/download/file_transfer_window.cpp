/*
 * Lets the user choose a file and sends its bytes to the printer port. The values_ member holds
 * the state: ChooseFile fills it, ShowValues copies it to the widgets, and DownLoad opens the path
 * in it again. No file stays open between the two, so the size is measured afresh for each
 * transfer.
 */
#include "download/file_transfer_window.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "download/core/file_transfer.h"
#include "download/core/image_commands.h"
#include "download/core/piece_plan.h"
#include "download/core/piece_transfer.h"
#include "download/download_file.h"
#include "download/transfer_progress.h"
#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/file_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

FileTransferWindow::FileTransferWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("File Transfer"));
  values_.fileName = QString::fromLatin1(NO_FILE_NAME_TEXT);
  values_.sizeText = NO_FILE_SIZE_TEXT;

  const ui::FileChooserParts chooser = ui::NewFileChooser(this);
  path_ = chooser.path;
  const ui::FileInformationParts info = ui::NewFileInformation(this, QStringLiteral("File Information"));
  name_ = info.name;
  size_ = info.size;
  transfer_ = MakeTransferParts(this);
  progress_ = transfer_.bar;
  auto* downLoad = ui::NewButton(this, QStringLiteral("DownLoad"));
  auto* close = ui::NewButton(this, QStringLiteral("CLOSE"));
  // Keeps Enter from pressing one of these by default and so starting a transfer.
  for (QPushButton* b : {downLoad, close}) b->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(path_, 1);
  top->addWidget(chooser.choose);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(downLoad);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(info.group);
  auto* figures = new QHBoxLayout;
  figures->addWidget(transfer_.figures, 1);
  figures->addWidget(transfer_.cancel);
  layout->addWidget(progress_);
  layout->addLayout(figures);
  layout->addLayout(buttons);
  ui::ChainTabOrder({path_, chooser.choose, downLoad, transfer_.cancel, close});

  connect(chooser.choose, &QPushButton::clicked, this, &FileTransferWindow::ChooseFile);
  connect(downLoad, &QPushButton::clicked, this, &FileTransferWindow::DownLoad);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Comes last, as it writes to the path, name and size widgets made above.
  ShowValues();
}

void FileTransferWindow::ShowValues() {
  path_->setText(values_.path);
  name_->setText(values_.fileName);
  size_->setText(ui::FromBytes(values_.sizeText));
}

void FileTransferWindow::ChooseFile() {
  const std::optional<QString> chosen = ui::Files().GetOpenFileName(this, QString(), FILTER);
  // Leaving the file dialog without a choice drops the earlier file as well, so DownLoad then asks
  // for one.
  if (!chosen) {
    values_ = Values{};
    values_.fileName = QString::fromLatin1(NO_FILE_NAME_TEXT);
    values_.sizeText = NO_FILE_SIZE_TEXT;
    ShowValues();
    return;
  }
  QFile file;
  // Opened here to test the file and read its size. When that fails, values_ is still untouched
  // and the earlier choice stays in force.
  if (!OpenDownloadFile(file, *chosen)) {
    ui::ShowWarning(this, CANT_OPEN_FILE_TEXT);
    return;
  }
  values_.fileName = FileNameOf(*chosen);
  values_.fileChosen = true;
  values_.path = *chosen;
  values_.sizeText = FileSizeText(file.size());
  file.close();
  ShowValues();
}

void FileTransferWindow::DownLoad() {
  if (!values_.fileChosen) {
    ui::ShowWarning(this, QStringLiteral("Please,\n\nSelect binary files!"));
    return;
  }
  QFile file;
  if (!OpenDownloadFile(file, values_.path)) {
    ui::ShowWarning(this, CANT_OPEN_FILE_TEXT);
    return;
  }
  // The size now is what goes: a file that changed since it was chosen is
  // sent as it is, and the label says so.
  const int64_t size = file.size();
  values_.sizeText = FileSizeText(size);
  ShowValues();

  // Lives outside the block below, so that Show() runs once the wait cursor is gone and the file
  // is closed.
  WindowNotices notices(this);
  {
    ui::WaitCursor busy;
    const int64_t pieceSize = FileTransferPieceSize(port_.GetKind());
    // The bar counts whole pieces only: 12000 bytes in pieces of 4096 give a maximum of 2, and the
    // last 3808 bytes add no step. The range and TransferProgress take the same size and pieceSize
    // so that they agree.
    SetPieceRange(progress_, PlanPieces(size, pieceSize).ProgressMaximum());
    TransferProgress shown(transfer_, port_.GetClock(), size, pieceSize);
    FilePieceReader reader(file);
    RunFileTransfer(port_, reader, size, notices, &shown);
  }
  file.close();
  notices.Show();
  // Back to empty once the end has been told, ready for the next transfer.
  progress_->setValue(0);
}

}  // namespace tagwright
