#pragma once
// "File Transfer": sends the bytes of any file, unchanged, to the printer.
#include <QDialog>
#include <QString>
#include <string>

#include "download/transfer_progress.h"
#include "platform/port_devices.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace tagwright {

class PrinterPort;

class FileTransferWindow : public QDialog {
  Q_OBJECT
 public:
  struct Values {
    QString path;      // full path of the chosen file
    QString fileName;  // without the folder
    std::string sizeText;
    bool fileChosen = false;
  };

  static inline const QString FILTER =
      QStringLiteral("All files(*.*)|*.*|Text files(*.txt)|*.txt|Binary files(*.bin)|*.bin||");

  explicit FileTransferWindow(PrinterPort& port, QWidget* parent = nullptr);

  const Values& GetValues() const { return values_; }

 private:
  void ChooseFile();
  void DownLoad();
  void ShowValues();

  PrinterPort& port_;
  Values values_;
  QLineEdit* path_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* size_ = nullptr;
  QProgressBar* progress_ = nullptr;
  TransferParts transfer_;
};

}  // namespace tagwright
