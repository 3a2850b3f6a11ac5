#pragma once
// Widgets and layout of the barcode builders: fields in command order,
// each with its caption above it and the command's separators between.
#include <QString>
#include <string>
#include <vector>

#include "ui/widgets.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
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

// Changes a caption and the accessible name of the control it names.
void SetCaption(QLabel* label, QWidget* control, const QString& caption);

// "Convert": the unit converter, shown modally.
void ShowUnitConverter(QWidget* parent);

}  // namespace tagwright
