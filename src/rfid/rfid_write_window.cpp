#include "rfid/rfid_write_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "rfid/core/rfid_operations.h"
#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_lock_grid.h"
#include "rfid/rfid_read_window.h"
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

// Joins the boxes in order without separators, and an empty box adds nothing: "1A", "2B" and ten
// empty boxes give "1A2B".
std::string RfidWriteWindow::Values::Data() const {
  std::string data;
  for (const std::string& box : boxes) data += box;
  return data;
}

RfidWriteWindow::RfidWriteWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("RFID Write"));

  // Passwords.
  auto* passwords = new QGroupBox(QStringLiteral("Password"), this);
  access_ = new QLineEdit(passwords);
  kill_ = new QLineEdit(passwords);
  auto* password = ui::NewButton(passwords, QStringLiteral("Password"));
  auto* passwordGrid = new QGridLayout(passwords);
  passwordGrid->addWidget(ui::NewLabel(passwords, QStringLiteral("Acess :"), access_), 0, 0);
  passwordGrid->addWidget(access_, 0, 1);
  passwordGrid->addWidget(ui::NewLabel(passwords, QStringLiteral("Kill :"), kill_), 1, 0);
  passwordGrid->addWidget(kill_, 1, 1);
  passwordGrid->addWidget(password, 0, 2, 2, 1, Qt::AlignVCenter);
  passwordGrid->addWidget(new QLabel(RFID_PASSWORD_HINT, passwords), 0, 3);
  passwordGrid->addWidget(new QLabel(RFID_PASSWORD_EXAMPLE, passwords), 1, 3);
  passwordGrid->setColumnStretch(3, 1);

  // Data.
  auto* writeGroup = new QGroupBox(QStringLiteral("RFID Write"), this);
  QWidget* tagKindRow = ui::NewRadioRow(writeGroup, {QStringLiteral("Label"), QStringLiteral("Metal")}, tagKind_);
  ui::NameControl(tagKindRow, QStringLiteral("Tag kind"));
  auto* dataGroup = new QGroupBox(QStringLiteral("Data"), writeGroup);
  format_ = ui::NewCombo(dataGroup, ui::ComboItems({"Hex", "ASCII"}), -1);
  ui::NameControl(format_, QStringLiteral("Data format"));
  start_ = ui::NewCombo(dataGroup, ui::ComboItems(RfidStartBlockEntries()), -1);
  count_ = ui::NewCombo(dataGroup, ui::ComboItems(RfidByteCountEntries()), -1);
  QWidget* memoryRow = ui::NewRadioRow(dataGroup, {QStringLiteral("EPC Data :"), QStringLiteral("User Data")}, memory_);
  ui::NameControl(memoryRow, QStringLiteral("Memory"));
  setData_ = ui::NewButton(dataGroup, QStringLiteral("Set Data"));
  resetData_ = ui::NewButton(dataGroup, QStringLiteral("Reset Data"));
  grid_ = new RfidDataGrid(RfidDataGrid::WRITE_WINDOW, dataGroup);

  auto* settings = new QGridLayout;
  settings->addWidget(ui::NewLabel(dataGroup, QStringLiteral("Start Block Number :"), start_), 0, 0);
  settings->addWidget(start_, 0, 1);
  settings->addWidget(ui::NewLabel(dataGroup, QStringLiteral("Nuber of bytes :"), count_), 0, 2);
  settings->addWidget(count_, 0, 3);
  settings->addWidget(memoryRow, 1, 0, 1, 2);
  settings->addWidget(format_, 1, 2, 1, 2);
  settings->addWidget(setData_, 0, 4);
  settings->addWidget(resetData_, 1, 4);
  settings->setColumnStretch(5, 1);
  auto* dataLayout = new QVBoxLayout(dataGroup);
  dataLayout->addLayout(settings);
  dataLayout->addWidget(grid_);
  auto* writeLayout = new QVBoxLayout(writeGroup);
  writeLayout->addWidget(tagKindRow);
  writeLayout->addWidget(dataGroup);

  // Lock command.
  auto* lockGroup = new QGroupBox(QStringLiteral("Lock-Command Payload"), this);
  lockGrid_ = new RfidLockGrid(lockGroup);
  auto* lockLayout = new QHBoxLayout(lockGroup);
  lockLayout->addWidget(lockGrid_);
  lockLayout->addStretch(1);

  unlock_ = new QCheckBox(QStringLiteral("Unlock"), this);
  data_ = new QCheckBox(QStringLiteral("Data"), this);
  lockCommand_ = new QCheckBox(QStringLiteral("Lock-Command"), this);
  write_ = ui::NewButton(this, QStringLiteral("Write"));
  auto* popup = ui::NewButton(this, QStringLiteral("Popup RFID Read Dialog"));
  auto* close = ui::NewButton(this, QStringLiteral("Close"));
  auto* writeRow = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(unlock_), static_cast<QWidget*>(data_), static_cast<QWidget*>(lockCommand_),
                     static_cast<QWidget*>(write_)})
    writeRow->addWidget(w);
  writeRow->addStretch(1);

  auto* layout = new QVBoxLayout(ui::ScrollingContent(this));
  layout->addWidget(passwords);
  layout->addWidget(writeGroup);
  layout->addWidget(lockGroup);
  layout->addLayout(writeRow);
  layout->addLayout(ui::ButtonRow({popup, close}));

  std::vector<QWidget*> order = {access_, kill_,      password,   tagKind_[0], tagKind_[1], start_,
                                 count_,  memory_[0], memory_[1], format_,     setData_,    resetData_};
  for (QLineEdit* box : grid_->Boxes()) order.push_back(box);
  for (QCheckBox* box : lockGrid_->Boxes()) order.push_back(box);
  for (QWidget* w : {static_cast<QWidget*>(unlock_), static_cast<QWidget*>(data_), static_cast<QWidget*>(lockCommand_),
                     static_cast<QWidget*>(write_), static_cast<QWidget*>(popup), static_cast<QWidget*>(close)})
    order.push_back(w);
  ui::ChainTabOrder(order);

  dataExchange_.ComboIndex(format_, &values_.dataFormat);
  dataExchange_.ComboIndex(start_, &values_.startBlock);
  dataExchange_.ComboIndex(count_, &values_.byteCountPosition);
  for (int k = 1; k <= RFID_WINDOW_BOXES; ++k)
    dataExchange_.Text(grid_->Box(k), &values_.boxes[static_cast<size_t>(k - 1)]);
  otherExchange_.Radio(memory_, &values_.memory);
  otherExchange_.Radio(tagKind_, &values_.tagKind);
  otherExchange_.Text(access_, &values_.accessPassword);
  otherExchange_.Text(kill_, &values_.killPassword);
  otherExchange_.Check(unlock_, &values_.unlock);
  otherExchange_.Check(data_, &values_.data);
  otherExchange_.Check(lockCommand_, &values_.lockCommand);
  lockGrid_->Bind(otherExchange_, values_.lock);

  grid_->SetFocusButtons(write_, setData_);
  resetData_->setEnabled(false);
  write_->setEnabled(false);  // none of the three check boxes is checked
  Refresh();

  // Enter in a field presses no button: every button but Close talks to the
  // printer, and Close would lose what was typed.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  connect(setData_, &QPushButton::clicked, this, &RfidWriteWindow::SetData);
  connect(resetData_, &QPushButton::clicked, this, &RfidWriteWindow::ResetData);
  connect(password, &QPushButton::clicked, this, &RfidWriteWindow::Password);
  connect(write_, &QPushButton::clicked, this, &RfidWriteWindow::Write);
  connect(popup, &QPushButton::clicked, this, &RfidWriteWindow::PopupRead);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &RfidDataGrid::BoxEdited, this, &RfidWriteWindow::BoxEdited);
  connect(memory_[RFID_EPC_MEMORY], &QAbstractButton::clicked, this, [this] { format_->setEnabled(true); });
  connect(memory_[RFID_USER_MEMORY], &QAbstractButton::clicked, this, [this] { format_->setEnabled(false); });
  for (QCheckBox* box : {unlock_, data_, lockCommand_})
    connect(box, &QAbstractButton::clicked, this, &RfidWriteWindow::CheckClicked);
}

