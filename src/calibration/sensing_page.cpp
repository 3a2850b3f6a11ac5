/*
 * Leads the user through measuring, choosing a threshold and saving it. CheckSensingValue
 * measures, marks the peaks, enables the candidate levels and fills in a proposed threshold, which
 * a second window may replace when the analysis asks for it. LevelClicked puts a level's value in
 * its place, and SaveCalibration sends it with the gap count and clears the measurement. The slots
 * take the controls into values_ before changing it and show it again afterwards; without that
 * first step, showing would overwrite what the user typed.
 */
#include "calibration/sensing_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <optional>

#include "calibration/calibration_extra_window.h"
#include "calibration/core/calibration_commands.h"
#include "calibration/core/calibration_operations.h"
#include "calibration/sensing_chart.h"
#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {
const QColor MARKED_TEXT(0, 255, 255);
const QColor MARKED_BACK(0, 0, 128);
const QColor PLAIN_TEXT(128, 128, 128);
const QString DISTRIBUTION_TITLE = QStringLiteral("Sensing Value Distribution");

}  // namespace

SensingPage::SensingPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  // The three Make methods come first because they create the controls that are bound and
  // connected further down.
  QGroupBox* distribution = MakeDistributionGroup();
  QGroupBox* start = MakeStartGroup();
  QGroupBox* saveGroup = MakeSaveGroup();
  auto* cancelGroup = new QGroupBox(QStringLiteral("Cancel"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel Calibration"), cancelGroup);
  auto* cancelLayout = new QVBoxLayout(cancelGroup);
  cancelLayout->addWidget(cancel_);

  auto* steps = new QVBoxLayout;
  steps->addWidget(start);
  steps->addWidget(saveGroup);
  steps->addWidget(cancelGroup);
  steps->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(distribution, 1);
  layout->addLayout(steps);

  // The buttons are bound in array order, so the position of the checked one is the level index.
  exchange_.Radio(std::vector<QAbstractButton*>(levelButtons_.begin(), levelButtons_.end()), &values_.selectedLevel);
  exchange_.Radio({gap_, blackMark_}, &values_.sensingType);
  exchange_.Int(labelLength_, &values_.labelLength);
  exchange_.Int(middleGap_, &values_.middleGapValue);
  exchange_.ComboIndex(gapCount_, &values_.gapCountIndex);

  for (QRadioButton* b : levelButtons_) {
    b->setEnabled(false);
    connect(b, &QRadioButton::clicked, this, &SensingPage::LevelClicked);
  }
  EnableSave(false);
  connect(check_, &QPushButton::clicked, this, &SensingPage::CheckSensingValue);
  connect(save_, &QPushButton::clicked, this, &SensingPage::SaveCalibration);
  connect(cancel_, &QPushButton::clicked, this, &SensingPage::CancelCalibration);
  // The chart's threshold line follows a typed value as well.
  connect(middleGap_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // textEdited reports typing and not setText, so showing values_ does not lead back here. Only
    // the chart moves now; values_.middleGapValue follows at the next Take.
    int value = 0;
    if (measured_ && ui::ParseInteger(text, value)) chart_->ShowThreshold(value);
  });
  ShowAll();
}

QGroupBox* SensingPage::MakeDistributionGroup() {
  auto* group = new QGroupBox(DISTRIBUTION_TITLE, this);
  // The 32 levels scroll when the window is shorter than their column, so
  // that the window fits a laptop's screen.
  auto* levels = new QScrollArea(group);
  auto* column = new QWidget(levels);
  auto* rows = new QGridLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setVerticalSpacing(1);
  rows->setHorizontalSpacing(4);
  const QFontMetrics metrics(font());
  for (int level = 0; level < SENSING_LEVELS; ++level) {
    const QString caption = QString::fromLatin1(LevelCaption(level).c_str());
    auto* button = new QRadioButton(caption, column);
    QLineEdit* field = ui::NewValueField(column);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("000000")) + 12);
    field->setAutoFillBackground(true);
    // The field is read as "008" with its count as its text; the group
    // says what the counts are.
    ui::NameControl(field, caption);
    field->setAccessibleDescription(DISTRIBUTION_TITLE);
    rows->addWidget(button, level, 0);
    rows->addWidget(field, level, 1);
    levelButtons_[static_cast<size_t>(level)] = button;
    valueFields_[static_cast<size_t>(level)] = field;
  }
  levels->setWidget(column);
  levels->setWidgetResizable(true);
  levels->setFrameShape(QFrame::NoFrame);
  levels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With no horizontal scroll bar, the width has to hold the whole column plus the vertical bar,
  // or the count fields would be cut off.
  levels->setMinimumWidth(column->sizeHint().width() + levels->verticalScrollBar()->sizeHint().width());
  levels->setMinimumHeight(8 * (metrics.height() + 6));
  levels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  chart_ = new SensingChart(group);
  chart_->setMinimumWidth(320);
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(levels);
  layout->addWidget(chart_, 1);
  return group;
}

