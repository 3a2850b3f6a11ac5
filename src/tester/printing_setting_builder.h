#pragma once
// "Speed && Density && Direction": print speed, density and direction, with
// a sample label that applies and shows them.
#include <vector>

#include "tester/core/label_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QSlider;

namespace tagwright {

namespace ui {
class ValueLabel;
}

class PrintingSettingBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  PrintingSettingBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const PrintingSettingValues& Values() const { return values_; }

 private:
  void ShowDensity(int position);

  PrintingSettingValues values_;
  ui::DataExchange exchange_{this};
  QSlider* slider_ = nullptr;
  ui::ValueLabel* density_ = nullptr;
};

}  // namespace tagwright
