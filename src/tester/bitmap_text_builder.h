#pragma once
// "Bitmap Text": the "T" command, text in a bitmap font.
#include "tester/core/label_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

namespace tagwright {

class BitmapTextBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  BitmapTextBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const BitmapTextValues& Values() const { return values_; }

 private:
  void FindFont();

  BitmapTextValues values_;
  ui::DataExchange exchange_{this};
};

}  // namespace tagwright
