#pragma once
// "RFID Read": the printer reads a range of a tag's memory and the window
// shows it, one byte a box, or the printer reads the range and prints it.
#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "rfid/core/rfid_operations.h"
#include "rfid/core/rfid_tag_commands.h"
#include "ui/exchange.h"

class QAbstractButton;
class QComboBox;

namespace tagwright {

class PrinterPort;
class RfidDataGrid;

class RfidReadWindow : public QDialog {
  Q_OBJECT
 public:
  struct Values {
    int startBlock = 4;
    int byteCountPosition = 10;  // the count is the position + 2: 12
    RfidDataFormat dataFormat = RFID_HEX;
    int memory = RFID_EPC_MEMORY;
    int tagKind = RFID_LABEL_TAG;
    std::array<std::string, RFID_WINDOW_BOXES> boxes;

    int ByteCount() const { return byteCountPosition + RFID_WINDOW_FIRST_BYTE_COUNT; }
  };

  explicit RfidReadWindow(PrinterPort& port, QWidget* parent = nullptr);

  void Read();
  void Print();

  const Values& GetValues() const { return values_; }
  RfidDataGrid* Grid() const { return grid_; }

 private:
  RfidReadRequest Request() const;
  PrinterPort& port_;
  Values values_;
  ui::DataExchange exchange_{this};
  QComboBox* start_;
  QComboBox* count_;
  QComboBox* format_;
  std::vector<QAbstractButton*> memory_;
  std::vector<QAbstractButton*> tagKind_;
  RfidDataGrid* grid_;
};

}  // namespace tagwright
