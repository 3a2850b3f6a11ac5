#pragma once
// "Line && Box": the "BD" command, a line or block between two points.
#include "tester/core/label_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QComboBox;

namespace tagwright {

namespace ui {
class SpinEdit;
}

class BlockDrawBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  BlockDrawBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const BlockDrawValues& Values() const { return values_; }

 private:
  void ChangeType();
  void ShowValues();

  BlockDrawValues values_;
  ui::DataExchange exchange_{this};
  QComboBox* type_ = nullptr;
  ui::SpinEdit* optional_ = nullptr;
};

}  // namespace tagwright