QGroupBox* SensingPage::MakeStartGroup() {
  auto* group = new QGroupBox(QStringLiteral("STEP 1 : Start"), this);
  gap_ = new QRadioButton(QStringLiteral("G"), group);
  blackMark_ = new QRadioButton(QStringLiteral("B"), group);
  gap_->setAccessibleDescription(QStringLiteral("Sensing Type"));
  blackMark_->setAccessibleDescription(QStringLiteral("Sensing Type"));
  labelLength_ = new QLineEdit(group);
  ui::MakeDigitsOnly(labelLength_);
  check_ = new QPushButton(QStringLiteral("Check Sensing Value"), group);

  // The two type buttons sit in one box that the label names; its focus
  // goes to the first button.
  auto* typeBox = new QWidget(group);
  auto* type = new QHBoxLayout(typeBox);
  type->setContentsMargins(0, 0, 0, 0);
  // Radio buttons exclude each other only among children of one parent, so both have to move to
  // the box together.
  gap_->setParent(typeBox);
  blackMark_->setParent(typeBox);
  type->addWidget(gap_);
  type->addWidget(blackMark_);
  type->addStretch(1);
  typeBox->setFocusProxy(gap_);
  auto* form = new QGridLayout(group);
  ui::AddCaptioned(form, 0, 0, QStringLiteral("Sensing Type :"), typeBox);
  ui::AddCaptioned(form, 1, 0, QStringLiteral("Label Length : (mm)"), labelLength_);
  form->addWidget(check_, 2, 0, 1, 2);
  return group;
}

QGroupBox* SensingPage::MakeSaveGroup() {
  auto* group = new QGroupBox(QStringLiteral("STEP 2 : Save"), this);
  middleGap_ = new QLineEdit(group);
  ui::MakeDigitsOnly(middleGap_);
  gapCount_ = new QComboBox(group);
  // Index and gap count differ by GAP_COUNT_BASE, so index 3 reads "7"; the same offset is added
  // again wherever the count is passed on.
  for (int i = 0; i < GAP_COUNT_ITEMS; ++i) gapCount_->addItem(QString::number(i + GAP_COUNT_BASE));
  save_ = new QPushButton(QStringLiteral("Save Calibration"), group);
  auto* form = new QGridLayout(group);
  ui::AddCaptioned(form, 0, 0, QStringLiteral("Middle Gap Value :"), middleGap_);
  ui::AddCaptioned(form, 1, 0, QStringLiteral("Gap Count :"), gapCount_);
  form->addWidget(save_, 2, 0, 1, 2);
  return group;
}

void SensingPage::EnableSave(bool enabled) { ui::EnableAll({middleGap_, gapCount_, save_}, enabled); }

void SensingPage::ShowDistribution() {
  for (int level = 0; level < SENSING_LEVELS; ++level) {
    QLineEdit* field = valueFields_[static_cast<size_t>(level)];
    field->setText(QString::fromLatin1(values_.valueTexts[static_cast<size_t>(level)].c_str()));
    // Starting from the page's own palette for each field removes the marking of an earlier
    // measurement: an unmarked field gets the normal background back.
    QPalette colours = palette();
    if (values_.peakMarks[static_cast<size_t>(level)]) {
      colours.setColor(QPalette::Text, MARKED_TEXT);
      colours.setColor(QPalette::Base, MARKED_BACK);
    } else {
      colours.setColor(QPalette::Text, PLAIN_TEXT);
    }
    field->setPalette(colours);
  }
  if (!measured_) {
    chart_->ShowIdle();
  } else {
    // The chart receives just the first and last candidate and shades the whole span between them,
    // so the list has to be in ascending order. With no candidates, 0 and -1 form an empty span.
    const std::vector<int>& c = analysis_.candidates;
    chart_->ShowDistribution(values_.counts, analysis_.lo, analysis_.hi, c.empty() ? 0 : c.front(),
                             c.empty() ? -1 : c.back(), values_.middleGapValue);
  }
}

void SensingPage::ShowAll() {
  exchange_.Show();
  ShowDistribution();
}

