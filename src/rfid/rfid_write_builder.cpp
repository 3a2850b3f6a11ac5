#include "rfid/rfid_write_builder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "rfid/rfid_data_grid.h"
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

RfidWriteBuilder::RfidWriteBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("RFID Write"));
  type_ = ui::NewCombo(this, ui::ComboItems({"H", "A"}), -1);
  start_ = ui::NewCombo(this, ui::ComboItems(RfidBuilderStartEntries()), -1);
  count_ = ui::NewCombo(this, ui::ComboItems(RfidBuilderByteCountEntries()), -1);
  setData_ = ui::NewButton(this, QStringLiteral("Set Data"));
  resetData_ = ui::NewButton(this, QStringLiteral("Reset Data"));
  grid_ = new RfidDataGrid(RfidDataGrid::WRITE_BUILDER, this);
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* head = new QHBoxLayout;
  head->addLayout(ui::CommandFieldGrid(this,
                                       {{QStringLiteral(">RFW,"), QStringLiteral("Data Type"), type_},
                                        {QStringLiteral(","), QStringLiteral("Start Block Number"), start_},
                                        {QStringLiteral(","), QStringLiteral("Number of Byte"), count_}},
                                       3, QStringLiteral(",")));
  head->addWidget(setData_, 0, Qt::AlignBottom);
  head->addWidget(resetData_, 0, Qt::AlignBottom);
  head->addStretch(1);
  auto* data = new QHBoxLayout;
  data->addWidget(new QLabel(QStringLiteral("'"), this), 0, Qt::AlignBottom);
  data->addWidget(grid_);
  data->addWidget(new QLabel(QStringLiteral("'"), this), 0, Qt::AlignBottom);
  data->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addLayout(data);
  layout->addLayout(ui::ButtonRow({insert, close}));

  std::vector<QWidget*> order = {type_, start_, count_, setData_, resetData_};
  for (QLineEdit* box : grid_->Boxes()) order.push_back(box);
  order.push_back(insert);
  order.push_back(close);
  ui::ChainTabOrder(order);

  exchange_.ComboIndex(type_, &values_.dataType);
  exchange_.ComboIndex(start_, &values_.startPosition);
  exchange_.ComboIndex(count_, &values_.byteCountPosition);
  for (int k = 1; k <= RFID_BUILDER_BOXES; ++k)
    exchange_.TextIn(grid_->Box(k), &values_.boxes[static_cast<size_t>(k - 1)], &codePage_, &values_.charsPerBox);
  resetData_->setEnabled(false);
  exchange_.Show();

  connect(setData_, &QPushButton::clicked, this, &RfidWriteBuilder::SetData);
  connect(resetData_, &QPushButton::clicked, this, &RfidWriteBuilder::ResetData);
  connect(grid_, &RfidDataGrid::BoxEdited, this, &RfidWriteBuilder::BoxEdited);
}

// Joins the boxes in order with nothing between them; an empty box adds nothing. Boxes holding
// "1A" and "2B" give "1A2B". With the default positions 0 and 11 the line is built for block 4 and
// 12 bytes.
std::vector<std::string> RfidWriteBuilder::CommandLines() const {
  std::string data;
  for (const std::string& box : values_.boxes) data += box;
  return {RfidWriteBuilderLine(values_.dataType, values_.StartBlock(), values_.ByteCount(), data)};
}

// A reopened dialog goes straight to the data stage with the kept box texts, which is why this
// calls EnterEntryState and not SetData, which would empty them.
void RfidWriteBuilder::PrepareShowing() {
  if (!Reopened()) return;
  exchange_.Show();
  EnterEntryState();
}

void RfidWriteBuilder::EnterEntryState() {
  values_.charsPerBox = RfidCharsPerBox(values_.dataType);
  grid_->SetCharsPerBox(values_.charsPerBox);
  grid_->EnableOnly(RfidBoxesOfRange(values_.startPosition, values_.ByteCount(), RFID_BUILDER_BOXES));
  resetData_->setEnabled(true);
  ui::EnableAll({setData_, type_, start_, count_}, false);
}

// A refused range leaves the boxes and buttons as they were, so the user can correct the lists and
// try again. The boxes are emptied in values_ first and on screen by the final Show.
void RfidWriteBuilder::SetData() {
  exchange_.Take();
  if (!RfidBuilderRangeValid(values_.startPosition, values_.ByteCount())) {
    ui::ShowWarning(this, RFID_INVALID_RANGE);
    return;
  }
  EnterEntryState();
  values_.boxes.fill(std::string());
  exchange_.Show();
}

void RfidWriteBuilder::ResetData() {
  resetData_->setEnabled(false);
  ui::EnableAll({setData_, type_, start_, count_}, true);
  values_.boxes.fill(std::string());
  values_.byteCountPosition = 11;
  values_.startPosition = 0;
  values_.dataType = RFID_HEX;
  grid_->DisableAll();
  exchange_.Show();
}

// The focus moves last, once values_ and the boxes agree on the edited text.
void RfidWriteBuilder::BoxEdited(int box) {
  exchange_.Take();
  exchange_.Show();
  grid_->MoveFocusIfFull(box);
}

}  // namespace tagwright
