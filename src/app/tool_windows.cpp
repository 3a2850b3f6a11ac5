#include "app/tool_windows.h"

#include "download/file_transfer_window.h"
#include "download/pcx_downloader_window.h"
#include "port/printer_port.h"
#include "settings/user_setting_manager.h"
#include "tester/tester_window.h"
#include "ui/services.h"

// One include and one entry per tool window.

namespace tagwright {

const ToolWindowTable::Opener* ToolWindowTable::Find(const QString& caption) const {
  auto it = openers_.find(caption);
  return it == openers_.end() || !it->second ? nullptr : &it->second;
}

namespace {

// A window of type W on the connection, run modally.
template <class W, class... Extra>
ToolWindowTable::Opener ModalWindow(PrinterPort& port, Extra... extra) {
  return [&port, extra...](QWidget* parent) {
    W w(port, parent, extra...);
    ui::Modal().Run(w);
  };
}

// What the tester's status and RFID buttons open.
TesterOpeners TesterWindowOpeners(PrinterPort& port) {
  (void)port;
  TesterOpeners openers;
  return openers;
}

}  // namespace

void RegisterToolWindows(ToolWindowTable& table, PrinterPort& port) {
  table["User Setting Manager"] = ModalWindow<UserSettingManager>(port);
  table["PCX File Downloader"] = ModalWindow<PcxDownloaderWindow>(port);
  table["File Transfer Manager"] = ModalWindow<FileTransferWindow>(port);
  table["KAVO Tester"] = ModalWindow<TesterWindow>(port, TesterWindowOpeners(port));
}

}  // namespace tagwright
