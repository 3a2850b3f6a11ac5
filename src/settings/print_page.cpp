#include "settings/print_page.h"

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
#include "settings/core/settings_operations.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {
QString Text(const char* latin) { return QString::fromLatin1(latin); }

// A number field of a row, disabled until a Get fills it.
QLineEdit* NewRowNumber(QWidget* parent) {
  QLineEdit* edit = ui::NewDigitsEdit(parent, QStringLiteral("0"));
  edit->setEnabled(false);
  edit->setMaximumWidth(120);
  return edit;
}

// The rows whose setting is one memory-bank byte, and whether the choice
// shows none while a Get runs.
struct BankRowRule {
  int row;
  BankRow bankRow;
  bool clearWhileGetting;
};

constexpr BankRowRule BANK_ROW_RULES[] = {
    {PrintPage::ROW_STROBE, BankRow::Strobe, true},
    {PrintPage::ROW_GAP_DETECT, BankRow::GapDetect, true},
    {PrintPage::ROW_SPEED, BankRow::Speed, false},
};

// A row without an entry falls back to the strobe rule. The constructor connects only rows taken
// from the table, so its buttons do not reach that fallback.
const BankRowRule& BankRule(int row) {
  for (const BankRowRule& rule : BANK_ROW_RULES)
    if (rule.row == row) return rule;
  return BANK_ROW_RULES[0];
}

}  // namespace