void RfidWriteWindow::TakeValues() {
  dataExchange_.Take();
  otherExchange_.Take();
}

void RfidWriteWindow::Refresh() {
  dataExchange_.Show();
  otherExchange_.Show();
}

void RfidWriteWindow::EnableDataSetup(bool enabled) { ui::EnableAll({setData_, start_, count_, format_}, enabled); }

// A refused range returns before any box or button changes. Otherwise the character limit and the
// enabled boxes are derived from the values just taken, and the old texts are dropped because they
// may not fit the new format or range.
void RfidWriteWindow::SetData() {
  TakeValues();
  if (!RfidWindowRangeValid(values_.startBlock, values_.ByteCount())) {
    ui::ShowWarning(this, RFID_INVALID_RANGE);
    return;
  }
  values_.charsPerBox = RfidCharsPerBox(values_.dataFormat);
  grid_->SetCharsPerBox(values_.charsPerBox);
  grid_->EnableOnly(RfidBoxesOfRange(values_.startBlock, values_.ByteCount(), RFID_WINDOW_BOXES));
  values_.boxes.fill(std::string());
  resetData_->setEnabled(true);
  EnableDataSetup(false);
  Refresh();
}

// Does not take the controls first, so it may show only the data part. Showing the other exchange
// too would put passwords typed since the last Take back to their older values. Position 10 stands
// for 12 bytes.
void RfidWriteWindow::ResetData() {
  resetData_->setEnabled(false);
  EnableDataSetup(true);
  values_.boxes.fill(std::string());
  values_.byteCountPosition = 10;
  values_.startBlock = 4;
  values_.dataFormat = RFID_HEX;
  grid_->DisableAll();
  dataExchange_.Show();
}