void SensingPage::ClearMeasurement() {
  values_.selectedLevel = -1;
  values_.peakMarks.fill(false);
  values_.valueTexts.fill("0000");
  for (QRadioButton* b : levelButtons_) b->setEnabled(false);
  measured_ = false;
  // measured_ must already be false here, as it selects the idle chart. The level buttons are not
  // refreshed by this call; both callers finish with ShowAll, which brings selectedLevel to them.
  ShowDistribution();
}

void SensingPage::CheckSensingValue() {
  exchange_.Take();  // a bad number is prompted; the measurement goes on with the values taken
  values_.counts.fill(0);
  values_.peakMarks.fill(false);
  for (QRadioButton* b : levelButtons_) b->setEnabled(false);
  values_.selectedLevel = -1;
  measured_ = false;
  // Marks and chart are cleared before the wait, while valueTexts still holds the earlier counts
  // until the new ones arrive.
  ShowAll();

  // Declared outside the block so that it outlives it. The block itself ends busy before the
  // results are shown and the extra window can open.
  SensingMeasurement measured;
  {
    // The printer feeds the label during the wait; the busy cursor gives
    // way to the failure box.
    std::optional<ui::WaitCursor> busy(std::in_place);
    ui::BusyBoxNotices notices(this, busy);
    measured = MeasureSensing(port_, values_.labelLength, values_.sensingType, notices);
  }
  values_.counts = measured.counts;
  for (int level = 0; level < SENSING_LEVELS; ++level)
    values_.valueTexts[static_cast<size_t>(level)] = CountText(values_.counts[static_cast<size_t>(level)]);

  analysis_ = measured.analysis;
  // The peaks are used directly as array indexes, so the analysis has to deliver levels from 0 to
  // SENSING_LEVELS - 1.
  values_.peakMarks[static_cast<size_t>(analysis_.lo)] = true;
  values_.peakMarks[static_cast<size_t>(analysis_.hi)] = true;
  // The buttons were all disabled above, so the candidates become the only levels that can be
  // clicked.
  for (int level : analysis_.candidates) levelButtons_[static_cast<size_t>(level)]->setEnabled(true);
  values_.selectedLevel = analysis_.defaultLevel;
  values_.middleGapValue = measured.proposedThreshold;
  measured_ = true;
  // Shown already here so that the new counts and chart are on screen while the extra window is
  // open.
  ShowAll();

  if (analysis_.NeedsExtra()) {
    CalibrationExtraInputs inputs;
    inputs.lo = analysis_.lo;
    inputs.hi = analysis_.hi;
    inputs.loCount = values_.counts[static_cast<size_t>(analysis_.lo)];
    inputs.hiCount = values_.counts[static_cast<size_t>(analysis_.hi)];
    inputs.sensingType = values_.sensingType;
    inputs.gapCount = values_.gapCountIndex + GAP_COUNT_BASE;
    CalibrationExtraWindow extra(port_, inputs, this);
    // Any other way of closing the window keeps the proposed threshold. The window is a local
    // object, so its value can still be read after it has closed.
    if (ui::Modal().Run(extra) == QDialog::Accepted) values_.middleGapValue = extra.ExtraValue();
  }
  EnableSave(true);
  // Brings a threshold taken from the extra window into the field and the chart.
  ShowAll();
}

void SensingPage::LevelClicked() {
  exchange_.Take();
  // Replaces a typed threshold with the level's own value: level 4 gives 4 x 8 + 8 = 40. Without a
  // checked level the threshold stays as it is.
  if (values_.selectedLevel >= 0) values_.middleGapValue = LevelValue(values_.selectedLevel);
  ShowAll();
}

void SensingPage::SaveCalibration() {
  exchange_.Take();
  // A checked level is required even if a threshold was typed, yet the number sent is
  // middleGapValue, so a value typed after choosing the level wins.
  if (values_.selectedLevel == -1) {
    ui::ShowPlain(this, QString::fromLatin1(SELECT_LEVEL_TEXT));
    return;
  }
  // Qualified because the bare name would find this member instead of the free function.
  tagwright::SaveCalibration(port_, values_.middleGapValue, values_.gapCountIndex + GAP_COUNT_BASE);
  ClearMeasurement();
  // Saving stays disabled until another measurement enables it, so one measurement is not sent
  // twice.
  EnableSave(false);
  ShowAll();
}

void SensingPage::CancelCalibration() {
  // Taken although the measurement is dropped: the label length, sensing type and gap count on
  // screen would otherwise be overwritten by the older values in ShowAll.
  exchange_.Take();
  ClearMeasurement();
  tagwright::CancelCalibration(port_);
  EnableSave(false);
  ShowAll();
}

}  // namespace tagwright