PrintPage::PrintPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Printer && Page Setting"), this);
  auto* grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);

  auto addButtons = [&](int row, const QString& label) {
    setButtons_[static_cast<size_t>(row)] = ui::NewRowButton(group, QStringLiteral("Set"), label);
    getButtons_[static_cast<size_t>(row)] = ui::NewRowButton(group, QStringLiteral("Get"), label);
    setButtons_[static_cast<size_t>(row)]->setEnabled(false);
    grid->addWidget(setButtons_[static_cast<size_t>(row)], row, 2);
    grid->addWidget(getButtons_[static_cast<size_t>(row)], row, 3);
  };

  for (int id = 0; id < NUMBER_ROW_COUNT; ++id) {
    const QString label = Text(GetNumberRow(id).label);
    QLineEdit* edit = NewRowNumber(group);
    numberEdits_[static_cast<size_t>(id)] = edit;
    grid->addWidget(ui::NewLabel(group, label, edit), id, 0);
    grid->addWidget(edit, id, 1);
    addButtons(id, label);
  }

  {
    const QString label = QStringLiteral("Print Strobe:");
    QWidget* radios = ui::NewRadioRow(group, ui::ComboItems(StrobeItems()), strobe_);
    ui::NameControl(radios, label);
    for (QAbstractButton* b : strobe_) {
      b->setEnabled(false);
      b->setAccessibleDescription(ui::AccessibleNameFromCaption(label));
    }
    grid->addWidget(ui::NewLabel(group, label, nullptr), ROW_STROBE, 0);
    grid->addWidget(radios, ROW_STROBE, 1);
    addButtons(ROW_STROBE, label);
  }
  {
    const QString label = QStringLiteral("Print Speed:");
    speedList_ = new QComboBox(group);
    speedList_->addItems(ui::ComboItems(SpeedItems()));
    speedList_->setCurrentIndex(-1);
    speedList_->setEnabled(false);
    grid->addWidget(ui::NewLabel(group, label, speedList_), ROW_SPEED, 0);
    grid->addWidget(speedList_, ROW_SPEED, 1);
    addButtons(ROW_SPEED, label);
  }
  auto addPositionRow = [&](int row, const QString& label, QCheckBox*& sign, QLineEdit*& edit) {
    auto* box = new QWidget(group);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    sign = new QCheckBox(QStringLiteral("(-)"), box);
    sign->setEnabled(false);
    sign->setAccessibleDescription(ui::AccessibleNameFromCaption(label));
    edit = NewRowNumber(box);
    line->addWidget(sign);
    line->addWidget(edit);
    line->addStretch(1);
    grid->addWidget(ui::NewLabel(group, label, edit), row, 0);
    grid->addWidget(box, row, 1);
    addButtons(row, label);
  };
  addPositionRow(ROW_OFFSET, QStringLiteral("Print Offset:"), offsetSign_, offsetEdit_);
  addPositionRow(ROW_TEAR_OFF, QStringLiteral("Tear-off/Cutting:"), tearOffSign_, tearOffEdit_);
  {
    const QString label = QStringLiteral("Gap Detect Position: ");
    gapDetectList_ = new QComboBox(group);
    gapDetectList_->addItems(ui::ComboItems(GapDetectItems()));
    gapDetectList_->setMinimumContentsLength(static_cast<int>(GapDetectItems()[1].size()));
    gapDetectList_->setCurrentIndex(0);
    gapDetectList_->setEnabled(false);
    grid->addWidget(ui::NewLabel(group, label, gapDetectList_), ROW_GAP_DETECT, 0);
    grid->addWidget(gapDetectList_, ROW_GAP_DETECT, 1);
    addButtons(ROW_GAP_DETECT, label);
  }

  // Below the group: the reset of all user settings and the label-length check.
  auto* bottom = new QGridLayout;
  const QString initLabel = QStringLiteral("Initialize all user setting data :");
  initializeButton_ = ui::NewRowButton(this, QStringLiteral("Initialize"), initLabel);
  bottom->addWidget(ui::NewLabel(this, initLabel, nullptr), 0, 0);
  bottom->addWidget(initializeButton_, 0, 2);
  const QString checkLabel = QStringLiteral("Check Label Length :");
  QWidget* checkRadios = ui::NewRadioRow(this, ui::ComboItems(LabelLengthItems()), labelLength_);
  ui::NameControl(checkRadios, checkLabel);
  for (QAbstractButton* b : labelLength_) b->setAccessibleDescription(ui::AccessibleNameFromCaption(checkLabel));
  labelLength_[0]->setChecked(true);
  labelLengthSet_ = ui::NewRowButton(this, QStringLiteral("Set"), checkLabel);
  bottom->addWidget(ui::NewLabel(this, checkLabel, nullptr), 1, 0);
  bottom->addWidget(checkRadios, 1, 1);
  bottom->addWidget(labelLengthSet_, 1, 2);
  bottom->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(bottom);
  layout->addStretch(1);

  // Binding order is the validation order; each number row brings its range.
  auto bindNumber = [this](int id) {
    const NumberRow& row = GetNumberRow(id);
    if (row.min <= row.max)
      exchange_.Int(numberEdits_[static_cast<size_t>(id)], &NumberValue(id), row.min, row.max);
    else
      exchange_.Int(numberEdits_[static_cast<size_t>(id)], &NumberValue(id));
  };
  bindNumber(HORIZONTAL_MARGIN);
  bindNumber(PAPER_LENGTH);
  bindNumber(VERTICAL_MARGIN);
  bindNumber(PAPER_WIDTH);
  bindNumber(PRINT_DENSITY);
  exchange_.Radio(strobe_, &values_.strobeChoice);
  bindNumber(GAP_LENGTH);
  exchange_.ComboIndex(gapDetectList_, &values_.gapDetectIndex);
  exchange_.ComboIndex(speedList_, &values_.speedIndex);
  exchange_.Radio(labelLength_, &values_.labelLengthCheck);
  exchange_.Int(offsetEdit_, &values_.printOffset, 0, 100);
  exchange_.Check(offsetSign_, &values_.offsetNegative);
  exchange_.Check(tearOffSign_, &values_.tearOffNegative);
  exchange_.Int(tearOffEdit_, &values_.tearOffPosition, 0, 100);

  for (int id = 0; id < NUMBER_ROW_COUNT; ++id) {
    connect(getButtons_[static_cast<size_t>(id)], &QPushButton::clicked, this, [this, id] { GetNumber(id); });
    connect(setButtons_[static_cast<size_t>(id)], &QPushButton::clicked, this, [this, id] { SetNumber(id); });
  }
  for (const BankRowRule& rule : BANK_ROW_RULES) {
    const int row = rule.row;
    connect(getButtons_[static_cast<size_t>(row)], &QPushButton::clicked, this, [this, row] { GetBankRow(row); });
    connect(setButtons_[static_cast<size_t>(row)], &QPushButton::clicked, this, [this, row] { SetBankRow(row); });
  }
  connect(getButtons_[ROW_OFFSET], &QPushButton::clicked, this, [this] { GetPosition(false); });
  connect(setButtons_[ROW_OFFSET], &QPushButton::clicked, this, [this] { SetPosition(false); });
  connect(getButtons_[ROW_TEAR_OFF], &QPushButton::clicked, this, [this] { GetPosition(true); });
  connect(setButtons_[ROW_TEAR_OFF], &QPushButton::clicked, this, [this] { SetPosition(true); });
  connect(initializeButton_, &QPushButton::clicked, this, &PrintPage::Initialize);
  connect(labelLengthSet_, &QPushButton::clicked, this, &PrintPage::SetLabelLengthCheck);
}