// Takes the edit before showing the values again, and moves the focus last so that the box is
// already stored when the user leaves it.
void RfidWriteWindow::BoxEdited(int box) {
  TakeValues();
  Refresh();
  grid_->MoveFocusIfFull(box);
}

// The click has already changed the box, so the fresh values decide: Write is enabled while at
// least one of the three is checked and disabled when the last one is cleared.
void RfidWriteWindow::CheckClicked() {
  TakeValues();
  write_->setEnabled(values_.unlock || values_.data || values_.lockCommand);
}

void RfidWriteWindow::Password() {
  TakeValues();
  ui::BoxNotices notices(this);
  SetRfidPasswords(port_, values_.accessPassword, values_.killPassword, notices);
}

void RfidWriteWindow::Write() {
  TakeValues();
  RfidWriteRequest request;
  request.unlock = values_.unlock;
  request.data = values_.data;
  request.lockCommand = values_.lockCommand;
  request.memory = values_.memory;
  request.tagKind = values_.tagKind;
  request.dataFormat = values_.dataFormat;
  request.startBlock = values_.startBlock;
  request.byteCount = values_.ByteCount();
  request.dataText = values_.Data();
  request.lock = values_.lock;
  ui::BoxNotices notices(this);
  WriteRfidTag(port_, request, notices, [this](bool delivered) {
    EnableDataSetup(true);
    if (!delivered) {
      grid_->DisableAll();
      Refresh();
    }
  });
}

// Each call makes a new window on the stack, so it starts from its defaults and Run must not
// return before it is closed. It shares this window's port, and what it reads is not copied back
// here.
void RfidWriteWindow::PopupRead() {
  RfidReadWindow read(port_, this);
  ui::Modal().Run(read);
}

}  // namespace tagwright
