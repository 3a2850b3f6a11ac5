#include "settings/serial_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "port/printer_port.h"
#include "settings/core/settings_operations.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

SerialPage::SerialPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Serial Communication Setting"), this);
  auto* grid = new QGridLayout(group);
  for (int r = 0; r < SERIAL_ROW_COUNT; ++r) {
    const SerialRow& row = GetSerialRow(r);
    auto* combo = new QComboBox(group);
    for (const std::string& item : row.items) combo->addItem(ui::FromBytes(item));
    combo->setCurrentIndex(-1);
    combo->setEnabled(false);
    grid->addWidget(ui::NewLabel(group, QString::fromLatin1(row.caption), combo), r, 0);
    grid->addWidget(combo, r, 1);
    lists_[static_cast<size_t>(r)] = combo;
  }
  grid->setColumnStretch(1, 1);

  defaultButton_ = new QPushButton(QStringLiteral("Default Setting"), this);
  ui::LayOutGetSetPage(this, group, getButton_, setButton_, defaultButton_);

  for (int r = 0; r < SERIAL_ROW_COUNT; ++r)
    exchange_.ComboIndex(lists_[static_cast<size_t>(r)], &SerialBankField(values_, r));

  connect(defaultButton_, &QPushButton::clicked, this, &SerialPage::DefaultSetting);
  connect(getButton_, &QPushButton::clicked, this, &SerialPage::Get);
  connect(setButton_, &QPushButton::clicked, this, &SerialPage::Set);
}

void SerialPage::Get() {
  values_ = SerialBank{};
  exchange_.Show();
  RecordedNotices notices;
  const std::optional<SerialBank> got = GetSerialSettings(port_, notices);
  if (got) {
    if (!setButton_->isEnabled()) {
      for (QComboBox* list : lists_) list->setEnabled(true);
      setButton_->setEnabled(true);
      defaultButton_->setEnabled(true);
    }
    values_ = *got;
    exchange_.Show();
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

void SerialPage::Set() {
  exchange_.Take();
  ui::BoxNotices notices(this);
  SetSerialSettings(port_, values_, notices);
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
