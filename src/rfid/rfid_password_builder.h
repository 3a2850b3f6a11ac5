#pragma once
// "RFID Password" of the tester: a >RFZ line with the access and kill
// passwords, typed in the dotted form that builds itself.
#include <string>

#include "ui/command_builder.h"
#include "ui/exchange.h"

class QLineEdit;

namespace tagwright {

class RfidPasswordBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  struct Values {
    std::string access;
    std::string kill;
  };

  RfidPasswordBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  const Values& GetValues() const { return values_; }

  void Insert();

 private:
  void Edited(QLineEdit* edit);

  Values values_;
  ui::DataExchange exchange_{this};
  QLineEdit* access_;
  QLineEdit* kill_;
};

}  // namespace tagwright
