/*
 * Builds the functions behind the main window's tool buttons and looks them up by caption.
 * RegisterToolWindows stores one opener per caption; the window itself is constructed only when
 * its opener is called with a parent widget. The tester also receives a set of openers for the
 * windows it launches itself. Openers that use the connection capture the port by reference, so it
 * must outlive the table and its copies.
 */
#include "app/tool_windows.h"

#include "calibration/calibration_manager.h"
#include "calibration/printer_status_window.h"
#include "download/file_transfer_window.h"
#include "download/pcx_downloader_window.h"
#include "port/printer_port.h"
#include "preview/label_preview_window.h"
#include "rfid/rfid_config_window.h"
#include "rfid/rfid_kill_builder.h"
#include "rfid/rfid_password_builder.h"
#include "rfid/rfid_read_builder.h"
#include "rfid/rfid_security_builder.h"
#include "rfid/rfid_write_builder.h"
#include "rfid/rfid_write_window.h"
#include "settings/user_setting_manager.h"
#include "tester/tester_window.h"
#include "ui/services.h"

// One include and one entry per tool window.

namespace tagwright {

const ToolWindowTable::Opener* ToolWindowTable::Find(const QString& caption) const {
  auto it = openers_.find(caption);
  // operator[] leaves an empty opener behind when nothing is assigned, so such an entry counts as
  // not set, like a missing one.
  return it == openers_.end() || !it->second ? nullptr : &it->second;
}

namespace {

// A window of type W on the connection, run modally.
template <class W, class... Extra>
ToolWindowTable::Opener ModalWindow(PrinterPort& port, Extra... extra) {
  // The extra arguments are copied into the opener and handed to a new window at each call; that
  // window is destroyed when Run returns.
  return [&port, extra...](QWidget* parent) {
    W w(port, parent, extra...);
    ui::Modal().Run(w);
  };
}

// What the tester's status, preview and RFID buttons open.
TesterOpeners TesterWindowOpeners(PrinterPort& port) {
  TesterOpeners openers;
  openers.printerStatus = ModalWindow<PrinterStatusWindow>(port);
  // Unlike the modal windows, the preview is returned to the caller, so it lives on the heap and
  // deletes itself on closing.
  openers.preview = [](QWidget* parent, ui::CommandTextSource& source) -> QWidget* {
    auto* window = new LabelPreviewWindow(source, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
  };
  openers.rfidWrite = [&port](ui::BuilderLoop& loop, QWidget* parent) { loop.RunNew<RfidWriteBuilder>(port, parent); };
  openers.rfidRead = [&port](ui::BuilderLoop& loop, QWidget* parent) { loop.RunNew<RfidReadBuilder>(port, parent); };
  openers.rfidPassword = [&port](ui::BuilderLoop& loop, QWidget* parent) {
    loop.RunNew<RfidPasswordBuilder>(port, parent);
  };
  openers.rfidSecurity = [&port](ui::BuilderLoop& loop, QWidget* parent) {
    loop.RunNew<RfidSecurityBuilder>(port, parent);
  };
  openers.rfidKill = [&port](ui::BuilderLoop& loop, QWidget* parent) { loop.RunNew<RfidKillBuilder>(port, parent); };
  return openers;
}

}  // namespace

// The keys must match the captions in TOOL_WINDOW_ROWS exactly, or Find returns nullptr and the
// button opens nothing.
void RegisterToolWindows(ToolWindowTable& table, PrinterPort& port) {
  table["User Setting Manager"] = ModalWindow<UserSettingManager>(port);
  table["PCX File Downloader"] = ModalWindow<PcxDownloaderWindow>(port);
  table["File Transfer Manager"] = ModalWindow<FileTransferWindow>(port);
  table[CALIBRATION_TOOL] = ModalWindow<CalibrationManager>(port);
  table["Set Configuration"] = ModalWindow<RfidConfigWindow>(port);
  table["Write/Read"] = ModalWindow<RfidWriteWindow>(port);
  table["KAVO Tester"] = ModalWindow<TesterWindow>(port, TesterWindowOpeners(port));
}

}  // namespace tagwright
