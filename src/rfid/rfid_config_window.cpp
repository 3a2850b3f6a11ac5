/*
 * Shows the encoder settings in a dialog and passes its buttons on to the RFID operations. values_
 * is the shared state: exchange_ ties each field to one of its members, Take brings the fields
 * into it before a Set, and Show puts it back on screen after a Get, the defaults or a reset. The
 * fields, Set and Reset start disabled, and the first Get that succeeds enables them for as long
 * as the window lives.
 */
#include "rfid/rfid_config_window.h"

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
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

// Builds the controls first, then binds them to values_, locks them and connects the buttons. The
// binding and the locking use the control pointers, so they have to follow the creation.
RfidConfigWindow::RfidConfigWindow(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setWindowTitle(QStringLiteral("RFID Cofiguration"));

  auto* group = new QGroupBox(QStringLiteral("RFID Setting"), this);
  // The start index -1 leaves the lists without a choice, matching the "none" that
  // RfidConfigValues starts with.
  tagType_ = ui::NewCombo(group, ui::ComboItems(RfidTagTypeEntries()), -1);
  power_ = ui::NewCombo(group, ui::ComboItems(RfidPowerEntries()), -1);
  position_ = new QLineEdit(group);
  retries_ = ui::NewCombo(group, ui::ComboItems(RfidRetryEntries()), -1);
  labels_ = ui::NewCombo(group, ui::ComboItems(RfidLabelEntries()), -1);

  auto* fields = new QGridLayout;
  int row = 0;
  // row is captured by reference, so the rows appear in the order of the calls below.
  auto addRow = [&](const QString& caption, QWidget* control) {
    fields->addWidget(ui::NewLabel(group, caption, control), row, 0);
    fields->addWidget(control, row, 1);
    ++row;
  };
  addRow(QStringLiteral("Tag Type :"), tagType_);
  addRow(QStringLiteral("Writing Power :"), power_);
  addRow(QStringLiteral("Transponder Position :"), position_);
  addRow(QStringLiteral("Number of retry :"), retries_);
  addRow(QStringLiteral("Number of Label :"), labels_);

  auto* counters = new QGroupBox(group);
  validCount_ = ui::NewValueField(counters);
  voidCount_ = ui::NewValueField(counters);
  reset_ = ui::NewButton(counters, QStringLiteral("Reset"));
  auto* counterGrid = new QGridLayout(counters);
  counterGrid->addWidget(ui::NewLabel(counters, QStringLiteral("RFID Valid :"), validCount_), 0, 0);
  counterGrid->addWidget(validCount_, 0, 1);
  counterGrid->addWidget(ui::NewLabel(counters, QStringLiteral("RFID Void :"), voidCount_), 1, 0);
  counterGrid->addWidget(voidCount_, 1, 1);
  counterGrid->addWidget(reset_, 0, 2, 2, 1, Qt::AlignVCenter);

  // Get, Default Setting, Auto Calibration and Close are never disabled, so local pointers are
  // enough; set_ and reset_ are members because Unlock needs them.
  auto* get = ui::NewButton(group, QStringLiteral("Get"));
  set_ = ui::NewButton(group, QStringLiteral("Set"));
  auto* defaults = ui::NewButton(group, QStringLiteral("Default Setting"));
  auto* calibration = ui::NewButton(group, QStringLiteral("Auto Calibration"));
  auto* close = ui::NewButton(group, QStringLiteral("Close"));

  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(fields);
  groupLayout->addWidget(counters);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {get, set_, defaults, calibration}) buttons->addWidget(b);
  groupLayout->addLayout(buttons);
  groupLayout->addLayout(ui::ButtonRow({close}));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  ui::ChainTabOrder({tagType_, power_, position_, retries_, labels_, validCount_, voidCount_, reset_, get, set_,
                     defaults, calibration, close});

  // The bindings hold the addresses of members of values_. Get may therefore assign a new value to
  // values_, but the object itself must stay where it is while exchange_ is in use.
  exchange_.ComboIndex(tagType_, &values_.tagType);
  exchange_.ComboIndex(power_, &values_.powerPosition);
  exchange_.Text(position_, &values_.transponderPosition);
  exchange_.ComboIndex(retries_, &values_.retryPosition);
  exchange_.ComboIndex(labels_, &values_.labelPosition);
  exchange_.Text(validCount_, &values_.validCount);
  exchange_.Text(voidCount_, &values_.voidCount);

  // Every control sits in the group; locked until a Get succeeds.
  ui::EnableAll({tagType_, power_, position_, retries_, labels_, set_, reset_}, false);

  // Enter in a field presses no button: every button but Close talks to the
  // printer, and Close would lose what was typed.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  connect(get, &QPushButton::clicked, this, &RfidConfigWindow::Get);
  connect(set_, &QPushButton::clicked, this, &RfidConfigWindow::Set);
  connect(defaults, &QPushButton::clicked, this, &RfidConfigWindow::DefaultSetting);
  connect(reset_, &QPushButton::clicked, this, &RfidConfigWindow::Reset);
  connect(calibration, &QPushButton::clicked, this, &RfidConfigWindow::AutoCalibration);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Nothing here locks the controls again, so a later Get that fails leaves them usable.
void RfidConfigWindow::Unlock() {
  if (unlocked_) return;
  unlocked_ = true;
  ui::EnableAll({tagType_, power_, position_, retries_, labels_, set_, reset_}, true);
}

void RfidConfigWindow::Get() {
  // The notices are recorded during the exchange and replayed at the end, so that no message box
  // opens under the wait cursor.
  RecordedNotices notices;
  RfidConfigRead read;
  {
    // The inner block ends the wait cursor's life before the boxes appear. The seven queries pause
    // 100 ms each, so the wait is at least 0.7 seconds.
    ui::WaitCursor wait;
    read = GetRfidConfig(port_, notices, values_);
  }
  // The values are kept even when the last query failed, because earlier replies may have filled
  // some of them; the fields are refreshed only on success.
  values_ = read.values;
  if (read.ok) {
    exchange_.Show();
    Unlock();
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

void RfidConfigWindow::Set() {
  // Without Take the command would carry the values of the last Get or default setting instead of
  // what the fields show now.
  exchange_.Take();
  ui::BoxNotices notices(this);
  SetRfidConfig(port_, values_, notices);
}

void RfidConfigWindow::DefaultSetting() {
  // This changes only values_ and the screen; the printer gets the defaults when Set is pressed.
  ApplyRfidDefaults(values_);
  exchange_.Show();
}

void RfidConfigWindow::Reset() {
  ui::BoxNotices notices(this);
  // The zeros are set here without asking the printer again, and only when the command went out;
  // otherwise the old counts stay.
  if (ResetRfidCounts(port_, notices)) values_.validCount = values_.voidCount = "0";
  exchange_.Show();
}

void RfidConfigWindow::AutoCalibration() {
  ui::BoxNotices notices(this);
  RfidAutoCalibration(port_, notices);
}

}  // namespace tagwright
