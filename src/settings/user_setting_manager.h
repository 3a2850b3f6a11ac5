#pragma once
// The User Setting Manager: a modal window with five tabbed pages. Opening
// it, or switching pages, sends nothing to the printer; each opening
// builds new pages with their initial values.
#include <QDialog>

class QPushButton;

namespace tagwright {

class PrinterPort;
namespace ui {
class TabPageHost;
}
class SerialPage;
class LanguagePage;
class PrintPage;
class HardwareInfoPage;
class PrinterInfoPage;

class UserSettingManager : public QDialog {
  Q_OBJECT
 public:
  enum PageIndex { SERIAL_PAGE, LANGUAGE_PAGE, PRINT_PAGE, HARDWARE_INFO_PAGE, PRINTER_INFO_PAGE };

  explicit UserSettingManager(PrinterPort& port, QWidget* parent = nullptr);

  ui::TabPageHost* Host() const { return host_; }
  SerialPage* Serial() const { return serial_; }
  LanguagePage* Language() const { return language_; }
  PrintPage* Print() const { return print_; }
  HardwareInfoPage* HardwareInfo() const { return hardwareInfo_; }
  PrinterInfoPage* PrinterInfo() const { return printerInfo_; }
  QPushButton* CloseButton() const { return closeButton_; }

 private:
  ui::TabPageHost* host_;
  SerialPage* serial_;
  LanguagePage* language_;
  PrintPage* print_;
  HardwareInfoPage* hardwareInfo_;
  PrinterInfoPage* printerInfo_;
  QPushButton* closeButton_;
};

}  // namespace tagwright
