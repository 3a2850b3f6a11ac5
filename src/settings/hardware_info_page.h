#pragma once
// The "Hardware Info" page: reads, sets and resets the three identity
// strings the printer stores (hardware version, serial number, printer ID).
#include <QWidget>
#include <array>
#include <string>

#include "settings/core/settings_commands.h"
#include "ui/exchange.h"

class QLineEdit;
class QPushButton;

namespace tagwright {

class PrinterPort;

struct HardwareInfoValues {
  std::string hardwareVersion;
  std::string serialNumber;
  std::string printerId;
};

class HardwareInfoPage : public QWidget {
  Q_OBJECT
 public:
  explicit HardwareInfoPage(PrinterPort& port, QWidget* parent = nullptr);

  // n: 0 hardware version, 1 serial number, 2 printer ID.
  void Get(int n);
  void Set(int n);
  void Initialize(int n);

  const HardwareInfoValues& Values() const { return values_; }
  QLineEdit* Edit(int n) const { return edits_[static_cast<size_t>(n)]; }
  QPushButton* GetButton(int n) const { return getButtons_[static_cast<size_t>(n)]; }
  QPushButton* SetButton(int n) const { return setButtons_[static_cast<size_t>(n)]; }
  QPushButton* InitializeButton(int n) const { return initButtons_[static_cast<size_t>(n)]; }

 private:
  std::string& Field(int n);
  void GuardLength(int n);
  void Store(int n, bool initialize);

  PrinterPort& port_;
  HardwareInfoValues values_;
  ui::DataExchange exchange_;
  std::array<QLineEdit*, IDENTITY_FIELD_COUNT> edits_{};
  std::array<QPushButton*, IDENTITY_FIELD_COUNT> getButtons_{};
  std::array<QPushButton*, IDENTITY_FIELD_COUNT> setButtons_{};
  std::array<QPushButton*, IDENTITY_FIELD_COUNT> initButtons_{};
};

}  // namespace tagwright
