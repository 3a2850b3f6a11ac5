#include "app/tool_windows.h"

#include "port/printer_port.h"
#include "settings/user_setting_manager.h"
#include "tester/tester_window.h"
#include "ui/services.h"

// One include and one entry per tool window.

namespace tagwright {

void RegisterToolWindows(ToolWindowTable& table, PrinterPort& port) {
  table.userSettingManager = [&port](QWidget* parent) {
    UserSettingManager w(port, parent);
    ui::Modal().Run(w);
  };
  table.tester = [&port](QWidget* parent) {
    TesterWindow w(port, parent);
    ui::Modal().Run(w);
  };
}

}  // namespace tagwright
