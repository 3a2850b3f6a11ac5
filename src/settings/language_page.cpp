#include "settings/language_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "settings/core/settings_commands.h"
#include "settings/core/settings_operations.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

const QStringList& LanguagePage::CodePages() {
  static const QStringList list = ui::ComboItems(CodePageItems());
  return list;
}

const QStringList& LanguagePage::CharacterSets() {
  static const QStringList list = ui::ComboItems(CharacterSetItems());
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
  grid->addWidget(ui::NewLabel(group, QStringLiteral("Default CodePage  :"), codePageList_));
  grid->addWidget(codePageList_);
  grid->addSpacing(8);
  grid->addWidget(ui::NewLabel(group, QStringLiteral("Default International Character Set(ICS) :"), icsList_));
  grid->addWidget(icsList_);

  ui::LayOutGetSetPage(this, group, getButton_, setButton_);

  exchange_.ComboIndex(codePageList_, &values_.codePageIndex);
  exchange_.ComboIndex(icsList_, &values_.icsIndex);

  connect(getButton_, &QPushButton::clicked, this, &LanguagePage::Get);
  connect(setButton_, &QPushButton::clicked, this, &LanguagePage::Set);
}

void LanguagePage::Get() {
  values_ = LanguageValues{};
  exchange_.Show();
  RecordedNotices notices;
  const LanguageSettings got = GetLanguageSettings(port_, notices);
  values_.codePageIndex = got.codePageIndex;
  values_.icsIndex = got.icsIndex;
  if (got.ok) {
    if (!setButton_->isEnabled()) {
      setButton_->setEnabled(true);
      codePageList_->setEnabled(true);
      icsList_->setEnabled(true);
    }
    exchange_.Show();
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

void LanguagePage::Set() {
  exchange_.Take();
  ui::BoxNotices notices(this);
  SetLanguageSettings(port_, values_.codePageIndex, values_.icsIndex, notices);
}

}  // namespace tagwright
