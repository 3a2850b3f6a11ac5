#include "app/tool_windows.h"

#include "port/printer_port.h"
#include "ui/services.h"

// One include and one entry per tool window.

namespace tagwright {

void RegisterToolWindows(ToolWindowTable& table, PrinterPort& port) {
  (void)table;
  (void)port;
}

}  // namespace tagwright
