#pragma once
// "Copies": the print command with its two counts, 1 and 1 on every showing.
#include "ui/command_builder.h"
#include "ui/exchange.h"

namespace tagwright {

class PrintingCopiesBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  struct Values {
    int first = 1;
    int second = 1;
  };

  PrintingCopiesBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const Values& GetValues() const { return values_; }

 private:
  Values values_;
  ui::DataExchange exchange_{this};
};

}  // namespace tagwright
