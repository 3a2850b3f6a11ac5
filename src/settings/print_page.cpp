#include "settings/print_page.h"

#include <cstring>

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
#include "port/memory_bank.h"
#include "port/settings_exchange.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {
QString Text(const char* latin) { return QString::fromLatin1(latin); }

QLineEdit* MakeNumberEdit(QWidget* parent) {
  auto* edit = new QLineEdit(QStringLiteral("0"), parent);
  ui::MakeDigitsOnly(edit);
  edit->setEnabled(false);
  edit->setMaximumWidth(120);
  return edit;
}


// The rows whose setting is one memory-bank byte: its bank, the words of
// its messages, its coding, and whether the choice shows none while a Get
// runs.
struct BankRowRule {
  int row;
  int bank;
  const char* what;  // "Getting <what> is successful", "Setting <what> is failed", ...
  int (*decode)(uint8_t bank);
  uint8_t (*encode)(int choice);
  bool clearWhileGetting;
};

constexpr BankRowRule BANK_ROW_RULES[] = {
    {PrintPage::ROW_STROBE, BANK_STROBE_GAP, "strobe", DecodeStrobe, EncodeStrobe, true},
    {PrintPage::ROW_GAP_DETECT, BANK_STROBE_GAP, "gap detect position", DecodeGapDetect, EncodeGapDetect, true},
    {PrintPage::ROW_SPEED, BANK_ICS_SPEED, "speed", DecodeSpeed, EncodeSpeed, false},
};

const BankRowRule& BankRule(int row) {
  for (const BankRowRule& rule : BANK_ROW_RULES)
    if (rule.row == row) return rule;
  return BANK_ROW_RULES[0];
}

QString Outcome(const char* verb, const BankRowRule& rule, const char* result) {
  return QStringLiteral("%1 %2 is %3").arg(QLatin1String(verb), QLatin1String(rule.what), QLatin1String(result));
}

}  // namespace

