#pragma once
// "RFID Read" of the tester: a >RFR line.
#include "rfid/core/rfid_tag_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

namespace tagwright {

class RfidReadBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  struct Values {
    RfidDataFormat dataType = RFID_HEX;  // "H", "A"
    int startPosition = 0;               // "4","5","6","7","9","10": block sent = position + 4
    int byteCountPosition = 11;          // "1".."12": count = position + 1
    int outputType = 0;                  // "S", "P"
  };

  RfidReadBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;
  const Values& GetValues() const { return values_; }

 private:
  Values values_;
  ui::DataExchange exchange_{this};
};

}  // namespace tagwright
