#pragma once
// "Vector Text": the "V" command, text in the scalable font.
#include "tester/core/label_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

namespace tagwright {

class VectorTextBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  VectorTextBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const VectorTextValues& Values() const { return values_; }

 private:
  void TestPrintCommand();
  void Insert();

  VectorTextValues values_;
  ui::DataExchange exchange_{this};
};

}  // namespace tagwright
