/*
 * Stores a chosen PCX file in the printer as a named image, and sends the commands that delete,
 * list and recall stored images. State sits in values_: exchange_ ties the text boxes to its
 * members, with Take() bringing in what was typed and Show() writing it back. A handler that uses
 * typed text therefore calls Take() first, and one that changes values_ ends its change with
 * ShowValues(). The image commands do not depend on a chosen file; only DownLoad does.
 */
#include "download/pcx_downloader_window.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "download/core/image_commands.h"
#include "download/core/image_jobs.h"
#include "download/core/piece_plan.h"
#include "download/core/piece_transfer.h"
#include "download/download_file.h"
#include "download/pcx_preview.h"
#include "download/transfer_progress.h"
#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/file_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {

QLineEdit* NewEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setMinimumWidth(120);
  return edit;
}

// A group of "caption: edit" rows, the edits named by their captions.
QGridLayout* EditRows(QGroupBox* group, std::initializer_list<std::pair<const char*, QLineEdit*>> rows) {
  // One row for each pair, labels in column 0 and edits in column 1. The grid is returned so that
  // the caller can put buttons from column 2 on and further widgets below the rows.
  auto* grid = new QGridLayout(group);
  int row = 0;
  for (const auto& [caption, edit] : rows) {
    grid->addWidget(ui::NewLabel(group, QString::fromLatin1(caption), edit), row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  return grid;
}

}  // namespace

PcxDownloaderWindow::PcxDownloaderWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("PCX File Downloader"));
  values_.fileName = QString::fromLatin1(NO_FILE_NAME_TEXT);
  values_.sizeText = NO_FILE_SIZE_TEXT;

  const ui::FileChooserParts chooser = ui::NewFileChooser(this);
  path_ = chooser.path;
  const ui::FileInformationParts info = ui::NewFileInformation(this, QStringLiteral("PCX File Information"));
  name_ = info.name;
  size_ = info.size;
  preview_ = new PcxPreview(this);

  auto* store = new QGroupBox(QStringLiteral("Image Store (IS)"), this);
  QLineEdit* storeName = NewEdit(store);
  auto* downLoad = ui::NewButton(store, QStringLiteral("DownLoad"));
  transfer_ = MakeTransferParts(store);
  progress_ = transfer_.bar;
  QGridLayout* storeGrid = EditRows(store, {{"Image Name :", storeName}});
  // The button was made with the window as its parent; adding it to this grid makes it a child of
  // the store group.
  storeGrid->addWidget(chooser.choose, 0, 2);
  storeGrid->addWidget(downLoad, 0, 3);
  // Row 1 is free because EditRows filled only row 0. Another caption row in this group would mean
  // moving the bar, the figures and the cancel button down.
  storeGrid->addWidget(progress_, 1, 0, 1, 4);
  storeGrid->addWidget(transfer_.figures, 2, 0, 1, 3);
  storeGrid->addWidget(transfer_.cancel, 2, 3);

  auto* remove = new QGroupBox(QStringLiteral("Image Delete (ID)"), this);
  QLineEdit* deleteName = NewEdit(remove);
  auto* deleteOne = ui::NewButton(remove, QStringLiteral("Delete Image"));
  auto* deleteAll = ui::NewButton(remove, QStringLiteral("Delete All Images"));
  QGridLayout* deleteGrid = EditRows(remove, {{"Image Name :", deleteName}});
  deleteGrid->addWidget(deleteOne, 0, 2);
  // Stands in row 1, below the single name row, as it uses no name.
  deleteGrid->addWidget(deleteAll, 1, 2);

  auto* information = new QGroupBox(QStringLiteral("Image Information (II)"), this);
  auto* informationButton = ui::NewButton(information, QStringLiteral("Image Information"));
  auto* informationLayout = new QHBoxLayout(information);
  informationLayout->addWidget(informationButton);
  informationLayout->addStretch(1);

  auto* recall = new QGroupBox(QStringLiteral("Image Recall (IR)"), this);
  QLineEdit* recallName = NewEdit(recall);
  QLineEdit* x = NewEdit(recall);
  QLineEdit* y = NewEdit(recall);
  auto* recallButton = ui::NewButton(recall, QStringLiteral("Image Recall"));
  QGridLayout* recallGrid = EditRows(recall, {{"Image Name :", recallName}, {"X Position :", x}, {"Y Position :", y}});
  recallGrid->addWidget(recallButton, 0, 2);

  auto* close = ui::NewButton(this, QStringLiteral("CLOSE"));
  // Enter in one of the name boxes would otherwise press an auto-default button, which could
  // delete images.
  for (QPushButton* b : {downLoad, deleteOne, deleteAll, informationButton, recallButton, close})
    b->setAutoDefault(false);
  // Three boxes share the caption "Image Name"; the group tells them apart.
  storeName->setAccessibleDescription(store->title());
  deleteName->setAccessibleDescription(remove->title());
  recallName->setAccessibleDescription(recall->title());

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(info.group, 1);
  fileRow->addWidget(preview_);
  auto* left = new QVBoxLayout;
  left->addWidget(store);
  left->addWidget(remove);
  left->addWidget(information);
  auto* commands = new QHBoxLayout;
  commands->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(recall);
  right->addStretch(1);
  commands->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  // The outer layout sits on the widget that ScrollingContent returns, so widgets made with the
  // window as parent, such as path_ and close, move into that widget when they are laid out.
  auto* layout = new QVBoxLayout(ui::ScrollingContent(this));
  layout->addWidget(path_);
  layout->addLayout(fileRow);
  layout->addLayout(commands);
  layout->addLayout(bottom);
  // Without this, Tab would follow the order of creation, where the choose button comes before the
  // Image Name box it stands beside.
  ui::ChainTabOrder({path_, storeName, chooser.choose, downLoad, transfer_.cancel, deleteName, deleteOne, deleteAll,
                     informationButton, recallName, x, y, recallButton, close});

  // Binds by address, so these members of values_ must stay in place as long as exchange_ is used.
  // A new text box needs a line here, or Take() and Show() pass it by.
  exchange_.Text(storeName, &values_.storeName);
  exchange_.Text(deleteName, &values_.deleteName);
  exchange_.Text(recallName, &values_.recallName);
  exchange_.Text(x, &values_.xPosition);
  exchange_.Text(y, &values_.yPosition);

  connect(chooser.choose, &QPushButton::clicked, this, &PcxDownloaderWindow::ChooseFile);
  connect(downLoad, &QPushButton::clicked, this, &PcxDownloaderWindow::DownLoad);
  connect(deleteOne, &QPushButton::clicked, this, &PcxDownloaderWindow::DeleteImage);
  connect(deleteAll, &QPushButton::clicked, this, &PcxDownloaderWindow::DeleteAllImages);
  connect(informationButton, &QPushButton::clicked, this, &PcxDownloaderWindow::ImageInformation);
  connect(recallButton, &QPushButton::clicked, this, &PcxDownloaderWindow::ImageRecall);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Needs both the widgets and the bindings above, so it comes last.
  ShowValues();
}

