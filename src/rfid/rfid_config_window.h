#pragma once
// "RFID Cofiguration": the RFID encoder settings read with Get and written
// with Set, the valid and void label counts and their reset, and the
// encoder's auto calibration.
#include <QDialog>

#include "rfid/core/rfid_config_commands.h"
#include "ui/exchange.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tagwright {

class PrinterPort;

class RfidConfigWindow : public QDialog {
  Q_OBJECT
 public:
  explicit RfidConfigWindow(PrinterPort& port, QWidget* parent = nullptr);

  void Get();
  void Set();
  void DefaultSetting();
  void Reset();
  void AutoCalibration();

  const RfidConfigValues& Values() const { return values_; }
  // Unlocked after the first Get that succeeded.
  bool Unlocked() const { return unlocked_; }

 private:
  void Unlock();

  PrinterPort& port_;
  RfidConfigValues values_;
  ui::DataExchange exchange_{this};
  bool unlocked_ = false;
  QComboBox* tagType_;
  QComboBox* power_;
  QLineEdit* position_;
  QComboBox* retries_;
  QComboBox* labels_;
  QLineEdit* validCount_;
  QLineEdit* voidCount_;
  QPushButton* set_;
  QPushButton* reset_;
};

}  // namespace tagwright
