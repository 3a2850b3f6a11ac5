#pragma once
// "RFID Write": data for a tag's EPC or user memory, a lock command and an
// unlock command written by the printer's encoder, and the tag passwords.
#include <QDialog>
#include <array>
#include <string>
#include <vector>

#include "rfid/core/rfid_lock_payload.h"
#include "rfid/core/rfid_tag_commands.h"
#include "ui/exchange.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tagwright {

class PrinterPort;
class RfidDataGrid;
class RfidLockGrid;

class RfidWriteWindow : public QDialog {
  Q_OBJECT
 public:
  struct Values {
    RfidDataFormat dataFormat = RFID_HEX;
    int startBlock = 4;
    int byteCountPosition = 10;  // the count is the position + 2: 12
    int memory = RFID_EPC_MEMORY;
    int tagKind = RFID_NO_TAG_KIND;
    std::array<std::string, RFID_WINDOW_BOXES> boxes;
    std::string accessPassword = RFID_ZERO_PASSWORD;
    std::string killPassword = RFID_ZERO_PASSWORD;
    bool unlock = false;
    bool data = false;
    bool lockCommand = false;
    RfidLockPayload lock;
    int charsPerBox = 0;  // set by Set Data

    int ByteCount() const { return byteCountPosition + RFID_WINDOW_FIRST_BYTE_COUNT; }
    std::string Data() const;
  };

  explicit RfidWriteWindow(PrinterPort& port, QWidget* parent = nullptr);

  void SetData();
  void ResetData();
  void Password();
  void Write();
  void PopupRead();

  const Values& GetValues() const { return values_; }
  RfidDataGrid* Grid() const { return grid_; }
  RfidLockGrid* LockGrid() const { return lockGrid_; }

 private:
  void TakeValues();
  void Refresh();
  void BoxEdited(int box);
  void CheckClicked();
  void EnableDataSetup(bool enabled);

  PrinterPort& port_;
  Values values_;
  // The data part (lists and boxes) apart from the rest, so that Reset Data
  // puts back only what it resets.
  ui::DataExchange dataExchange_{this};
  ui::DataExchange otherExchange_{this};
  QComboBox* format_;
  QComboBox* start_;
  QComboBox* count_;
  std::vector<QAbstractButton*> memory_;
  std::vector<QAbstractButton*> tagKind_;
  RfidDataGrid* grid_;
  RfidLockGrid* lockGrid_;
  QLineEdit* access_;
  QLineEdit* kill_;
  QCheckBox* unlock_;
  QCheckBox* data_;
  QCheckBox* lockCommand_;
  QPushButton* setData_;
  QPushButton* resetData_;
  QPushButton* write_;
};

}  // namespace tagwright
