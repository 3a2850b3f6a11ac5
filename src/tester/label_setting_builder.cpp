/*
 * Edits the label settings in a form and supplies the command lines built from them. The exchange
 * carries values between the widgets and values_, and the command lines are built from values_
 * alone. The unit buttons act at once: a click takes the typed numbers, converts them and shows
 * them again. Two units are held for this, the one the buttons select and the one the numbers are
 * currently in, and they must agree again after every click.
 */
#include "tester/label_setting_builder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tester/core/units.h"
#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

LabelSettingBuilder::LabelSettingBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Label Setting"));

  auto* unitBox = new QGroupBox(QStringLiteral("Unit Setting"), this);
  units_ = ui::NewRadioColumn(unitBox, {"inch", "mm", "dots"});
  auto* mediaBox = new QGroupBox(QStringLiteral("Media Type"), this);
  std::vector<QAbstractButton*> media = ui::NewRadioColumn(mediaBox, {"Gap", "Continuous", "BlackMark"});

  auto* sizeBox = new QGroupBox(QStringLiteral("Width && Length"), this);
  auto* widthOn = new QCheckBox(QStringLiteral("Width  :"), sizeBox);
  auto* width = new QLineEdit(sizeBox);
  auto* lengthOn = new QCheckBox(QStringLiteral("Length :"), sizeBox);
  auto* length = new QLineEdit(sizeBox);
  // The check boxes serve as captions here, so the edits get their names from the check box texts
  // and not from a label.
  ui::NameControl(width, widthOn->text());
  ui::NameControl(length, lengthOn->text());
  auto* sizeGrid = new QGridLayout(sizeBox);
  sizeGrid->addWidget(widthOn, 0, 0);
  sizeGrid->addWidget(width, 0, 1);
  sizeGrid->addWidget(lengthOn, 1, 0);
  sizeGrid->addWidget(length, 1, 1);

  auto* marginBox = new QGroupBox(QStringLiteral("Margin"), this);
  auto* xMargin = new QLineEdit(marginBox);
  auto* yMargin = new QLineEdit(marginBox);
  auto* marginOn = new QCheckBox(QStringLiteral("Apply"), marginBox);
  auto* marginGrid = new QGridLayout(marginBox);
  marginGrid->addWidget(ui::NewLabel(marginBox, QStringLiteral("X Margin :"), xMargin), 0, 0);
  marginGrid->addWidget(xMargin, 0, 1);
  marginGrid->addWidget(ui::NewLabel(marginBox, QStringLiteral("Y Margin :"), yMargin), 1, 0);
  marginGrid->addWidget(yMargin, 1, 1);
  marginGrid->addWidget(marginOn, 2, 1);

  // The order matters: the layouts below pick these labels by index, 0 and 1 for the size box, 2
  // and 3 for the margin box. Adding them to a box's grid also moves them from this window into
  // that box.
  for (const char* field : {"Width", "Length", "X Margin", "Y Margin"})
    unitLabels_.push_back(new ui::ValueLabel(QString::fromLatin1(field) + QStringLiteral(" unit"), this));
  sizeGrid->addWidget(unitLabels_[0], 0, 2);
  sizeGrid->addWidget(unitLabels_[1], 1, 2);
  marginGrid->addWidget(unitLabels_[2], 0, 2);
  marginGrid->addWidget(unitLabels_[3], 1, 2);

  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* grid = new QGridLayout;
  grid->addWidget(unitBox, 0, 0);
  grid->addWidget(sizeBox, 0, 1);
  grid->addWidget(mediaBox, 1, 0);
  grid->addWidget(marginBox, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(ui::ButtonRow({insert, close}));

  // Follows the grid row by row: units, size, media, margin. The media buttons were created before
  // the size fields, so creation order would give a different path.
  std::vector<QWidget*> order(units_.begin(), units_.end());
  order.insert(order.end(), {widthOn, width, lengthOn, length});
  order.insert(order.end(), media.begin(), media.end());
  order.insert(order.end(), {xMargin, yMargin, marginOn, insert, close});
  ui::ChainTabOrder(order);

  // Writes only the selected unit; currentUnit is left out of the exchange because it changes with
  // the numbers, not with the buttons.
  exchange_.Radio(units_, &values_.unit);
  exchange_.Radio(media, &values_.mediaType);
  exchange_.Check(widthOn, &values_.widthOn);
  exchange_.Float(width, &values_.width);
  exchange_.Check(lengthOn, &values_.lengthOn);
  exchange_.Float(length, &values_.length);
  exchange_.Float(xMargin, &values_.xMargin);
  exchange_.Float(yMargin, &values_.yMargin);
  exchange_.Check(marginOn, &values_.marginOn);

  // The clicked signal comes from user action and not from setChecked, so restoring a button
  // inside ChangeUnit does not call it again.
  for (QAbstractButton* r : units_) connect(r, &QAbstractButton::clicked, this, &LabelSettingBuilder::ChangeUnit);
  ShowValues();
}

std::vector<std::string> LabelSettingBuilder::CommandLines() const { return BuildLabelSettingLines(values_); }

void LabelSettingBuilder::PrepareShowing() { ShowValues(); }

void LabelSettingBuilder::ShowValues() {
  exchange_.Show();
  // Uses currentUnit, not unit, because the labels must name the unit the shown numbers are in.
  const QString name = QString::fromStdString(UnitName(values_.currentUnit));
  for (ui::ValueLabel* l : unitLabels_) l->SetValue(name);
}

void LabelSettingBuilder::ChangeUnit() {
  LengthUnit chosen = LengthUnit::Inch;
  // Button positions follow the order inch, mm, dots that UnitFromIndex expects, so a checked
  // button 1 gives Mm.
  for (size_t i = 0; i < units_.size(); ++i)
    if (units_[i]->isChecked()) chosen = UnitFromIndex(static_cast<int>(i));
  if (!exchange_.Take()) {
    // A refused number: converting and showing the numbers would put the
    // old values over what was typed in the fields after it. The unit
    // stays as it was and every field keeps its text.
    values_.unit = values_.currentUnit;
    // Passing the value through UnitFromIndex keeps the index within 0 to 2, the three buttons
    // that exist.
    units_[static_cast<size_t>(UnitFromIndex(static_cast<int>(values_.currentUnit)))]->setChecked(true);
    return;
  }
  // From inch to mm, a width of 4 becomes 101.6 and a margin of 0.2 becomes 5.08. The fields and
  // unit labels still hold the old text until ShowValues runs.
  ChangeLabelUnit(values_, chosen);
  ShowValues();
}

}  // namespace tagwright
