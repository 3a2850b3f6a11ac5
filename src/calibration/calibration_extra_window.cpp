/*
 * Lets the user pick one of eight detail levels between a low and a high sensing level, adjust the
 * resulting middle gap value and the gap count, and save both through the port. The edits and
 * radio buttons are tied to values_ by exchange_: Take reads the controls into it and Show writes
 * it back. Each handler therefore takes first, and shows again after changing a value itself.
 */
#include "calibration/calibration_extra_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calibration/core/calibration_operations.h"
#include "calibration/core/sensing_analysis.h"
#include "port/settings_exchange.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {
// A peak's count, cyan on navy, named after its level; it reads as its number.
ui::ValueLabel* NewCountLabel(QWidget* parent, unsigned count, const QString& level) {
  auto* label =
      new ui::ValueLabel(QStringLiteral("Count at level %1").arg(ui::AccessibleNameFromCaption(level)), parent);
  label->SetValue(QString::fromLatin1(ExtraCountText(count).c_str()));
  // A child widget does not paint its palette's Window colour by itself; without this the navy
  // background would not appear.
  label->setAutoFillBackground(true);
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  label->setContentsMargins(3, 0, 3, 0);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, QColor(0, 255, 255));
  colours.setColor(QPalette::Window, QColor(0, 0, 128));
  label->setPalette(colours);
  return label;
}
}  // namespace

CalibrationExtraWindow::CalibrationExtraWindow(PrinterPort& port, const CalibrationExtraInputs& inputs, QWidget* parent)
    : QDialog(parent), port_(port), inputs_(inputs), exchange_(this) {
  setWindowTitle(QStringLiteral("Calibration Extra"));
  values_.gapCount = inputs.gapCount;

  auto* detail = new QGroupBox(QStringLiteral("Detail Level"), this);
  const QString lowText = QString::fromLatin1(ExtraLevelText(inputs.lo).c_str());
  const QString highText = QString::fromLatin1(ExtraLevelText(inputs.hi).c_str());
  lowLevel_ = new QLabel(lowText, detail);
  lowCount_ = NewCountLabel(detail, inputs.loCount, lowText);
  highLevel_ = new QLabel(highText, detail);
  highCount_ = NewCountLabel(detail, inputs.hiCount, highText);
  // Recompute calls ExtraThresholds with the same three inputs, so the caption of a button and the
  // value it selects come from the same choices.
  const ExtraChoices choices = ExtraThresholds(inputs.lo, inputs.hi, inputs.sensingType);
  const std::array<std::string, 8> captions = ExtraCaptions(choices);
  auto* detailLayout = new QGridLayout(detail);
  detailLayout->addWidget(lowLevel_, 0, 0);
  detailLayout->addWidget(lowCount_, 0, 1, Qt::AlignLeft);
  detailLayout->setColumnStretch(1, 1);
  for (size_t j = 0; j < details_.size(); ++j) {
    auto* button = new QRadioButton(QString::fromLatin1(captions[j].c_str()), detail);
    // With no values offered the captions are empty; the button still
    // needs a name.
    ui::NameControl(button, captions[j].empty() ? QStringLiteral("Detail Level %1").arg(j + 1)
                                                : QString::fromLatin1(captions[j].c_str()));
    connect(button, &QRadioButton::clicked, this, &CalibrationExtraWindow::DetailClicked);
    // Row 0 holds the low level, so button j goes to row j + 1: the eighth, j = 7, lands in row 8,
    // just above the high level in row 9.
    detailLayout->addWidget(button, static_cast<int>(j) + 1, 0, 1, 2);
    details_[j] = button;
  }
  detailLayout->addWidget(highLevel_, 9, 0);
  detailLayout->addWidget(highCount_, 9, 1, Qt::AlignLeft);

  auto* saveGroup = new QGroupBox(QStringLiteral("STEP 2 : Save"), this);
  middleGap_ = new QLineEdit(saveGroup);
  ui::MakeDigitsOnly(middleGap_);
  gapCount_ = new QLineEdit(saveGroup);
  ui::MakeDigitsOnly(gapCount_);
  save_ = new QPushButton(QStringLiteral("Save Calibration"), saveGroup);
  // A push button in a dialog is auto-default and would become the default on getting the focus;
  // with this off, OK stays the default.
  save_->setAutoDefault(false);
  auto* form = new QGridLayout(saveGroup);
  ui::AddCaptioned(form, 0, 0, QStringLiteral("Middle Gap Value :"), middleGap_);
  ui::AddCaptioned(form, 1, 0, QStringLiteral("Gap Count :"), gapCount_);
  form->addWidget(save_, 2, 0, 1, 2);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(detail);
  layout->addWidget(saveGroup);
  layout->addLayout(buttons);

  // The order of the buttons gives detailChoice its meaning: the index of the checked button is
  // also the index into the threshold values in Recompute.
  exchange_.Radio(std::vector<QAbstractButton*>(details_.begin(), details_.end()), &values_.detailChoice);
  exchange_.Int(middleGap_, &values_.extraValue);
  exchange_.Int(gapCount_, &values_.gapCount);
  connect(save_, &QPushButton::clicked, this, &CalibrationExtraWindow::SaveCalibration);
  connect(ok_, &QPushButton::clicked, this, &CalibrationExtraWindow::Ok);

  // Computed before the first Show, so that the middle gap edit opens with the value of the
  // initial detail level, if one is chosen.
  Recompute();
  exchange_.Show();
}

void CalibrationExtraWindow::Recompute() {
  const ExtraChoices choices = ExtraThresholds(inputs_.lo, inputs_.hi, inputs_.sensingType);
  // With no thresholds offered, or a choice outside 0 to 7, extraValue keeps what it had;
  // otherwise choice 2, for example, copies values[2], replacing a value typed by hand.
  if (choices.offered && values_.detailChoice >= 0 && values_.detailChoice < 8)
    values_.extraValue = choices.values[static_cast<size_t>(values_.detailChoice)];
}

void CalibrationExtraWindow::DetailClicked() {
  // Taken before Recompute, which needs the newly checked button in detailChoice; this also picks
  // up a gap count being typed, which the Show below would otherwise overwrite with the old one.
  exchange_.Take();
  Recompute();
  // Save and OK take the edit first: it must show the new value now, or
  // the click would be lost.
  exchange_.Show();
}

void CalibrationExtraWindow::SaveCalibration() {
  // The edits are read again here, so a middle gap typed over the computed one is what gets saved.
  exchange_.Take();
  if (values_.saved) {
    ui::ShowPlain(this, QString::fromLatin1(SELECT_LEVEL_TEXT));
    return;
  }
  // The qualified name is required: inside the class, SaveCalibration alone finds this method,
  // which takes no arguments, and hides the free function.
  tagwright::SaveCalibration(port_, values_.extraValue, values_.gapCount);
  values_.saved = true;
  update();
}

// Sends nothing to the port: the last edits go into values_ and the dialog closes as accepted,
// whether or not a save was made.
void CalibrationExtraWindow::Ok() {
  exchange_.Take();
  accept();
}

}  // namespace tagwright
