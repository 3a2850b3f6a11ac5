#pragma once
// "RFID Write" of the tester: a >RFW line with up to 12 data boxes.
#include <array>
#include <string>

#include "rfid/core/rfid_tag_commands.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QComboBox;
class QPushButton;

namespace tagwright {

class RfidDataGrid;

class RfidWriteBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  struct Values {
    RfidDataFormat dataType = RFID_HEX;  // "H", "A"
    int startPosition = 0;               // "4".."10": block = position + 4
    int byteCountPosition = 11;          // "1".."12": count = position + 1
    std::array<std::string, RFID_BUILDER_BOXES> boxes;
    int charsPerBox = 0;

    int StartBlock() const { return startPosition + RFID_BUILDER_FIRST_BLOCK; }
    int ByteCount() const { return byteCountPosition + 1; }
  };

  RfidWriteBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;

  void SetData();
  void ResetData();

  const Values& GetValues() const { return values_; }
  RfidDataGrid* Grid() const { return grid_; }

 private:
  // Set Data's limits, range and button states, without emptying the boxes.
  void EnterEntryState();
  void BoxEdited(int box);

  Values values_;
  ui::DataExchange exchange_{this};
  QComboBox* type_;
  QComboBox* start_;
  QComboBox* count_;
  QPushButton* setData_;
  QPushButton* resetData_;
  RfidDataGrid* grid_;
};

}  // namespace tagwright
