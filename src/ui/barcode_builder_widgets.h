#pragma once
// Widgets and layout of the barcode builders: fields in command order,
// each with its caption above it and the command's separators between.
#include <QString>
#include <string>
#include <vector>

#include "ui/widgets.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace tagwright {

// A position field: an edit with arrows whose text is a decimal number,
// stepped by whole dots as every spin field of the tester is.
class PositionSpinEdit : public ui::SpinEdit {
 public:
  explicit PositionSpinEdit(QWidget* parent = nullptr) : ui::SpinEdit(parent) {}
  // The text field inside, for the exchange of decimal numbers.
  QLineEdit* Line() const;
};

ui::SpinEdit* NewBarcodeSpin(QWidget* parent, int min, int max);
PositionSpinEdit* NewPositionSpin(QWidget* parent, int min, int max);
QComboBox* NewBarcodeCombo(QWidget* parent, const std::vector<std::string>& items);
void FillCombo(QComboBox* combo, const std::vector<std::string>& items);

struct BarcodeField {
  QString before;    // separator in front of the control ("B1", ",", "'")
  QString caption;   // above the control; also its accessible name
  QWidget* control;
  QLabel** captionLabel = nullptr;  // receives the caption label, for captions that change
  QWidget* captionWidget = nullptr;  // shown in place of a caption label (a check box, say)
};

// perRow fields a row; trailer follows the last field (the closing "'").
QGridLayout* BarcodeFieldGrid(const std::vector<BarcodeField>& fields, int perRow,
                              const QString& trailer = QString());

// A caption in front of its control in a grid: the caption at (row, column),
// the control beside it over columnSpan columns; the caption names it.
void AddCaptioned(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control,
                  int columnSpan = 1);

// Changes a caption and the accessible name of the control it names.
void SetCaption(QLabel* label, QWidget* control, const QString& caption);

}  // namespace tagwright
