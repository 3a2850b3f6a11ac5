/*
 * Edits the printer's serial settings as six drop-down lists that travel together in a single bank
 * byte. Get() reads and decodes the byte into values_ and shows it, while Set() takes the lists
 * into values_, encodes them and writes the byte back. The lists start blank and disabled, and the
 * first successful Get() opens them for editing.
 */
#include "settings/serial_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "port/printer_port.h"
#include "ui/page_controls.h"
#include "port/memory_bank.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {
struct ListRow {
  const char* label;
  std::vector<const char*> items;
};
// Row order must match the bindings in the constructor, and item order fixes the stored value,
// since the list index is what gets encoded: "7" under Data Length gives dataLength 1.
const ListRow ROWS[6] = {
    {"Hand Shake :", {"Hardware", "Software"}},
    {"Stop Bit :", {"1 Stop Bit", "2 Stop Bit"}},
    {"Data Length :", {"8", "7"}},
    {"Parity Check :", {"No Parity", "Parity"}},
    {"Parity Selection :", {"Even", "Odd"}},
    {"Baudrate :", {"By Dip Switch", "38400", "57600"}},
};
}  // namespace

SerialPage::SerialPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Serial Communication Setting"), this);
  auto* grid = new QGridLayout(group);
  for (int r = 0; r < 6; ++r) {
    auto* combo = new QComboBox(group);
    for (const char* item : ROWS[r].items) combo->addItem(QString::fromLatin1(item));
    // Qt selects the first item added to an empty list, so the selection is cleared to avoid
    // showing a setting that was not read.
    combo->setCurrentIndex(-1);
    combo->setEnabled(false);
    grid->addWidget(ui::MakeLabel(QString::fromLatin1(ROWS[r].label), combo, group), r, 0);
    grid->addWidget(combo, r, 1);
    lists_[static_cast<size_t>(r)] = combo;
  }
  grid->setColumnStretch(1, 1);

  defaultButton_ = new QPushButton(QStringLiteral("Default Setting"), this);
  // This call supplies getButton_ and setButton_, so it has to come before the connections below.
  LayOutGetSetPage(this, group, getButton_, setButton_, defaultButton_);

  exchange_.ComboIndex(lists_[0], &values_.handShake);
  exchange_.ComboIndex(lists_[1], &values_.stopBit);
  exchange_.ComboIndex(lists_[2], &values_.dataLength);
  exchange_.ComboIndex(lists_[3], &values_.parityCheck);
  exchange_.ComboIndex(lists_[4], &values_.paritySelection);
  exchange_.ComboIndex(lists_[5], &values_.baudrate);

  connect(defaultButton_, &QPushButton::clicked, this, &SerialPage::DefaultSetting);
  connect(getButton_, &QPushButton::clicked, this, &SerialPage::Get);
  connect(setButton_, &QPushButton::clicked, this, &SerialPage::Set);
}

void SerialPage::Get() {
  // After a failed read the lists show the initial values of SerialBank, not the previous reading.
  values_ = SerialBank{};
  exchange_.Show();
  const BankByte bank = MemoryBankRead(port_, BANK_SERIAL, SERIAL_PAUSE_MS);
  if (!bank.Ok()) {
    ui::ShowExchangeFailure(this, QStringLiteral("Get serial communication status is faied"));
    return;
  }
  // The Set button's state stands for the whole page. Once opened, the controls stay enabled even
  // if a later read fails.
  if (!setButton_->isEnabled()) {
    for (QComboBox* list : lists_) list->setEnabled(true);
    setButton_->setEnabled(true);
    defaultButton_->setEnabled(true);
  }
  values_ = DecodeSerialBank(bank.value);
  exchange_.Show();
  ui::ShowInformation(this, QStringLiteral("Get serial communication status is successful"));
}

void SerialPage::Set() {
  // The byte is built from values_, so the lists must be taken first.
  exchange_.Take();
  const int ok = MemoryBankWrite(port_, BANK_SERIAL, EncodeSerialBank(values_), false);
  if (ok) {
    ui::ShowInformation(this, QStringLiteral("Set serial communication status is successful"));
    ui::ShowInformation(this, QStringLiteral("Please, turn off the printer and turn on the printer"));
    ui::ShowInformation(this, QStringLiteral("Please, close application and re-connect printer"));
  } else {
    ui::ShowExchangeFailure(this, QStringLiteral("Set serial communication status is faied"));
  }
}

// Changes the screen only; the printer gets the defaults when Set() is run. Taking the lists first
// keeps the baudrate, which is not reset here: with "57600" selected, index 2 survives while the
// other five go to 0.
void SerialPage::DefaultSetting() {
  exchange_.Take();
  values_.handShake = 0;
  values_.stopBit = 0;
  values_.dataLength = 0;
  values_.parityCheck = 0;
  values_.paritySelection = 0;
  exchange_.Show();
}

}  // namespace tagwright
