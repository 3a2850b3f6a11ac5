/*
 * Binds the media type and the label length to values_ through exchange_, while the two detection
 * lists stay unbound and are read and set directly. The constructor creates the controls,
 * registers the bindings and only then shows the starting values. A preset button takes the bound
 * fields in, looks up a margin and a count for the current media type and selects both in the
 * lists. Executing hands the list texts and the typed length to the printer port; cancelling needs
 * no field.
 */
#include "calibration/manual_calibration_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "calibration/core/calibration_operations.h"
#include "port/settings_exchange.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

namespace {
// A list of items, the one reading initial chosen.
template <size_t N>
QComboBox* NewChoiceList(QWidget* parent, const char* const (&items)[N], const char* initial) {
  // Copying into std::string makes the search below compare text; comparing the char pointers
  // would compare addresses.
  const std::vector<std::string> entries(std::begin(items), std::end(items));
  // An initial text that matches no item yields N, one past the last index, so it has to be
  // spelled exactly like an entry.
  const auto chosen = std::find(entries.begin(), entries.end(), std::string(initial)) - entries.begin();
  return ui::NewCombo(parent, ui::ComboItems(entries), static_cast<int>(chosen));
}
}  // namespace

ManualCalibrationPage::ManualCalibrationPage(PrinterPort& port, QWidget* parent)
    : QWidget(parent), port_(port), exchange_(this) {
  mediaType_ = NewChoiceList(this, MANUAL_MEDIA_ITEMS, MANUAL_MEDIA_ITEMS[0]);
  labelLength_ = new QLineEdit(this);
  detectCount_ = NewChoiceList(this, DETECT_COUNT_ITEMS, MANUAL_DETECT_COUNT_INITIAL);
  detectMargin_ = NewChoiceList(this, DETECT_MARGIN_ITEMS, MANUAL_DETECT_MARGIN_INITIAL);
  auto* form = new QFormLayout;
  form->addRow(ui::NewLabel(this, QStringLiteral("Media Type :"), mediaType_), mediaType_);
  form->addRow(ui::NewLabel(this, QStringLiteral("Label Length :"), labelLength_), labelLength_);
  form->addRow(ui::NewLabel(this, QStringLiteral("No. of detect"), detectCount_), detectCount_);
  form->addRow(ui::NewLabel(this, QStringLiteral("Detect margin :"), detectMargin_), detectMargin_);

  auto* presets = new QGroupBox(this);
  presets->setAccessibleName(QStringLiteral("Settings"));
  auto* grid = new QGridLayout(presets);
  for (int n = 1; n <= MANUAL_SETTINGS; ++n) {
    auto* button = new QPushButton(QStringLiteral("Setting %1").arg(n), presets);
    connect(button, &QPushButton::clicked, this, [this, n] { ApplySetting(n); });
    // Four buttons to a row: setting 5 gives 4 / 4 = 1 and 4 % 4 = 0, the start of the second row.
    grid->addWidget(button, (n - 1) / 4, (n - 1) % 4);
    settings_[static_cast<size_t>(n - 1)] = button;
  }

  cancel_ = new QPushButton(QStringLiteral("Cancel Calibration"), this);
  execute_ = new QPushButton(QStringLiteral("Execute Manual Calibration"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cancel_);
  bottom->addStretch(1);
  bottom->addWidget(execute_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(presets);
  layout->addLayout(bottom);
  layout->addStretch(1);

  exchange_.ComboIndex(mediaType_, &values_.mediaType);
  exchange_.Text(labelLength_, &values_.labelLengthText);
  connect(cancel_, &QPushButton::clicked, this, &ManualCalibrationPage::CancelCalibration);
  connect(execute_, &QPushButton::clicked, this, &ManualCalibrationPage::ExecuteManualCalibration);
  exchange_.Show();
}

void ManualCalibrationPage::ApplySetting(int setting) {
  // Taken first, so that the preset is looked up for the media type now selected and not for an
  // earlier one.
  exchange_.Take();
  const ManualPreset preset = ManualCalibrationPreset(setting, values_.mediaType);
  // findText gives -1 for a text the list lacks, which would leave nothing selected, so the preset
  // texts must match the list items.
  detectMargin_->setCurrentIndex(detectMargin_->findText(QString::fromLatin1(preset.detectMargin)));
  detectCount_->setCurrentIndex(detectCount_->findText(QString::fromLatin1(preset.detectCount)));
  // The fields are unchanged, so the controls already show them; writing
  // the label length back as 8-bit text would turn what the user typed
  // beyond that set into "?".
}

void ManualCalibrationPage::ExecuteManualCalibration() {
  exchange_.Take({labelLength_});
  // The qualifier is needed: inside the class the bare name finds this member, which takes no
  // arguments and hides the free function.
  tagwright::ExecuteManualCalibration(port_, ui::ToBytes(detectCount_->currentText()),
                                      ui::ToBytes(detectMargin_->currentText()), values_.labelLengthText);
}

void ManualCalibrationPage::CancelCalibration() { CancelManualCalibration(port_); }

}  // namespace tagwright