// Returns a reference, so the constructor can bind the member's address and SetNumber can read the
// taken value through the same mapping. An id without a case of its own selects the print density.
int& PrintPage::NumberValue(int id) {
  switch (id) {
    case PAPER_WIDTH: return values_.paperWidth;
    case PAPER_LENGTH: return values_.paperLength;
    case GAP_LENGTH: return values_.gapLength;
    case HORIZONTAL_MARGIN: return values_.horizontalMargin;
    case VERTICAL_MARGIN: return values_.verticalMargin;
    default: return values_.printDensity;
  }
}

void PrintPage::GetNumber(int id) {
  exchange_.Take();
  RecordedNotices notices;
  ui::BoxNotices boxes(this);
  const std::optional<std::string> text = GetNumberSetting(port_, id, notices);
  if (text) {
    QLineEdit* edit = numberEdits_[static_cast<size_t>(id)];
    edit->setText(ui::FromBytes(*text));
    exchange_.Take();
    edit->setEnabled(true);
    setButtons_[static_cast<size_t>(id)]->setEnabled(true);
  }
  notices.ReplayTo(boxes);
}

void PrintPage::SetNumber(int id) {
  if (!exchange_.Take()) return;
  ui::BoxNotices notices(this);
  SetNumberSetting(port_, id, NumberValue(id), notices);
}

PrintPage::BankRowControls PrintPage::BankControls(int row) {
  switch (row) {
    case ROW_STROBE: return {&values_.strobeChoice, strobe_, nullptr};
    case ROW_GAP_DETECT: return {&values_.gapDetectIndex, {}, gapDetectList_};
    default: return {&values_.speedIndex, {}, speedList_};
  }
}

void PrintPage::ShowBankChoice(const BankRowControls& controls) {
  if (controls.list)
    ui::ShowListChoice(controls.list, *controls.value);
  else
    ui::ShowRadioChoice(controls.radios, *controls.value);
}

void PrintPage::GetBankRow(int row) {
  const BankRowRule& rule = BankRule(row);
  const BankRowControls controls = BankControls(row);
  exchange_.Take();
  if (rule.clearWhileGetting) {
    *controls.value = -1;
    ShowBankChoice(controls);
  }
  RecordedNotices notices;
  const std::optional<int> choice = GetBankRowSetting(port_, rule.bankRow, notices);
  if (choice) {
    *controls.value = *choice;
    ShowBankChoice(controls);
    if (controls.list) controls.list->setEnabled(true);
    for (QAbstractButton* b : controls.radios) b->setEnabled(true);
    setButtons_[static_cast<size_t>(row)]->setEnabled(true);
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

void PrintPage::SetBankRow(int row) {
  const BankRowRule& rule = BankRule(row);
  const BankRowControls controls = BankControls(row);
  exchange_.Take();
  // The choice on screen, even when a field before it failed validation.
  exchange_.Take({controls.list ? static_cast<QWidget*>(controls.list) : controls.radios.front()});
  ui::BoxNotices notices(this);
  SetBankRowSetting(port_, rule.bankRow, *controls.value, notices);
}

void PrintPage::GetPosition(bool tearOff) {
  exchange_.Take();
  RecordedNotices notices;
  const std::optional<PositionReply> decoded = GetPositionSetting(port_, tearOff, notices);
  if (decoded) {
    QCheckBox* sign = tearOff ? tearOffSign_ : offsetSign_;
    QLineEdit* edit = tearOff ? tearOffEdit_ : offsetEdit_;
    (tearOff ? values_.tearOffNegative : values_.offsetNegative) = decoded->negative;
    (tearOff ? values_.tearOffPosition : values_.printOffset) = decoded->value;
    sign->setChecked(decoded->negative);
    edit->setText(QString::number(decoded->value));
    edit->setEnabled(true);
    sign->setEnabled(true);
    setButtons_[tearOff ? ROW_TEAR_OFF : ROW_OFFSET]->setEnabled(true);
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

void PrintPage::SetPosition(bool tearOff) {
  if (!exchange_.Take()) return;
  const std::string typed = TypedPositionDigits(ui::ToBytes((tearOff ? tearOffEdit_ : offsetEdit_)->text()));
  ui::BoxNotices notices(this);
  SetPositionSetting(port_, tearOff, tearOff ? values_.tearOffNegative : values_.offsetNegative, typed, notices);
}

void PrintPage::SetLabelLengthCheck() {
  exchange_.Take();
  exchange_.Take({labelLength_.front()});
  tagwright::SetLabelLengthCheck(port_, values_.labelLengthCheck);
}

void PrintPage::Initialize() {
  exchange_.Take();
  ui::BoxNotices notices(this);
  InitializeUserSettings(port_, notices);
}

}  // namespace tagwright
