#pragma once
// The "Print&Page" page: media and print settings, one Get and one Set per
// row, the label-length check and the reset of all user settings.
#include <QWidget>
#include <array>
#include <vector>

#include "settings/core/settings_commands.h"
#include "ui/exchange.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tagwright {

class PrinterPort;

struct PrintValues {
  int paperWidth = 0;
  int paperLength = 0;
  int gapLength = 0;
  int horizontalMargin = 0;
  int verticalMargin = 0;
  int printDensity = 0;
  int strobeChoice = -1;  // "2", "3", "4"; -1 none
  int speedIndex = -1;    // "Default", "3ips".."8ips"; -1 none
  bool offsetNegative = false;
  int printOffset = 0;
  bool tearOffNegative = false;
  int tearOffPosition = 0;
  int gapDetectIndex = 0;    // "Lower Position of Gap", "Upper Position of Gap"
  int labelLengthCheck = 0;  // "Disable", "Enable"
};

class PrintPage : public QWidget {
  Q_OBJECT
 public:
  explicit PrintPage(PrinterPort& port, QWidget* parent = nullptr);

  // Rows with a Get and a Set button, top to bottom.
  enum Row {
    ROW_PAPER_WIDTH,
    ROW_PAPER_LENGTH,
    ROW_GAP_LENGTH,
    ROW_HORIZONTAL_MARGIN,
    ROW_VERTICAL_MARGIN,
    ROW_PRINT_DENSITY,
    ROW_STROBE,
    ROW_SPEED,
    ROW_OFFSET,
    ROW_TEAR_OFF,
    ROW_GAP_DETECT,
    ROW_COUNT
  };

  void GetNumber(int id);
  void SetNumber(int id);
  // The rows of one memory-bank byte (strobe, speed, gap detect).
  void GetBankRow(int row);
  void SetBankRow(int row);
  void GetStrobe() { GetBankRow(ROW_STROBE); }
  void SetStrobe() { SetBankRow(ROW_STROBE); }
  void GetGapDetect() { GetBankRow(ROW_GAP_DETECT); }
  void SetGapDetect() { SetBankRow(ROW_GAP_DETECT); }
  void GetSpeed() { GetBankRow(ROW_SPEED); }
  void SetSpeed() { SetBankRow(ROW_SPEED); }
  void GetPosition(bool tearOff);
  void SetPosition(bool tearOff);
  void SetLabelLengthCheck();
  void Initialize();

  const PrintValues& Values() const { return values_; }
  QPushButton* GetButton(int row) const { return getButtons_[static_cast<size_t>(row)]; }
  QPushButton* SetButton(int row) const { return setButtons_[static_cast<size_t>(row)]; }
  QLineEdit* NumberEdit(int id) const { return numberEdits_[static_cast<size_t>(id)]; }
  QLineEdit* OffsetEdit() const { return offsetEdit_; }
  QLineEdit* TearOffEdit() const { return tearOffEdit_; }
  QCheckBox* OffsetSign() const { return offsetSign_; }
  QCheckBox* TearOffSign() const { return tearOffSign_; }
  const std::vector<QAbstractButton*>& StrobeButtons() const { return strobe_; }
  const std::vector<QAbstractButton*>& LabelLengthButtons() const { return labelLength_; }
  QComboBox* SpeedList() const { return speedList_; }
  QComboBox* GapDetectList() const { return gapDetectList_; }
  QPushButton* InitializeButton() const { return initializeButton_; }
  QPushButton* LabelLengthSetButton() const { return labelLengthSet_; }

 private:
  // The page field of a number row (NumberRowId).
  int& NumberValue(int id);
  // A bank row's choice and the controls that show it: radio buttons or a list.
  struct BankRowControls {
    int* value;
    std::vector<QAbstractButton*> radios;
    QComboBox* list;
  };
  BankRowControls BankControls(int row);
  void ShowBankChoice(const BankRowControls& controls);

  PrinterPort& port_;
  PrintValues values_;
  ui::DataExchange exchange_;
  std::array<QLineEdit*, NUMBER_ROW_COUNT> numberEdits_{};
  std::array<QPushButton*, ROW_COUNT> getButtons_{};
  std::array<QPushButton*, ROW_COUNT> setButtons_{};
  std::vector<QAbstractButton*> strobe_;
  std::vector<QAbstractButton*> labelLength_;
  QComboBox* speedList_;
  QComboBox* gapDetectList_;
  QCheckBox* offsetSign_;
  QLineEdit* offsetEdit_;
  QCheckBox* tearOffSign_;
  QLineEdit* tearOffEdit_;
  QPushButton* initializeButton_;
  QPushButton* labelLengthSet_;
};

}  // namespace tagwright