// Also rewrites the text boxes from values_. Text typed since the last Take() would be lost, so
// callers take it first.
void PcxDownloaderWindow::ShowValues() {
  path_->setText(values_.path);
  name_->setText(values_.fileName);
  size_->setText(ui::FromBytes(values_.sizeText));
  exchange_.Show();
}

void PcxDownloaderWindow::ChooseFile() {
  const std::optional<QString> chosen = ui::Files().GetOpenFileName(this, QString(), FILTER);
  if (!chosen) {
    // Saves the typed names and positions before ShowValues() writes the boxes again. Only the
    // fields about the file are reset below.
    exchange_.Take();
    values_.fileName = QString::fromLatin1(NO_FILE_NAME_TEXT);
    values_.sizeText = NO_FILE_SIZE_TEXT;
    values_.path.clear();
    values_.fileChosen = false;
    preview_->Clear();
    ShowValues();
    return;
  }
  QFile file;
  // Returns before anything has changed, so the earlier file, its preview and the typed text all
  // stay.
  if (!OpenDownloadFile(file, *chosen)) {
    ui::ShowWarning(this, CANT_OPEN_FILE_TEXT);
    return;
  }
  // Must come before the names are set below: taken later, the old text in the boxes would replace
  // the new names. The X and Y positions typed so far are kept this way.
  exchange_.Take();
  values_.fileName = FileNameOf(*chosen);
  values_.fileChosen = true;
  values_.path = *chosen;
  values_.sizeText = FileSizeText(file.size());
  // One name derived from the file goes into all three boxes, replacing what was typed there, so
  // that store, delete and recall start out on the same image.
  const std::string imageName = ImageNameFromFileName(ui::ToBytes(values_.fileName));
  values_.storeName = imageName;
  values_.deleteName = imageName;
  values_.recallName = imageName;
  {
    ui::WaitCursor busy;
    // The preview reads from the open file, so this has to happen before the close below.
    preview_->ShowFile(file);
  }
  file.close();
  ShowValues();
}

