#pragma once
// The "2 Byte Codepage" window: prints every character of a range of lead
// bytes of a two-byte code table, one label per lead byte.
#include <QDialog>

#include "tester/core/two_byte_codepage_commands.h"
#include "ui/exchange.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tagwright {

class PrinterPort;

class TwoByteCodepageWindow : public QDialog {
  Q_OBJECT
 public:
  TwoByteCodepageWindow(PrinterPort& port, QWidget* parent = nullptr);
  const TwoByteCodepageValues& Values() const { return values_; }

 private:
  void OnCodeTableChanged(int index);
  // "Block Area :", "Start Block :" and "End Block :" as the table sets them.
  void ShowTableBlocks(const TwoByteCodeTable& table);
  void OnPrintAllToggled();
  void OnFontTypeChosen();
  void OnPrint();
  void UpdateEnabled();

  PrinterPort& port_;
  TwoByteCodepageValues values_;
  ui::DataExchange exchange_{this};
  bool updating_ = false;
  QComboBox* codeTable_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
  QLineEdit* area_ = nullptr;
  QCheckBox* printAll_ = nullptr;
  QRadioButton* bitmap_ = nullptr;
  QRadioButton* vector_ = nullptr;
  QComboBox* bitmapFont_ = nullptr;
  QLineEdit* vectorWidth_ = nullptr;
  QLineEdit* vectorHeight_ = nullptr;
};

}  // namespace tagwright
