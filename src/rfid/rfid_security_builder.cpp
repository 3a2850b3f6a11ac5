/*
 * Builds a tag lock command in one of two modes: a payload made of check boxes, or an automatic
 * lock or unlock. PayloadMode and AutoMode switch the mode; they save the checks, update values_,
 * enable the controls that belong to the mode and show the result. CommandLines then picks the
 * line by values_.mode. The checks survive a change of mode, the lock choice does not.
 */
#include "rfid/rfid_security_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "rfid/core/rfid_tag_commands.h"
#include "rfid/rfid_lock_grid.h"
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"

namespace tagwright {

RfidSecurityBuilder::RfidSecurityBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("RFID Security"));

  // Each group is headed by one of the two mode buttons; they sit in
  // different groups, so a button group keeps them exclusive (and radio
  // buttons to assistive technology as well).
  auto* payloadGroup = new QGroupBox(this);
  auto* payloadMode = new QRadioButton(QStringLiteral("Lock-Command Pay Load"), payloadGroup);
  unlock_ = new QCheckBox(QStringLiteral("Unlock"), payloadGroup);
  grid_ = new RfidLockGrid(payloadGroup);
  auto* payloadLayout = new QVBoxLayout(payloadGroup);
  payloadLayout->addWidget(payloadMode);
  payloadLayout->addWidget(unlock_);
  payloadLayout->addWidget(grid_);

  auto* autoGroup = new QGroupBox(this);
  auto* autoMode = new QRadioButton(QStringLiteral("Auto"), autoGroup);
  QWidget* choiceRow = ui::NewRadioRow(autoGroup, {QStringLiteral("Lock"), QStringLiteral("UnLock")}, lockChoice_);
  auto* autoLayout = new QVBoxLayout(autoGroup);
  autoLayout->addWidget(autoMode);
  autoLayout->addWidget(choiceRow);
  autoLayout->addStretch(1);
  // The position in this list is the value the exchange stores in values_.mode, so the order must
  // follow the Mode enum.
  modes_ = {payloadMode, autoMode};
  auto* modeGroup = new QButtonGroup(this);
  modeGroup->addButton(payloadMode, PAYLOAD_MODE);
  modeGroup->addButton(autoMode, AUTO_MODE);

  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();
  auto* groups = new QHBoxLayout;
  groups->addWidget(payloadGroup);
  groups->addWidget(autoGroup);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(ui::ButtonRow({insert, close}));

  std::vector<QWidget*> order = {payloadMode, unlock_};
  for (QCheckBox* box : grid_->Boxes()) order.push_back(box);
  for (QWidget* w :
       {static_cast<QWidget*>(autoMode), static_cast<QWidget*>(lockChoice_[0]), static_cast<QWidget*>(lockChoice_[1]),
        static_cast<QWidget*>(insert), static_cast<QWidget*>(close)})
    order.push_back(w);
  ui::ChainTabOrder(order);

  exchange_.Radio(modes_, &values_.mode);
  exchange_.Check(unlock_, &values_.unlock);
  // Binds to the payload inside values_, a member, so the flag addresses stay valid as long as the
  // exchange does.
  grid_->Bind(exchange_, values_.payload);
  exchange_.Radio(lockChoice_, &values_.lockChoice);
  // The dialog starts in payload mode, where there is no lock choice to make.
  for (QAbstractButton* b : lockChoice_) b->setEnabled(false);
  exchange_.Show();

  connect(payloadMode, &QAbstractButton::clicked, this, &RfidSecurityBuilder::PayloadMode);
  connect(autoMode, &QAbstractButton::clicked, this, &RfidSecurityBuilder::AutoMode);
  for (QAbstractButton* b : lockChoice_)
    connect(b, &QAbstractButton::clicked, this, [this] {
      exchange_.Take();
      exchange_.Show();
    });
  connect(unlock_, &QAbstractButton::clicked, this, [this] { exchange_.Take(); });
}

// Takes the check boxes alone. The radio buttons are left out because the mode handlers set mode
// and lockChoice themselves.
void RfidSecurityBuilder::KeepChecks() {
  std::vector<QWidget*> boxes = {unlock_};
  for (QCheckBox* box : grid_->Boxes()) boxes.push_back(box);
  exchange_.Take(boxes);
}

void RfidSecurityBuilder::PayloadMode() {
  // Must come before Show, which would otherwise overwrite fresh checks with the older flags.
  KeepChecks();
  values_.mode = PAYLOAD_MODE;
  unlock_->setEnabled(true);
  grid_->SetBoxesEnabled(true);
  // -1 leaves both lock buttons unchecked, so an earlier "UnLock" is forgotten.
  values_.lockChoice = -1;
  for (QAbstractButton* b : lockChoice_) b->setEnabled(false);
  exchange_.Show();
}

void RfidSecurityBuilder::AutoMode() {
  KeepChecks();
  values_.mode = AUTO_MODE;
  // Automatic mode needs a choice, so it begins with "Lock"; clicking "Auto" again also returns to
  // it.
  values_.lockChoice = 0;
  for (QAbstractButton* b : lockChoice_) b->setEnabled(true);
  unlock_->setEnabled(false);
  grid_->SetBoxesEnabled(false);  // their checks stay
  exchange_.Show();
}

// Reopening runs the handler of the stored mode, which restores the enabled state as well as the
// values. In automatic mode this also resets the choice to "Lock".
void RfidSecurityBuilder::PrepareShowing() {
  if (!Reopened()) return;
  if (values_.mode == AUTO_MODE)
    AutoMode();
  else
    PayloadMode();
}

std::vector<std::string> RfidSecurityBuilder::CommandLines() const {
  // The payload flags may still be set here, but they play no part in the automatic line.
  if (values_.mode == AUTO_MODE) return {RfidAutoLockLine(values_.lockChoice)};
  return {RfidLockBuilderLine(values_.unlock, values_.payload)};
}

}  // namespace tagwright
