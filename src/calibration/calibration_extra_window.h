#pragma once
// "Calibration Extra": when the two peaks lie three levels apart or
// closer, eight finer threshold values near them. The window can save one
// itself (once) and hands the chosen value back with OK.
#include <QDialog>
#include <array>

#include "ui/exchange.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tagwright {

class PrinterPort;

struct CalibrationExtraInputs {
  int lo = 0, hi = 0;  // the peak levels
  unsigned loCount = 0, hiCount = 0;
  int sensingType = 0;  // 0 G, 1 B
  int gapCount = 7;
};

struct CalibrationExtraValues {
  int detailChoice = 4;
  int extraValue = 0;
  int gapCount = 7;
  bool saved = false;
};

class CalibrationExtraWindow : public QDialog {
  Q_OBJECT
 public:
  CalibrationExtraWindow(PrinterPort& port, const CalibrationExtraInputs& inputs, QWidget* parent = nullptr);

  void DetailClicked();
  void SaveCalibration();
  void Ok();

  int ExtraValue() const { return values_.extraValue; }
  const CalibrationExtraValues& Values() const { return values_; }
  QRadioButton* DetailButton(int j) const { return details_[static_cast<size_t>(j)]; }
  QLineEdit* MiddleGapEdit() const { return middleGap_; }
  QLineEdit* GapCountEdit() const { return gapCount_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* OkButton() const { return ok_; }
  // The peak lines: level text ("%3.3d : ") and count ("%3.3d").
  QLabel* LowLevelLabel() const { return lowLevel_; }
  QLabel* LowCountLabel() const { return lowCount_; }
  QLabel* HighLevelLabel() const { return highLevel_; }
  QLabel* HighCountLabel() const { return highCount_; }

 private:
  void Recompute();

  PrinterPort& port_;
  CalibrationExtraInputs inputs_;
  CalibrationExtraValues values_;
  ui::DataExchange exchange_;
  std::array<QRadioButton*, 8> details_{};
  QLabel* lowLevel_;
  QLabel* lowCount_;
  QLabel* highLevel_;
  QLabel* highCount_;
  QLineEdit* middleGap_;
  QLineEdit* gapCount_;
  QPushButton* save_;
  QPushButton* ok_;
};

}  // namespace tagwright
