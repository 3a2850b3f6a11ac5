#pragma once
// The "F/W Ver. 1.39 or Later" page: measures the media sensor's
// distribution while the printer feeds one label, shows the 32 counts and
// their chart, proposes a threshold between the two clusters and saves it
// with a gap count, or cancels the calibration.
#include <QWidget>
#include <array>
#include <string>

#include "calibration/core/sensing_analysis.h"
#include "ui/exchange.h"

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tagwright {

class PrinterPort;
class SensingChart;

struct SensingValues {
  int labelLength = 150;  // millimetres
  int sensingType = SENSING_GAP;
  int selectedLevel = -1;  // the checked level, -1 for none
  int middleGapValue = 0;  // threshold to save
  int gapCountIndex = 3;   // gap count = index + 4 ("7")
  SensingCounts counts{};
  std::array<bool, SENSING_LEVELS> peakMarks{};
  std::array<std::string, SENSING_LEVELS> valueTexts;
  SensingValues() { valueTexts.fill("0000"); }
};

class SensingPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int GAP_COUNT_ITEMS = 7;  // "4" to "10"

  explicit SensingPage(PrinterPort& port, QWidget* parent = nullptr);

  void CheckSensingValue();
  void LevelClicked();
  void SaveCalibration();
  void CancelCalibration();

  const SensingValues& Values() const { return values_; }
  const SensingResult& Analysis() const { return analysis_; }
  QRadioButton* LevelButton(int level) const { return levelButtons_[static_cast<size_t>(level)]; }
  QLineEdit* ValueField(int level) const { return valueFields_[static_cast<size_t>(level)]; }
  QRadioButton* GapButton() const { return gap_; }
  QRadioButton* BlackMarkButton() const { return blackMark_; }
  QLineEdit* LabelLengthEdit() const { return labelLength_; }
  QLineEdit* MiddleGapEdit() const { return middleGap_; }
  QComboBox* GapCountList() const { return gapCount_; }
  QPushButton* CheckButton() const { return check_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }
  SensingChart* Chart() const { return chart_; }

 private:
  QGroupBox* MakeDistributionGroup();
  QGroupBox* MakeStartGroup();
  QGroupBox* MakeSaveGroup();
  // Back to no measurement: no level, no marks, "0000" everywhere, the
  // level buttons disabled; counts stay as they were.
  void ClearMeasurement();
  void EnableSave(bool enabled);
  // The value fields with the colour rule, and the chart.
  void ShowDistribution();
  void ShowAll();

  PrinterPort& port_;
  SensingValues values_;
  SensingResult analysis_;
  bool measured_ = false;
  ui::DataExchange exchange_;
  std::array<QRadioButton*, SENSING_LEVELS> levelButtons_{};
  std::array<QLineEdit*, SENSING_LEVELS> valueFields_{};
  SensingChart* chart_;
  QRadioButton* gap_;
  QRadioButton* blackMark_;
  QLineEdit* labelLength_;
  QLineEdit* middleGap_;
  QComboBox* gapCount_;
  QPushButton* check_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace tagwright
