#include "tester/barcode_1d_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tester/convert_unit_window.h"
#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

Barcode1DBuilder::Barcode1DBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("1D Barcode Command"));

  // Created in layout order, so that the tab order follows the layout.
  auto* fieldsBox = new QGroupBox(this);
  auto* xSpin = ui::NewSpin(fieldsBox, 0, 1000, ui::SpinText::Decimal);
  auto* ySpin = ui::NewSpin(fieldsBox, 0, 1000, ui::SpinText::Decimal);
  x_ = ui::SpinLine(xSpin);
  y_ = ui::SpinLine(ySpin);
  barcode_ = ui::NewCombo(fieldsBox, ui::ComboItems(SYMBOLOGY_1D_NAMES));
  narrow_ = ui::NewSpin(fieldsBox, 1, 100);
  wide_ = ui::NewSpin(fieldsBox, 1, 100);
  height_ = ui::NewSpin(fieldsBox, 0, 1000);
  rotation_ = ui::NewCombo(fieldsBox, ui::ComboItems(BARCODE_ROTATION_NAMES));
  hri_ = ui::NewCombo(fieldsBox, ui::ComboItems(BARCODE_HRI_NAMES));
  quietZone_ = new QCheckBox(QStringLiteral("Q-Zone"), fieldsBox);
  quietZoneWidth_ = ui::NewSpin(fieldsBox, 0, 20);
  ui::NameControl(quietZoneWidth_, QStringLiteral("Quiet Zone"));
  data_ = new QLineEdit(fieldsBox);
  ui::NameControl(data_, QStringLiteral("Data"));
  ui::NameControl(xSpin, QStringLiteral("X pos"));
  ui::NameControl(ySpin, QStringLiteral("Y pos"));

  auto* grid = ui::CommandFieldGrid(fieldsBox,
                                    {{QStringLiteral("B1"), QStringLiteral("X pos"), xSpin},
                                     {QStringLiteral(","), QStringLiteral("Y pos"), ySpin},
                                     {QStringLiteral(","), QStringLiteral("Barcode"), barcode_},
                                     {QStringLiteral(","), QStringLiteral("N-Bar W"), narrow_},
                                     {QStringLiteral(","), QStringLiteral("W-Bar W"), wide_},
                                     {QStringLiteral(","), QStringLiteral("Height"), height_},
                                     {QStringLiteral(","), QStringLiteral("Rotation"), rotation_},
                                     {QStringLiteral(","), QStringLiteral("HRI"), hri_},
                                     {QStringLiteral(","), QString(), quietZoneWidth_, nullptr, quietZone_}},
                                    5);
  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(new QLabel(QStringLiteral(","), fieldsBox));
  dataRow->addWidget(new QLabel(QStringLiteral("'"), fieldsBox));
  dataRow->addWidget(data_, 1);
  dataRow->addWidget(new QLabel(QStringLiteral("'"), fieldsBox));
  auto* fieldsLayout = new QVBoxLayout(fieldsBox);
  fieldsLayout->addLayout(grid);
  fieldsLayout->addLayout(dataRow);

  QHBoxLayout* buttons = ui::ButtonRow(
      {NewConvertButton(this), NewTestPrintButton(exchange_, [this] { return BuildBarcode1DCommand(values_); }),
       NewInsertButton(exchange_), NewCloseButton()});

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fieldsBox);
  layout->addLayout(buttons);

  exchange_.Float(x_, &values_.x);
  exchange_.Float(y_, &values_.y);
  exchange_.ComboIndex(barcode_, &values_.barcode);
  exchange_.Int(narrow_, &values_.narrow);
  exchange_.Int(wide_, &values_.wide);
  exchange_.Int(height_, &values_.height);
  exchange_.ComboIndex(rotation_, &values_.rotation);
  exchange_.ComboIndex(hri_, &values_.hri);
  exchange_.Check(quietZone_, &values_.quietZone);
  exchange_.Int(quietZoneWidth_, &values_.quietZoneWidth);
  exchange_.TextIn(data_, &values_.data, &codePage_);

  connect(quietZone_, &QCheckBox::clicked, this, [this] { OnQuietZoneToggled(); });

  exchange_.Show();
  UpdateEnabled();
}

// Uses values_ as last taken and does not read the controls.
std::vector<std::string> Barcode1DBuilder::CommandLines() const { return {BuildBarcode1DCommand(values_)}; }

// The constructor has already filled the form for the first showing. On later ones, text that was
// never taken is replaced by the contents of values_.
void Barcode1DBuilder::PrepareShowing() {
  if (!Reopened()) return;
  exchange_.Show();
  UpdateEnabled();
}

// Looks at values_ and not at the box, so values_.quietZone must be current before the call.
void Barcode1DBuilder::UpdateEnabled() { quietZoneWidth_->setEnabled(values_.quietZone); }

void Barcode1DBuilder::OnQuietZoneToggled() {
  // Taking the whole form first keeps the other edits. If X pos is refused while the box is being
  // ticked, quietZone still becomes true below and the width field opens.
  exchange_.Take();
  // The box's own state decides, even when an earlier field was refused.
  values_.quietZone = quietZone_->isChecked();
  UpdateEnabled();
}

}  // namespace tagwright
