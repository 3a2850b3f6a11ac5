#include "settings/user_setting_manager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/hardware_info_page.h"
#include "settings/language_page.h"
#include "settings/print_page.h"
#include "settings/printer_info_page.h"
#include "settings/serial_page.h"
#include "ui/tab_page_host.h"

namespace tagwright {

UserSettingManager::UserSettingManager(PrinterPort& port, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("User Setting Manager"));
  host_ = new ui::TabPageHost(ui::TabPageHost::Switching::OnStripClick, this);
  serial_ = new SerialPage(port);
  language_ = new LanguagePage(port);
  print_ = new PrintPage(port);
  hardwareInfo_ = new HardwareInfoPage(port);
  printerInfo_ = new PrinterInfoPage(port);
  host_->AddPage(QStringLiteral("Serial"), serial_);
  host_->AddPage(QStringLiteral("Language"), language_);
  host_->AddPage(QStringLiteral("Print&&Page"), print_);
  host_->AddPage(QStringLiteral("Hardware Info"), hardwareInfo_);
  host_->AddPage(QStringLiteral("Printer Info"), printerInfo_);

  closeButton_ = ui::LayOutTabWindow(this, host_, QStringLiteral("Close"));
}

}  // namespace tagwright