void PcxDownloaderWindow::DownLoad() {
  if (!values_.fileChosen) {
    ui::ShowWarning(this, QStringLiteral("Please,\n\nSelect PCX files!"));
    return;
  }
  // Taken before the file is opened, so the Image Name in use is the one in the box at the time of
  // the click.
  exchange_.Take();
  QFile file;
  if (!OpenDownloadFile(file, values_.path)) {
    ui::ShowWarning(this, CANT_OPEN_FILE_TEXT);
    return;
  }
  // The header announces the size the file has now, the size the label
  // shows from here on; a file that then yields less is a failed store.
  const int64_t size = file.size();
  values_.sizeText = FileSizeText(size);

  // An emptied name box falls back to the name made from the file, and ShowValues() then puts it
  // in the box, so the user sees the name the image is stored under.
  if (values_.storeName.empty()) values_.storeName = ImageNameFromFileName(ui::ToBytes(values_.fileName));
  ShowValues();
  // Declared outside the block so that Show() runs after the wait cursor has ended and the file is
  // closed.
  WindowNotices notices(this);
  {
    ui::WaitCursor busy;
    // Range and progress both use PCX_PIECE_SIZE: 12000 bytes give a maximum of 2, and the last
    // 1760 bytes add no step.
    SetPieceRange(progress_, PlanPieces(size, PCX_PIECE_SIZE).ProgressMaximum());
    TransferProgress shown(transfer_, port_.GetClock(), size, PCX_PIECE_SIZE);
    FilePieceReader reader(file);
    StoreImage(port_, reader, size, values_.storeName, notices, &shown);
  }
  file.close();
  notices.Show();
  progress_->setValue(0);
}

// Uses nothing from the boxes, so it needs no Take().
void PcxDownloaderWindow::ImageInformation() { RequestImageInformation(port_); }

void PcxDownloaderWindow::DeleteImage() {
  exchange_.Take();
  WindowNotices notices(this);
  // The qualifier is needed: inside the class the plain name finds the member function, which
  // takes no arguments.
  tagwright::DeleteImage(port_, values_.deleteName, notices);
}

// Takes no name and acts at once, without a question here. The qualifier again picks the free
// function over the member.
void PcxDownloaderWindow::DeleteAllImages() { tagwright::DeleteAllImages(port_); }

// Name and positions go on as they stand in the boxes; nothing is checked here, and notices is
// passed along for what there is to tell.
void PcxDownloaderWindow::ImageRecall() {
  exchange_.Take();
  WindowNotices notices(this);
  RecallImage(port_, values_.recallName, values_.xPosition, values_.yPosition, notices);
}

}  // namespace tagwright
