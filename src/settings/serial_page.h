#pragma once
// The "Serial" page: the printer's own serial-port settings, packed as bits
// into memory bank 2.
#include <QWidget>
#include <array>

#include "settings/core/settings_commands.h"
#include "ui/exchange.h"

class QComboBox;
class QPushButton;

namespace tagwright {

class PrinterPort;

class SerialPage : public QWidget {
  Q_OBJECT
 public:
  explicit SerialPage(PrinterPort& port, QWidget* parent = nullptr);

  void Get();
  void Set();
  void DefaultSetting();

  const SerialBank& Values() const { return values_; }
  // The six lists in screen order: hand shake, stop bit, data length,
  // parity check, parity selection, baudrate.
  QComboBox* List(int row) const { return lists_[static_cast<size_t>(row)]; }
  QPushButton* GetButton() const { return getButton_; }
  QPushButton* SetButton() const { return setButton_; }
  QPushButton* DefaultButton() const { return defaultButton_; }

 private:
  PrinterPort& port_;
  SerialBank values_;
  ui::DataExchange exchange_;
  std::array<QComboBox*, SERIAL_ROW_COUNT> lists_{};
  QPushButton* defaultButton_;
  QPushButton* getButton_;
  QPushButton* setButton_;
};

}  // namespace tagwright
