#pragma once
#include <functional>

class QWidget;

namespace tagwright {

class PrinterPort;

// What each tool button of the main window opens. An empty entry means the
// window does not exist yet and the button does nothing.
struct ToolWindowTable {
  using Opener = std::function<void(QWidget* parent)>;
  Opener userSettingManager;
  Opener calibrationManager;
  Opener pcxDownloader;
  Opener fileTransfer;
  Opener rfidConfig;
  Opener rfidWriteRead;
  Opener tester;
};

// Fills the table with the program's tool windows, each run modally on the
// given connection.
void RegisterToolWindows(ToolWindowTable& table, PrinterPort& port);

}  // namespace tagwright
