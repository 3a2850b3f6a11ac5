#pragma once
// The "Printer Info" page: model name, model type, firmware version and
// print-head temperature, read in one go.
#include <QWidget>
#include <array>
#include <string>

#include "ui/exchange.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tagwright {

class PrinterPort;

struct PrinterInfoValues {
  std::string modelName;
  std::string modelType;
  std::string firmwareVersion;
  std::string headTemperature;
};

class PrinterInfoPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int PROGRESS_STEP = 10;

  explicit PrinterInfoPage(PrinterPort& port, QWidget* parent = nullptr);

  void Get();

  const PrinterInfoValues& Values() const { return values_; }
  // Rows: model name, model type, firmware version, TPH temperature.
  QLineEdit* Field(int row) const { return fields_[static_cast<size_t>(row)]; }
  QProgressBar* Progress() const { return progress_; }
  QPushButton* GetButton() const { return getButton_; }

 private:
  PrinterPort& port_;
  PrinterInfoValues values_;
  ui::DataExchange exchange_;
  std::array<QLineEdit*, 4> fields_{};
  QProgressBar* progress_;
  QPushButton* getButton_;
};

}  // namespace tagwright
