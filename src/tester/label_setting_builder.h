#pragma once
// "Margin && Width && Length": label width, length with media type, and
// margins, in inch, mm or dots.
#include <vector>

#include "tester/core/label_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QAbstractButton;

namespace tagwright {

namespace ui {
class ValueLabel;
}

class LabelSettingBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  LabelSettingBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const LabelSettingValues& Values() const { return values_; }

 private:
  void ChangeUnit();
  void ShowValues();

  LabelSettingValues values_;
  ui::DataExchange exchange_{this};
  std::vector<QAbstractButton*> units_;
  std::vector<ui::ValueLabel*> unitLabels_;
};

}  // namespace tagwright
