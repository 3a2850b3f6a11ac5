#include "settings/language_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "language/code_pages.h"
#include "port/printer_port.h"
#include "ui/page_controls.h"
#include "settings/core/settings_commands.h"
#include "port/memory_bank.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

const QStringList& LanguagePage::CodePages() {
  static const QStringList list = [] {
    QStringList items;
    for (const CodePage& page : BankCodePages())
      items << QString::fromUtf8(page.item.data(), static_cast<qsizetype>(page.item.size()));
    return items;
  }();
  return list;
}

const QStringList& LanguagePage::CharacterSets() {
  static const QStringList list = {
      QStringLiteral("Factory Default ICS"), QStringLiteral("U.S.A"),       QStringLiteral("France"),
      QStringLiteral("Germany"),             QStringLiteral("U.K"),         QStringLiteral("Denmark I"),
      QStringLiteral("Sweden"),              QStringLiteral("Italy"),       QStringLiteral("Spain I"),
      QStringLiteral("Norway"),              QStringLiteral("Denmark II"),  QStringLiteral("Japan"),
      QStringLiteral("Spain II"),            QStringLiteral("Latin America"), QStringLiteral("Korea"),
      QStringLiteral("Slovenia/Croatia"),    QStringLiteral("China"),
  };
  return list;
}

LanguagePage::LanguagePage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Default CodePage && ICS Setting"), this);
  codePageList_ = new QComboBox(group);
  codePageList_->addItems(CodePages());
  icsList_ = new QComboBox(group);
  icsList_->addItems(CharacterSets());
  for (QComboBox* list : {codePageList_, icsList_}) {
    list->setCurrentIndex(-1);
    list->setEnabled(false);
  }
  auto* grid = new QVBoxLayout(group);
  grid->addWidget(ui::MakeLabel(QStringLiteral("Default CodePage  :"), codePageList_, group));
  grid->addWidget(codePageList_);
  grid->addSpacing(8);
  grid->addWidget(ui::MakeLabel(QStringLiteral("Default International Character Set(ICS) :"), icsList_, group));
  grid->addWidget(icsList_);

  LayOutGetSetPage(this, group, getButton_, setButton_);

  exchange_.ComboIndex(codePageList_, &values_.codePageIndex);
  exchange_.ComboIndex(icsList_, &values_.icsIndex);

  connect(getButton_, &QPushButton::clicked, this, &LanguagePage::Get);
  connect(setButton_, &QPushButton::clicked, this, &LanguagePage::Set);
}

void LanguagePage::Get() {
  values_ = LanguageValues{};
  exchange_.Show();
  const BankByte codePage = MemoryBankRead(port_, BANK_CODE_PAGE, LANGUAGE_PAUSE_MS);
  if (codePage.Ok()) values_.codePageIndex = codePage.value;
  const BankByte ics = MemoryBankRead(port_, BANK_ICS_SPEED, LANGUAGE_PAUSE_MS);
  if (ics.Ok()) values_.icsIndex = ics.value;
  // A value beyond the end of its list is no choice.
  if (values_.codePageIndex >= codePageList_->count()) values_.codePageIndex = -1;
  if (values_.icsIndex >= icsList_->count()) values_.icsIndex = -1;
  if (!ics.Ok()) {
    ui::ShowExchangeFailure(this, QStringLiteral("Get default codepage && ICS is failed"));
    return;
  }
  if (!setButton_->isEnabled()) {
    setButton_->setEnabled(true);
    codePageList_->setEnabled(true);
    icsList_->setEnabled(true);
  }
  exchange_.Show();
  ui::ShowInformation(this, QStringLiteral("Get default codepage && ICS is successful"));
}

void LanguagePage::Set() {
  exchange_.Take();
  // A list without a choice is left as the printer holds it: writing the
  // "no choice" marker would store 0xFF, a code page or character set that
  // does not exist (and, in bank 3, set every print speed bit).
  int result = 0;
  bool wrote = false;
  if (values_.codePageIndex >= 0) {
    result = MemoryBankWrite(port_, BANK_CODE_PAGE, static_cast<uint8_t>(values_.codePageIndex), false);
    wrote = true;
  }
  if (values_.icsIndex >= 0) {
    result = MemoryBankWrite(port_, BANK_ICS_SPEED, static_cast<uint8_t>(values_.icsIndex), false);
    wrote = true;
  }
  ui::ReportOutcome(this, wrote && result != 0, QStringLiteral("Set default codepage && ICS is successful"),
                    QStringLiteral("Set default codepage && ICS is failed"));
}

}  // namespace tagwright
