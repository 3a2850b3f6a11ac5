/*
 * Lets the user choose a range of tag memory, then has it read into a grid of boxes or printed.
 * Read and Print both take the controls into values_ and build their request from it with Request.
 * Read puts the result back through values_ and the exchange, and holds its messages until the
 * boxes are up to date.
 */
#include "rfid/rfid_read_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "rfid/core/rfid_operations.h"
#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

RfidReadWindow::RfidReadWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("RFID Read"));

  auto* group = new QGroupBox(QStringLiteral("RFID Read"), this);
  QWidget* tagKindRow = ui::NewRadioRow(group, {QStringLiteral("Label"), QStringLiteral("Metal")}, tagKind_);
  ui::NameControl(tagKindRow, QStringLiteral("Tag kind"));
  start_ = ui::NewCombo(group, ui::ComboItems(RfidStartBlockEntries()), -1);
  count_ = ui::NewCombo(group, ui::ComboItems(RfidByteCountEntries()), -1);
  QWidget* memoryRow = ui::NewRadioRow(group, {QStringLiteral("EPC Data :"), QStringLiteral("User Data")}, memory_);
  ui::NameControl(memoryRow, QStringLiteral("Memory"));
  format_ = ui::NewCombo(group, ui::ComboItems({"Hex", "ASCII"}), -1);
  ui::NameControl(format_, QStringLiteral("Data format"));
  auto* read = ui::NewButton(group, QStringLiteral("Read"));
  auto* print = ui::NewButton(group, QStringLiteral("Print"));
  grid_ = new RfidDataGrid(RfidDataGrid::READ_WINDOW, group);
  auto* close = ui::NewButton(this, QStringLiteral("Close"));

  auto* settings = new QGridLayout;
  settings->addWidget(tagKindRow, 0, 0, 1, 2);
  settings->addWidget(ui::NewLabel(group, QStringLiteral("Start Block Number :"), start_), 1, 0);
  settings->addWidget(start_, 1, 1);
  settings->addWidget(ui::NewLabel(group, QStringLiteral("Nuber of bytes :"), count_), 1, 2);
  settings->addWidget(count_, 1, 3);
  settings->addWidget(memoryRow, 2, 0, 1, 2);
  settings->addWidget(format_, 2, 2, 1, 2);
  settings->addWidget(read, 1, 4);
  settings->addWidget(print, 2, 4);
  settings->setColumnStretch(5, 1);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(settings);
  groupLayout->addWidget(grid_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(ui::ButtonRow({close}));

  // The tab order is spelled out because Close is created before the layout is complete and must
  // come after the data boxes.
  std::vector<QWidget*> order = {tagKind_[0], tagKind_[1], start_, count_, memory_[0],
                                 memory_[1],  format_,     read,   print};
  for (QLineEdit* box : grid_->Boxes()) order.push_back(box);
  order.push_back(close);
  ui::ChainTabOrder(order);

  exchange_.ComboIndex(start_, &values_.startBlock);
  exchange_.ComboIndex(count_, &values_.byteCountPosition);
  exchange_.ComboIndex(format_, &values_.dataFormat);
  exchange_.Radio(memory_, &values_.memory);
  exchange_.Radio(tagKind_, &values_.tagKind);
  // Boxes count from 1 and the array from 0, hence k - 1. Box does no range check, so this limit
  // must equal the number of boxes the read grid creates.
  for (int k = 1; k <= RFID_WINDOW_BOXES; ++k)
    exchange_.Text(grid_->Box(k), &values_.boxes[static_cast<size_t>(k - 1)]);
  exchange_.Show();

  // Enter in a field presses no button: every button but Close talks to the
  // printer, and Close would lose what was typed.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  connect(read, &QPushButton::clicked, this, &RfidReadWindow::Read);
  connect(print, &QPushButton::clicked, this, &RfidReadWindow::Print);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // The data format can be chosen for EPC memory but not for user memory. Disabling the combo
  // leaves its selection alone, so it is back when EPC is clicked again. The default memory is
  // EPC, which is why the combo starts enabled.
  connect(memory_[RFID_EPC_MEMORY], &QAbstractButton::clicked, this, [this] { format_->setEnabled(true); });
  connect(memory_[RFID_USER_MEMORY], &QAbstractButton::clicked, this, [this] { format_->setEnabled(false); });
}

// Works from values_, so callers run Take first. The start block is the combo position unchanged,
// while the byte count is converted: position 0 stands for 2 bytes.
RfidReadRequest RfidReadWindow::Request() const {
  RfidReadRequest request;
  request.tagKind = values_.tagKind;
  request.memory = values_.memory;
  request.dataFormat = values_.dataFormat;
  request.startBlock = values_.startBlock;
  request.byteCount = values_.ByteCount();
  return request;
}

void RfidReadWindow::Read() {
  exchange_.Take();
  // Messages are recorded during the read and replayed at the end, so no message box opens under
  // the wait cursor or ahead of the new data.
  RecordedNotices notices;
  std::optional<RfidTagRead> read;
  {
    // The inner block ends the wait cursor as soon as the read returns.
    ui::WaitCursor wait;
    read = ReadRfidTag(port_, Request(), notices);
  }
  // A failed read returns no value, and the boxes then keep what they showed before.
  if (read) {
    values_.boxes = read->boxes;
    exchange_.Show();
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

// Sends the same request as Read would, but leaves the boxes as they are.
void RfidReadWindow::Print() {
  exchange_.Take();
  PrintRfidTagRead(port_, Request());
}

}  // namespace tagwright
