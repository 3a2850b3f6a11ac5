#pragma once
// The "F/W Ver. less than 1.39" page: older firmware calibrates its sensor
// itself from a detection count, a detection margin and the label length.
// The page sends one command to start that or one to cancel it; it reads
// nothing and reports nothing.
#include <QWidget>
#include <array>
#include <string>

#include "calibration/core/calibration_commands.h"
#include "ui/exchange.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tagwright {

class PrinterPort;

struct ManualCalibrationValues {
  ManualMedia mediaType = ManualMedia::Gap;
  std::string labelLengthText = "1500";  // as typed
};

class ManualCalibrationPage : public QWidget {
  Q_OBJECT
 public:
  explicit ManualCalibrationPage(PrinterPort& port, QWidget* parent = nullptr);

  // Setting n, n = 1 to 8.
  void ApplySetting(int setting);
  void ExecuteManualCalibration();
  void CancelCalibration();

  const ManualCalibrationValues& Values() const { return values_; }
  QComboBox* MediaTypeList() const { return mediaType_; }
  QLineEdit* LabelLengthEdit() const { return labelLength_; }
  QComboBox* DetectCountList() const { return detectCount_; }
  QComboBox* DetectMarginList() const { return detectMargin_; }
  QPushButton* SettingButton(int setting) const { return settings_[static_cast<size_t>(setting - 1)]; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ExecuteButton() const { return execute_; }

 private:
  PrinterPort& port_;
  ManualCalibrationValues values_;
  ui::DataExchange exchange_;
  QComboBox* mediaType_;
  QLineEdit* labelLength_;
  QComboBox* detectCount_;
  QComboBox* detectMargin_;
  std::array<QPushButton*, 8> settings_{};
  QPushButton* cancel_;
  QPushButton* execute_;
};

}  // namespace tagwright
