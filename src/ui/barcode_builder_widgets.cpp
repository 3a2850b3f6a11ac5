/*
 * Makes the fields of the barcode builders and lays them out in grids with captions and
 * separators. Sizes are measured in the widget's own font.
 */
#include "ui/barcode_builder_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/builder_widgets.h"
#include "ui/command_builder.h"
#include "ui/services.h"

namespace tagwright {

// Found by type among the children, so the pointer belongs to the spin field and must not be
// deleted by the caller.
QLineEdit* PositionSpinEdit::Line() const { return findChild<QLineEdit*>(); }

namespace {

// Room for a few digits beside the arrows.
void SizeSpin(ui::SpinEdit* spin, const char* widest) {
  spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 36);
}

}  // namespace

ui::SpinEdit* NewBarcodeSpin(QWidget* parent, int min, int max) {
  auto* spin = new ui::SpinEdit(parent);
  spin->SetRange(min, max);
  SizeSpin(spin, "00000");
  return spin;
}

PositionSpinEdit* NewPositionSpin(QWidget* parent, int min, int max) {
  auto* spin = new PositionSpinEdit(parent);
  spin->SetRange(min, max);
  SizeSpin(spin, "0000.00");
  return spin;
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
  // Old entries are removed first, so a combo can be refilled with another list.
  combo->clear();
  for (const std::string& item : items) combo->addItem(ui::FromBytes(item));
}

QComboBox* NewBarcodeCombo(QWidget* parent, const std::vector<std::string>& items) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(false);
  FillCombo(combo, items);
  return combo;
}

QGridLayout* BarcodeFieldGrid(const std::vector<BarcodeField>& fields, int perRow, const QString& trailer) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  int row = 0, column = 0;
  for (const BarcodeField& f : fields) {
    // A field takes two grid rows, caption above control, and two columns, separator before
    // control. With perRow 6, the seventh field starts at row 2: its separator is at (3, 0), its
    // caption at (2, 1) and its control at (3, 1).
    if (column == perRow) {
      column = 0;
      row += 2;
    }
    if (!f.before.isEmpty()) grid->addWidget(new QLabel(f.before), row + 1, 2 * column, Qt::AlignCenter);
    if (f.captionWidget) {
      grid->addWidget(f.captionWidget, row, 2 * column + 1);
    } else {
      QLabel* caption = ui::MakeLabel(f.caption, f.control);
      if (f.captionLabel) *f.captionLabel = caption;
      grid->addWidget(caption, row, 2 * column + 1);
    }
    grid->addWidget(f.control, row + 1, 2 * column + 1);
    ++column;
  }
  // Wrapping waits for a next field, so after a full last row the trailer still stands beside the
  // last control.
  if (!trailer.isEmpty()) grid->addWidget(new QLabel(trailer), row + 1, 2 * column, Qt::AlignCenter);
  return grid;
}

void AddCaptioned(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control,
                  int columnSpan) {
  grid->addWidget(ui::MakeLabel(caption, control, grid->parentWidget()), row, column);
  grid->addWidget(control, row, column + 1, 1, columnSpan);
}

// The caption and accessible name change together, so that a screen reader does not announce the
// old one.
void SetCaption(QLabel* label, QWidget* control, const QString& caption) {
  label->setText(caption);
  ui::NameControl(control, caption);
}

}  // namespace tagwright
