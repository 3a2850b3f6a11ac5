#pragma once
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/tool_windows.h"
#include "platform/spooler_guard.h"
#include "port/printer_socket.h"
#include "ui/exchange.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tagwright {

class PrinterPort;
namespace ui {
class ValueLabel;
}

// "Tagwright  (Version 1.4.6)", with the program's version.
QString MainWindowCaption();

// What the system knows of a device node: whether it is there, and its
// name for people ("FTDI FT232R USB UART"; empty when none is known).
struct DeviceDescription {
  bool present = false;
  std::string name;
};

// How the window opens: the defaults, or what the command line asked for.
struct MainWindowPreset {
  int interfaceChoice = 0;                        // 0 Serial, 1 Parallel, 2 USB, 3 Ethernet
  int comIndex = 0;                               // "COM1:"
  int lptIndex = 0;                               // "LPT1:"
  int baudIndex = 4;                              // 115200
  int dataBitsIndex = 1;                          // 8
  int parityIndex = 0;                            // None
  int stopBitsIndex = 0;                          // 1
  std::string address = DEFAULT_PRINTER_ADDRESS;  // a number or a host name
  int tcpPort = DEFAULT_PRINTER_TCP_PORT;
};

class MainWindow : public QDialog {
  Q_OBJECT
 public:
  // deviceFor tells which device a COM or LPT name stands for (tooltips).
  MainWindow(PrinterPort& port, ToolWindowTable tools, SpoolerGuard* guard = nullptr,
             std::function<std::string(const std::string&)> deviceFor = {}, const MainWindowPreset& preset = {},
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The window's values, as the exchange moves them.
  struct Values {
    int interfaceChoice = -1;
    int tcpPort = 0;
  };
  const Values& GetValues() const { return values_; }
  bool IsConnected() const { return connected_; }
  // The connection line's text: what Connect opened, or "Not connected".
  QString ConnectedTo() const;

  // The connection the controls describe now, in the preset's terms.
  MainWindowPreset CurrentConnection() const;
  // Names the devices in the COM and LPT entries; without it an entry with
  // a device counts as present.
  void SetDeviceDescriber(std::function<DeviceDescription(const std::string& device)> describe);
  // Counts the ports again (rescan), then describes the entries anew; while
  // connected, after the next Disconnect.
  void SetPortRescan(std::function<void()> rescan) { rescanPorts_ = std::move(rescan); }
  void RefreshPortList();

  // Called after each Connect that opened the port, with what it opened.
  void SetOpenedHandler(std::function<void(const MainWindowPreset&)> handler) { opened_ = std::move(handler); }

  void Connect();
  void Disconnect();
  void Exit();

  // Escape and the window manager's close do nothing; Exit, pressed or
  // reached with Enter, closes.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void OnInterfaceClicked(int choice);
  void KeepTabOnChosenInterface();
  void DescribePortEntries();
  void ApplySettingsRule(int choice);
  void ApplyConnectedState();
  void ApplyDisconnectedState();
  // Opens the window of the tool button with this caption.
  void OpenTool(const QString& caption);
  void GuardSpooler(const std::string& portName);
  void RestoreSpooler();

  PrinterPort& port_;
  ToolWindowTable tools_;
  SpoolerGuard* guard_;
  std::function<std::string(const std::string&)> deviceFor_;
  std::function<void(const MainWindowPreset&)> opened_;
  std::function<DeviceDescription(const std::string&)> describeDevice_;
  std::function<void()> rescanPorts_;
  bool refreshPending_ = false;
  Values values_;
  MainWindowPreset preset_;
  ui::DataExchange exchange_{this};
  bool connected_ = false;
  bool exiting_ = false;
  bool showingChoice_ = false;  // the program, not the user, sets the radio buttons
  std::string portName_;
  std::string addressText_;

  QRadioButton* radios_[4] = {};
  QComboBox* lptPort_ = nullptr;
  QComboBox* comPort_ = nullptr;
  QComboBox* baudRate_ = nullptr;
  QComboBox* dataBits_ = nullptr;
  QComboBox* parity_ = nullptr;
  QComboBox* stopBits_ = nullptr;
  QLineEdit* ip_ = nullptr;  // an IPv4 or IPv6 number or a host name
  QLineEdit* tcpPort_ = nullptr;
  QPushButton* connect_ = nullptr;
  QPushButton* disconnect_ = nullptr;
  // The tool buttons, in the order of TOOL_WINDOW_ROWS.
  std::vector<QPushButton*> toolButtons_;
  QPushButton* exit_ = nullptr;
  // What the window is connected to ("COM1: /dev/ttyUSB0, 115200 8N1").
  ui::ValueLabel* connectedTo_ = nullptr;
};

}  // namespace tagwright