PrintPage::PrintPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Printer && Page Setting"), this);
  auto* grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);

  auto addButtons = [&](int row, const QString& label) {
    setButtons_[static_cast<size_t>(row)] = MakeRowButton(QStringLiteral("Set"), label, group);
    getButtons_[static_cast<size_t>(row)] = MakeRowButton(QStringLiteral("Get"), label, group);
    setButtons_[static_cast<size_t>(row)]->setEnabled(false);
    grid->addWidget(setButtons_[static_cast<size_t>(row)], row, 2);
    grid->addWidget(getButtons_[static_cast<size_t>(row)], row, 3);
  };

  for (int id = 0; id < NUMBER_ROW_COUNT; ++id) {
    const QString label = Text(GetNumberRow(id).label);
    QLineEdit* edit = MakeNumberEdit(group);
    numberEdits_[static_cast<size_t>(id)] = edit;
    grid->addWidget(ui::MakeLabel(label, edit, group), id, 0);
    grid->addWidget(edit, id, 1);
    addButtons(id, label);
  }

  {
    const QString label = QStringLiteral("Print Strobe:");
    QWidget* radios = RadioRow(group, {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, strobe_);
    ui::NameControl(radios, label);
    for (QAbstractButton* b : strobe_) {
      b->setEnabled(false);
      b->setAccessibleDescription(ui::AccessibleNameFromCaption(label));
    }
    grid->addWidget(ui::MakeLabel(label, nullptr, group), ROW_STROBE, 0);
    grid->addWidget(radios, ROW_STROBE, 1);
    addButtons(ROW_STROBE, label);
  }
  {
    const QString label = QStringLiteral("Print Speed:");
    speedList_ = new QComboBox(group);
    speedList_->addItems({QStringLiteral("Default"), QStringLiteral("3ips"), QStringLiteral("4ips"),
                          QStringLiteral("5ips"), QStringLiteral("6ips"), QStringLiteral("7ips"),
                          QStringLiteral("8ips")});
    speedList_->setCurrentIndex(-1);
    speedList_->setEnabled(false);
    grid->addWidget(ui::MakeLabel(label, speedList_, group), ROW_SPEED, 0);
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
    edit = MakeNumberEdit(box);
    line->addWidget(sign);
    line->addWidget(edit);
    line->addStretch(1);
    grid->addWidget(ui::MakeLabel(label, edit, group), row, 0);
    grid->addWidget(box, row, 1);
    addButtons(row, label);
  };
  addPositionRow(ROW_OFFSET, QStringLiteral("Print Offset:"), offsetSign_, offsetEdit_);
  addPositionRow(ROW_TEAR_OFF, QStringLiteral("Tear-off/Cutting:"), tearOffSign_, tearOffEdit_);
  {
    const QString label = QStringLiteral("Gap Detect Position: ");
    gapDetectList_ = new QComboBox(group);
    gapDetectList_->addItems({QStringLiteral("Lower Position of Gap"), QStringLiteral("Upper Position of Gap")});
    gapDetectList_->setMinimumContentsLength(static_cast<int>(std::strlen("Upper Position of Gap")));
    gapDetectList_->setCurrentIndex(0);
    gapDetectList_->setEnabled(false);
    grid->addWidget(ui::MakeLabel(label, gapDetectList_, group), ROW_GAP_DETECT, 0);
    grid->addWidget(gapDetectList_, ROW_GAP_DETECT, 1);
    addButtons(ROW_GAP_DETECT, label);
  }

  // Below the group: the reset of all user settings and the label-length check.
  auto* bottom = new QGridLayout;
  const QString initLabel = QStringLiteral("Initialize all user setting data :");
  initializeButton_ = MakeRowButton(QStringLiteral("Initialize"), initLabel, this);
  bottom->addWidget(ui::MakeLabel(initLabel, nullptr, this), 0, 0);
  bottom->addWidget(initializeButton_, 0, 2);
  const QString checkLabel = QStringLiteral("Check Label Length :");
  QWidget* checkRadios =
      RadioRow(this, {QStringLiteral("Disable"), QStringLiteral("Enable")}, labelLength_);
  ui::NameControl(checkRadios, checkLabel);
  for (QAbstractButton* b : labelLength_) b->setAccessibleDescription(ui::AccessibleNameFromCaption(checkLabel));
  labelLength_[0]->setChecked(true);
  labelLengthSet_ = MakeRowButton(QStringLiteral("Set"), checkLabel, this);
  bottom->addWidget(ui::MakeLabel(checkLabel, nullptr, this), 1, 0);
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
  const NumberRow& row = GetNumberRow(id);
  exchange_.Take();
  const QueryReply reply = Query(port_, row.getCommand, NUMBER_ROW_PAUSE_MS, NUMBER_ROW_CAPACITY);
  if (!reply.Ok()) {
    ui::ShowExchangeFailure(this, Text(row.getFailure));
    return;
  }
  std::string text = SettingsExchange::ReplyText(reply);
  if (text.empty()) text.push_back('0');
  QLineEdit* edit = numberEdits_[static_cast<size_t>(id)];
  edit->setText(ui::FromBytes(text));
  exchange_.Take();
  edit->setEnabled(true);
  setButtons_[static_cast<size_t>(id)]->setEnabled(true);
  ui::ShowInformation(this, Text(row.getSuccess));
}

void PrintPage::SetNumber(int id) {
  if (!exchange_.Take()) return;
  const NumberRow& row = GetNumberRow(id);
  const int ok = port_.Send(NumberRowSetCommand(id, NumberValue(id)));
  ui::ReportOutcome(this, ok != 0, Text(row.setSuccess), Text(row.setFailure));
}


PrintPage::BankRowControls PrintPage::BankControls(int row) {
  switch (row) {
    case ROW_STROBE:
      return {&values_.strobeChoice, strobe_, nullptr};
    case ROW_GAP_DETECT:
      return {&values_.gapDetectIndex, {}, gapDetectList_};
    default:
      return {&values_.speedIndex, {}, speedList_};
  }
}

void PrintPage::ShowBankChoice(const BankRowControls& controls) {
  if (controls.list)
    ShowListChoice(controls.list, *controls.value);
  else
    ShowRadioChoice(controls.radios, *controls.value);
}

