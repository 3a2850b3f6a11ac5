#pragma once
// "PCX File Downloader": stores PCX images in the printer under a name,
// prints a stored image, deletes one or all and asks for the image
// information. It reads no reply.
#include <QDialog>
#include <QString>
#include <string>

#include "download/transfer_progress.h"
#include "ui/exchange.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace tagwright {

class PrinterPort;
class PcxPreview;

class PcxDownloaderWindow : public QDialog {
  Q_OBJECT
 public:
  struct Values {
    QString path;
    QString fileName;
    std::string sizeText;
    std::string storeName;
    std::string deleteName;
    std::string recallName;
    std::string xPosition = "0";
    std::string yPosition = "0";
    bool fileChosen = false;
  };

  static inline const QString FILTER = QStringLiteral("PCX files (*.pcx)|*.pcx||");

  explicit PcxDownloaderWindow(PrinterPort& port, QWidget* parent = nullptr);

  const Values& GetValues() const { return values_; }
  const PcxPreview& Preview() const { return *preview_; }

 private:
  void ChooseFile();
  void DownLoad();
  void ImageInformation();
  void DeleteImage();
  void DeleteAllImages();
  void ImageRecall();
  void ShowValues();

  PrinterPort& port_;
  Values values_;
  ui::DataExchange exchange_{this};
  QLineEdit* path_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* size_ = nullptr;
  QProgressBar* progress_ = nullptr;
  TransferParts transfer_;
  PcxPreview* preview_ = nullptr;
};

}  // namespace tagwright
