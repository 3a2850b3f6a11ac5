#pragma once
// The "1D Barcode Command" builder: composes the "B1" command.
#include <string>
#include <vector>

#include "tester/core/barcode_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tagwright {

namespace ui {
class SpinEdit;
}

class Barcode1DBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  Barcode1DBuilder(PrinterPort& port, QWidget* parent = nullptr);

  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const Barcode1DValues& Values() const { return values_; }

 private:
  void OnQuietZoneToggled();
  void UpdateEnabled();

  Barcode1DValues values_;
  ui::DataExchange exchange_{this};
  // These two point to the edit lines inside the position spin boxes, because the positions are
  // bound as decimal numbers and not as integers.
  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  QComboBox* barcode_ = nullptr;
  ui::SpinEdit* narrow_ = nullptr;
  ui::SpinEdit* wide_ = nullptr;
  ui::SpinEdit* height_ = nullptr;
  QComboBox* rotation_ = nullptr;
  QComboBox* hri_ = nullptr;
  QCheckBox* quietZone_ = nullptr;
  ui::SpinEdit* quietZoneWidth_ = nullptr;
  QLineEdit* data_ = nullptr;
};

}  // namespace tagwright