void PrintPage::GetBankRow(int row) {
  const BankRowRule& rule = BankRule(row);
  const BankRowControls controls = BankControls(row);
  exchange_.Take();
  if (rule.clearWhileGetting) {
    *controls.value = -1;
    ShowBankChoice(controls);
  }
  const BankByte bank = MemoryBankRead(port_, rule.bank, PRINT_PAGE_BANK_PAUSE_MS);
  if (!bank.Ok()) {
    ui::ShowExchangeFailure(this, Outcome("Getting", rule, "failed"));
    return;
  }
  *controls.value = rule.decode(bank.value);
  ShowBankChoice(controls);
  if (controls.list) controls.list->setEnabled(true);
  for (QAbstractButton* b : controls.radios) b->setEnabled(true);
  setButtons_[static_cast<size_t>(row)]->setEnabled(true);
  ui::ShowInformation(this, Outcome("Getting", rule, "successful"));
}

void PrintPage::SetBankRow(int row) {
  const BankRowRule& rule = BankRule(row);
  const BankRowControls controls = BankControls(row);
  exchange_.Take();
  // The choice on screen, even when a field before it failed validation.
  exchange_.Take({controls.list ? static_cast<QWidget*>(controls.list) : controls.radios.front()});
  const int ok = MemoryBankWrite(port_, rule.bank, rule.encode(*controls.value), true);
  ui::ReportOutcome(this, ok != 0, Outcome("Setting", rule, "successful"), Outcome("Setting", rule, "failed"));
}

void PrintPage::GetPosition(bool tearOff) {
  exchange_.Take();
  const QueryReply reply =
      Query(port_, tearOff ? TEAR_OFF_QUERY : OFFSET_QUERY, NUMBER_ROW_PAUSE_MS, POSITION_CAPACITY);
  const QString success = tearOff ? QStringLiteral("Getting tear-off/cutting position is successful")
                                  : QStringLiteral("Getting offset is successful");
  const QString failure = tearOff ? QStringLiteral("Getting tear-off/cutting position is failed")
                                  : QStringLiteral("Getting offset is failed");
  // A reply without a sign and three digits is not shown as a number.
  const PositionReply decoded = reply.Ok() ? DecodePositionReply(reply.Bytes()) : PositionReply{};
  if (!decoded.valid) {
    ui::ShowExchangeFailure(this, failure);
    return;
  }
  QCheckBox* sign = tearOff ? tearOffSign_ : offsetSign_;
  QLineEdit* edit = tearOff ? tearOffEdit_ : offsetEdit_;
  (tearOff ? values_.tearOffNegative : values_.offsetNegative) = decoded.negative;
  (tearOff ? values_.tearOffPosition : values_.printOffset) = decoded.value;
  sign->setChecked(decoded.negative);
  edit->setText(QString::number(decoded.value));
  edit->setEnabled(true);
  sign->setEnabled(true);
  setButtons_[tearOff ? ROW_TEAR_OFF : ROW_OFFSET]->setEnabled(true);
  ui::ShowInformation(this, success);
}

void PrintPage::SetPosition(bool tearOff) {
  if (!exchange_.Take()) return;
  const std::string typed = TypedPositionDigits(ui::ToBytes((tearOff ? tearOffEdit_ : offsetEdit_)->text()));
  const std::string command = tearOff ? TearOffSetCommand(values_.tearOffNegative, typed)
                                      : OffsetSetCommand(values_.offsetNegative, typed);
  const int ok = port_.Send(command);
  if (tearOff)
    ui::ReportOutcome(this, ok != 0, QStringLiteral("Setting Tear-Off/Cutting position is successful"),
                      QStringLiteral("Setting Tear-Off/Cutting position is failed"));
  else
    ui::ReportOutcome(this, ok != 0, QStringLiteral("Setting offset is successful"),
                      QStringLiteral("Setting offset is failed"));
}

void PrintPage::SetLabelLengthCheck() {
  exchange_.Take();
  exchange_.Take({labelLength_.front()});
  port_.Send(LabelLengthCheckCommand(values_.labelLengthCheck));
}

void PrintPage::Initialize() {
  exchange_.Take();
  const int ok = port_.Send(InitializeUserSettingsCommand());
  ui::ReportOutcome(this, ok != 0, QStringLiteral("Initialize all user setting data is successful"),
                    QStringLiteral("Initialize all user setting data is failed"));
}

}  // namespace tagwright
