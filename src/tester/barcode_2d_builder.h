#pragma once
// The "2D Barcode Command" builder: composes the "B2" command for
// MaxiCode, PDF417 and QR Code, whose middle fields differ by symbology.
#include <string>
#include <vector>

#include "tester/core/barcode_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tagwright {

namespace ui {
class SpinEdit;
}

class Barcode2DBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  Barcode2DBuilder(PrinterPort& port, QWidget* parent = nullptr);

  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const Barcode2DValues& Values() const { return values_; }

 private:
  // Change of symbology. On reappearing after an insert the fields are not
  // taken again: they were taken at the insert and are shown as they were.
  void ApplySymbology(int symbology, bool reappearing);
  void OnModeChanged(int index);
  void OnEclChanged(int index);
  void OnTestPrint();
  void OnInsert();
  bool TakeFields();
  void ShowFields();
  struct SymbologySetup;
  static const SymbologySetup& SetupOf(int symbology);
  void ShowSymbologyFields(const SymbologySetup& setup);
  void UpdateEnabled();

  Barcode2DValues values_;
  std::string editData_;  // the data as the edit holds it (LF line ends)
  ui::DataExchange exchange_{this};

  // Kept across changes of symbology and showings.
  int keptMode_ = 0;
  int keptEcl_ = 0;
  std::string keptEccText_;
  int keptRotation_ = 0;
  int inForce_ = MAXICODE;
  bool updating_ = false;  // set while the builder itself changes controls

  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  QLineEdit* type_ = nullptr;
  QComboBox* mode_ = nullptr;
  ui::SpinEdit* maxRow_ = nullptr;
  ui::SpinEdit* maxCol_ = nullptr;
  QComboBox* ecl_ = nullptr;
  QComboBox* compress_ = nullptr;
  QComboBox* hri_ = nullptr;
  QComboBox* origin_ = nullptr;
  ui::SpinEdit* moduleWidth_ = nullptr;
  ui::SpinEdit* barHeight_ = nullptr;
  QComboBox* rotation_ = nullptr;
  QPlainTextEdit* data_ = nullptr;
  QComboBox* symbology_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  QLabel* eclLabel_ = nullptr;
  QLabel* barHeightLabel_ = nullptr;
  std::vector<std::pair<QWidget*, std::vector<int>>> enableTable_;  // control, symbologies
};

}  // namespace tagwright
