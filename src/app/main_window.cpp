#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "calibration/core/calibration_operations.h"
#include "platform/network_address.h"
#include "port/connection_settings.h"
#include "port/printer_port.h"
#include "ui/services.h"
#include "ui/widgets.h"
#include "version.h"

namespace tagwright {

QString MainWindowCaption() {
  return QStringLiteral("Tagwright  (Version %1)").arg(QString::fromLatin1(PROGRAM_VERSION));
}

namespace {
// The interface radio buttons are numbered as the connection kinds.
constexpr int SERIAL = static_cast<int>(PortKind::Serial);
constexpr int PARALLEL = static_cast<int>(PortKind::Parallel);
constexpr int USB = static_cast<int>(PortKind::Usb);
constexpr int ETHERNET = static_cast<int>(PortKind::Ethernet);
// The serial speeds in the list's order, as the command line offers them too.
constexpr const int* BAUD_RATES = SERIAL_BAUD_RATES;
constexpr int DATA_BITS[] = {7, 8};

QComboBox* MakeList(QWidget* parent, const QStringList& entries) {
  auto* combo = new QComboBox(parent);
  combo->addItems(entries);
  combo->setEditable(false);
  return combo;
}

}  // namespace

MainWindow::MainWindow(PrinterPort& port, ToolWindowTable tools, SpoolerGuard* guard,
                       std::function<std::string(const std::string&)> deviceFor, const MainWindowPreset& preset,
                       QWidget* parent)
    : QDialog(parent),
      port_(port),
      tools_(std::move(tools)),
      guard_(guard),
      deviceFor_(std::move(deviceFor)),
      preset_(preset) {
  // No system menu and no close box: the window closes through Exit only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  // The icon is the application's (set once at start-up), so its picture is decoded once.
  setWindowTitle(MainWindowCaption());
  BuildControls();

  exchange_.Radio({radios_[0], radios_[1], radios_[2], radios_[3]}, &values_.interfaceChoice);
  exchange_.Int(tcpPort_, &values_.tcpPort);

  disconnect_->setEnabled(false);
  for (QPushButton* b : toolButtons_) b->setEnabled(false);
  const std::string presetHost = NormalizePrinterHost(preset_.address);
  ip_->setText(QString::fromStdString(presetHost.empty() ? std::string(DEFAULT_PRINTER_ADDRESS) : presetHost));
  values_.tcpPort = preset_.tcpPort;
  values_.interfaceChoice = preset_.interfaceChoice;
  lptPort_->setCurrentIndex(preset_.lptIndex);
  comPort_->setCurrentIndex(preset_.comIndex);
  baudRate_->setCurrentIndex(preset_.baudIndex);
  dataBits_->setCurrentIndex(preset_.dataBitsIndex);
  parity_->setCurrentIndex(preset_.parityIndex);
  stopBits_->setCurrentIndex(preset_.stopBitsIndex);
  showingChoice_ = true;
  exchange_.Show();
  showingChoice_ = false;
  KeepTabOnChosenInterface();
  ApplySettingsRule(preset_.interfaceChoice);
}

// Tab reaches the group at its chosen button, as in any radio group; the
// arrow keys move between the buttons.
void MainWindow::KeepTabOnChosenInterface() {
  for (QRadioButton* r : radios_)
    if (r) r->setFocusPolicy(r->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

MainWindow::~MainWindow() {
  // The spooler's queues get their ports back whatever the connection state.
  RestoreSpooler();
}

void MainWindow::BuildControls() {
  auto* outer = new QVBoxLayout(this);

  auto* interfaceBox = new QGroupBox(QStringLiteral("Interface Type"), this);
  auto* interfaceLayout = new QHBoxLayout(interfaceBox);
  const char* names[4] = {"Serial", "Parallel", "USB", "Ethernet"};
  for (int i = 0; i < 4; ++i) {
    radios_[i] = new QRadioButton(QString::fromLatin1(names[i]), interfaceBox);
    interfaceLayout->addWidget(radios_[i]);
    // Toggled rather than clicked: assistive technology's action on the
    // button toggles it without a click, and must change the controls too.
    connect(radios_[i], &QRadioButton::toggled, this, [this, i](bool checked) {
      KeepTabOnChosenInterface();
      if (checked && !showingChoice_) OnInterfaceClicked(i);
    });
  }
  outer->addWidget(interfaceBox);

  auto* comm = new QGroupBox(QStringLiteral("Comm Setting"), this);
  auto* grid = new QGridLayout(comm);
  lptPort_ = MakeList(comm, {"LPT1:", "LPT2:", "LPT3:", "LPT4:"});
  QStringList coms;
  for (int i = 1; i <= 10; ++i) coms << QStringLiteral("COM%1:").arg(i);
  comPort_ = MakeList(comm, coms);
  baudRate_ = MakeList(comm, {"9600", "19200", "38400", "57600", "115200"});
  dataBits_ = MakeList(comm, {"7", "8"});
  parity_ = MakeList(comm, {"None", "Odd", "Even"});
  stopBits_ = MakeList(comm, {"1", "1.5", "2"});
  ip_ = new QLineEdit(comm);
  ip_->setMaxLength(255);
  ip_->setToolTip(QStringLiteral("The printer's IPv4 or IPv6 address, or its host name"));
  tcpPort_ = new QLineEdit(comm);
  connect_ = new QPushButton(QStringLiteral("Connect"), comm);
  disconnect_ = new QPushButton(QStringLiteral("Disconnect"), comm);

  // The names stay the names; the entries show the device behind each.
  for (QComboBox* combo : {lptPort_, comPort_})
    for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, combo->itemText(i), Qt::UserRole);
  for (QComboBox* combo : {lptPort_, comPort_})
    connect(combo, &QComboBox::currentIndexChanged, combo,
            [combo] { combo->setToolTip(combo->currentData(Qt::ToolTipRole).toString()); });
  DescribePortEntries();

  int row = 0;
  auto addRow = [&](const QString& caption, QWidget* control) {
    grid->addWidget(ui::NewLabel(comm, caption, control), row, 0);
    grid->addWidget(control, row, 1);
    ++row;
  };
  addRow(QStringLiteral("LPT Port"), lptPort_);
  addRow(QStringLiteral("COM Port"), comPort_);
  addRow(QStringLiteral("Baud Rate"), baudRate_);
  addRow(QStringLiteral("Data Bits"), dataBits_);
  addRow(QStringLiteral("Parity"), parity_);
  addRow(QStringLiteral("Stop Bits"), stopBits_);
  addRow(QStringLiteral("IP"), ip_);
  addRow(QStringLiteral("Port"), tcpPort_);
  auto* connectRow = new QHBoxLayout;
  connectRow->addWidget(connect_);
  connectRow->addWidget(disconnect_);
  // Spare height goes below the fields, so the rows stay evenly spaced and
  // Connect and Disconnect sit at the bottom of the group.
  grid->setRowStretch(row, 1);
  grid->addLayout(connectRow, row + 1, 0, 1, 2);
  connectedTo_ = new ui::ValueLabel(QStringLiteral("Connected to"), comm);
  connectedTo_->setWordWrap(true);
  connectedTo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connectedTo_->SetValue(QStringLiteral("Not connected"));
  grid->addWidget(connectedTo_, row + 2, 0, 1, 2);

  // The tool buttons, grouped as on the window, in the order of the rows;
  // consecutive rows of one group share its box, the rest go to the bottom.
  auto* tools = new QVBoxLayout;
  std::vector<QPushButton*> bottomButtons;
  QVBoxLayout* groupLayout = nullptr;
  QString groupTitle;
  for (const ToolWindowRow& row : TOOL_WINDOW_ROWS) {
    const QString group = QString::fromUtf8(row.group);
    const QString caption = QString::fromUtf8(row.caption);
    QPushButton* button = nullptr;
    if (group.isEmpty()) {
      button = new QPushButton(caption, this);
      bottomButtons.push_back(button);
    } else {
      if (!groupLayout || group != groupTitle) {
        auto* box = new QGroupBox(group, this);
        groupLayout = new QVBoxLayout(box);
        groupTitle = group;
        tools->addWidget(box);
      }
      button = new QPushButton(caption, groupLayout->parentWidget());
      groupLayout->addWidget(button);
    }
    toolButtons_.push_back(button);
    connect(button, &QPushButton::clicked, this, [this, caption] { OpenTool(caption); });
  }
  tools->addStretch();
  exit_ = new QPushButton(QStringLiteral("Exit"), this);

  auto* middle = new QHBoxLayout;
  middle->addWidget(comm, 1);
  middle->addLayout(tools, 1);
  outer->addLayout(middle);
  auto* bottom = new QHBoxLayout;
  for (QPushButton* b : bottomButtons) bottom->addWidget(b);
  bottom->addStretch();
  bottom->addWidget(exit_);
  outer->addLayout(bottom);
  // Room for the longest tool caption to breathe.
  setMinimumWidth(sizeHint().width() + 80);

  // Exit is the window's OK action: Enter presses it, unless the focus is
  // on another button, which Enter then presses instead.
  exit_->setDefault(true);

  connect(connect_, &QPushButton::clicked, this, &MainWindow::Connect);
  connect(disconnect_, &QPushButton::clicked, this, &MainWindow::Disconnect);
  connect(exit_, &QPushButton::clicked, this, &MainWindow::Exit);

  // Keyboard order follows the layout.
  std::vector<QWidget*> order = {radios_[0], radios_[1], radios_[2], radios_[3], lptPort_, comPort_, baudRate_,
                                 dataBits_,  parity_,    stopBits_,  ip_,        tcpPort_, connect_, disconnect_};
  order.insert(order.end(), toolButtons_.begin(), toolButtons_.end());
  order.push_back(exit_);
  for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

// Each entry: the name, the device it stands for and what udev calls it
// ("COM1:  /dev/ttyUSB0  FTDI FT232R USB UART"), or that there is none.
void MainWindow::DescribePortEntries() {
  if (!deviceFor_) return;
  for (QComboBox* combo : {lptPort_, comPort_}) {
    for (int i = 0; i < combo->count(); ++i) {
      const QString name = combo->itemData(i, Qt::UserRole).toString();
      const std::string device = deviceFor_(name.toStdString());
      const DeviceDescription about =
          describeDevice_ ? describeDevice_(device) : DeviceDescription{!device.empty(), std::string()};
      QString text = name;
      if (device.empty() || !about.present) {
        text += QStringLiteral("  (no device)");
      } else {
        text += QStringLiteral("  ") + QString::fromStdString(device);
        if (!about.name.empty()) text += QStringLiteral("  ") + QString::fromStdString(about.name);
      }
      combo->setItemText(i, text);
      combo->setItemData(i,
                         device.empty() ? QStringLiteral("No device on this computer") : QString::fromStdString(device),
                         Qt::ToolTipRole);
    }
    combo->setToolTip(combo->currentData(Qt::ToolTipRole).toString());
  }
}

void MainWindow::SetDeviceDescriber(std::function<DeviceDescription(const std::string&)> describe) {
  describeDevice_ = std::move(describe);
  DescribePortEntries();
}

void MainWindow::RefreshPortList() {
  // The names must not move under an open port (nor under the spooler's
  // record of it): a change while connected waits for Disconnect.
  if (connected_) {
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  if (rescanPorts_) rescanPorts_();
  DescribePortEntries();
}

// Enables only the fields that belong to the given interface. For USB all three flags are false,
// so every field here is disabled.
void MainWindow::ApplySettingsRule(int choice) {
  const bool serial = choice == SERIAL, parallel = choice == PARALLEL, ethernet = choice == ETHERNET;
  for (QWidget* w : std::initializer_list<QWidget*>{comPort_, baudRate_, dataBits_, parity_, stopBits_})
    w->setEnabled(serial);
  lptPort_->setEnabled(parallel);
  ip_->setEnabled(ethernet);
  tcpPort_->setEnabled(ethernet);
}

void MainWindow::OnInterfaceClicked(int choice) {
  if (choice == PARALLEL && !port_.ParallelSupported()) {
    ui::Messages().Show(this, QStringLiteral("Sorry, parallel port don't suport in Windows 98, 98SE, ME."),
                        QStringLiteral("Warning"), ui::MessageIcon::Information);
    values_.interfaceChoice = 0;
    showingChoice_ = true;
    radios_[0]->setChecked(true);
    showingChoice_ = false;
    return;
  }
  ApplySettingsRule(choice);
}

void MainWindow::Connect() {
  // A port text that is not a number is prompted for; the previous value is used.
  exchange_.Take();
  std::string name;
  switch (values_.interfaceChoice) {
    case SERIAL:
      name = comPort_->currentData(Qt::UserRole).toString().toStdString();
      GuardSpooler(name);
      break;
    case PARALLEL:
      name = lptPort_->currentData(Qt::UserRole).toString().toStdString();
      GuardSpooler(name);
      break;
    case USB: name = "USB"; break;
    case ETHERNET: name = "ETHERNET"; break;
    default: return;
  }
  portName_ = name;
  port_.SetPortName(name);
  if (values_.interfaceChoice == ETHERNET) {
    // Brackets and blanks around the address are dropped; text that is no
    // address goes on as typed, so that the refusal names it.
    addressText_ = NormalizePrinterHost(ip_->text().toStdString());
    if (addressText_.empty()) addressText_ = ip_->text().toStdString();
    port_.SetNetworkParameters(addressText_, values_.tcpPort);
  } else if (values_.interfaceChoice == SERIAL) {
    port_.SetSerialParameters(BAUD_RATES[std::max(0, baudRate_->currentIndex())],
                              static_cast<Parity>(std::max(0, parity_->currentIndex())),
                              DATA_BITS[std::max(0, dataBits_->currentIndex())],
                              static_cast<StopBits>(std::max(0, stopBits_->currentIndex())));
  }
  {
    ui::WaitCursor wait;
    if (!port_.Open()) {
      // The queues the guard moved go back at once: a port that did not
      // open must not hold the user's jobs.
      if (values_.interfaceChoice == SERIAL || values_.interfaceChoice == PARALLEL) RestoreSpooler();
      ui::Messages().ShowWithDetail(this, QStringLiteral("Cannot open port!\n\nPlease check printer and cable."),
                                    QString::fromStdString(DescribeOpenFailure(port_.LastOpenFailure())),
                                    QStringLiteral("Warning"), ui::MessageIcon::Exclamation);
      return;
    }
  }
  ui::ShowInformation(this, QStringLiteral("Success open port."));
  if (port_.GetKind() == PortKind::Usb) port_.Close();
  ApplyConnectedState();
  if (opened_) opened_(CurrentConnection());
}

MainWindowPreset MainWindow::CurrentConnection() const {
  MainWindowPreset preset;
  preset.interfaceChoice = values_.interfaceChoice;
  preset.comIndex = comPort_->currentIndex();
  preset.lptIndex = lptPort_->currentIndex();
  preset.baudIndex = baudRate_->currentIndex();
  preset.dataBitsIndex = dataBits_->currentIndex();
  preset.parityIndex = parity_->currentIndex();
  preset.stopBitsIndex = stopBits_->currentIndex();
  const std::string host = NormalizePrinterHost(ip_->text().toStdString());
  preset.address = host.empty() ? ip_->text().toStdString() : host;
  preset.tcpPort = values_.tcpPort;
  return preset;
}

// The radio buttons are disabled while connected, so interfaceChoice still names the interface
// that Connect opened.
void MainWindow::Disconnect() {
  switch (values_.interfaceChoice) {
    case ETHERNET: port_.Close(); break;
    case SERIAL:
    case PARALLEL:
      port_.Close();
      // Only after the close: a queue that got its device back earlier could start printing while
      // this program still holds the port.
      RestoreSpooler();
      break;
    default: break;
  }
  ApplyDisconnectedState();
}

QString MainWindow::ConnectedTo() const { return connectedTo_->text(); }

void MainWindow::ApplyConnectedState() {
  connected_ = true;
  QString line;
  switch (values_.interfaceChoice) {
    case SERIAL:
    case PARALLEL: {
      line = QString::fromStdString(portName_);
      const std::string device = deviceFor_ ? deviceFor_(portName_) : std::string();
      if (!device.empty()) line += QLatin1Char(' ') + QString::fromStdString(device);
      if (values_.interfaceChoice == SERIAL) {
        const char parity[] = {'N', 'O', 'E'};
        line += QStringLiteral(", %1 %2%3%4")
                    .arg(baudRate_->currentText(), dataBits_->currentText())
                    .arg(QLatin1Char(parity[std::clamp(parity_->currentIndex(), 0, 2)]))
                    .arg(stopBits_->currentText());
      }
      break;
    }
    case USB: line = QStringLiteral("USB"); break;
    case ETHERNET: line = QString::fromStdString(FormatNetworkTarget(addressText_, values_.tcpPort)); break;
    default: break;
  }
  connectedTo_->SetValue(line);
  for (QWidget* w : std::initializer_list<QWidget*>{lptPort_, comPort_, baudRate_, dataBits_, parity_, stopBits_,
                                                    radios_[0], radios_[1], radios_[2], radios_[3], connect_})
    w->setEnabled(false);
  disconnect_->setEnabled(true);
  for (QPushButton* b : toolButtons_) b->setEnabled(true);
  disconnect_->setFocus();
}

void MainWindow::ApplyDisconnectedState() {
  connected_ = false;
  if (refreshPending_) RefreshPortList();
  connectedTo_->SetValue(QStringLiteral("Not connected"));
  const int choice = values_.interfaceChoice;
  if (choice == SERIAL || choice == PARALLEL || choice == USB) {
    for (QWidget* w : std::initializer_list<QWidget*>{comPort_, baudRate_, dataBits_, parity_, stopBits_})
      w->setEnabled(choice == SERIAL);
    lptPort_->setEnabled(choice == PARALLEL);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{radios_[0], radios_[1], radios_[2], radios_[3], connect_})
    w->setEnabled(true);
  disconnect_->setEnabled(false);
  for (QPushButton* b : toolButtons_) b->setEnabled(false);
  connect_->setFocus();
}

void MainWindow::OpenTool(const QString& caption) {
  if (caption == QLatin1String(CALIBRATION_TOOL) && values_.interfaceChoice == ETHERNET) {
    ui::ShowPlain(this, QString::fromLatin1(CALIBRATION_ETHERNET_TEXT));
    return;
  }
  if (const ToolWindowTable::Opener* opener = tools_.Find(caption)) (*opener)(this);
}

void MainWindow::Exit() {
  // When the controls cannot be read, the window stays open and exiting_ stays false.
  if (!exchange_.Take()) return;
  // Set before accept(), because closeEvent turns away every close while it is false.
  exiting_ = true;
  accept();
}

// A close request from the window manager ends here and leaves the window open unless Exit has set
// the flag.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!exiting_) event->ignore();
}

void MainWindow::GuardSpooler(const std::string& portName) {
  if (guard_) guard_->Guard(portName);
}

// Reached from Disconnect and again from the destructor. The second call does no harm:
// SpoolerPortGuard returns early when no queue is waiting to be given back.
void MainWindow::RestoreSpooler() {
  if (guard_) guard_->Restore();
}

}  // namespace tagwright
