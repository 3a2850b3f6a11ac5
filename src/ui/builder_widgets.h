#pragma once
// The one kit of fields, grids and buttons of the builder dialogs and the
// tester's helper windows: the dialogs lay their fields out in the order
// of the command they build, with the command's own separators between.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tagwright::ui {

class SpinEdit;

// What a spin field holds: a whole number (anything can be typed, the
// exchange judges it), digits only, or a decimal number (a position in
// units), which gets room for its fraction.
enum class SpinText { Integer, DigitsOnly, Decimal };

// An edit field with arrows stepping between min and max.
SpinEdit* NewSpin(QWidget* parent, int min, int max, SpinText text = SpinText::Integer);
// The text field inside a spin edit, for fields that hold decimal numbers.
QLineEdit* SpinLine(SpinEdit* spin);
// A drop-down list with items, the item at chosen chosen (-1: none).
QComboBox* NewCombo(QWidget* parent, const QStringList& items, int chosen = 0);
// The items of a list given as byte strings, each shown as its bytes.
QStringList ComboItems(const std::vector<std::string>& items);
// Replaces the items of a list.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items);
QPushButton* NewButton(QWidget* parent, const QString& caption);
// A read-only field that shows a value (its text can be selected and copied).
QLineEdit* NewValueField(QWidget* parent);
// An edit field that takes typed digits only (MakeDigitsOnly), holding text.
QLineEdit* NewDigitsEdit(QWidget* parent, const QString& text = QString());

// A titled box of buttons with captions, columns buttons a row; the buttons
// are appended to buttons in the order of their captions.
QGroupBox* NewButtonBox(QWidget* parent, const QString& title, const QStringList& captions, int columns,
                        std::vector<QPushButton*>& buttons);
// Radio buttons with captions, one under the other in box's column layout
// (box->layout(), a QVBoxLayout, where more controls may follow).
std::vector<QAbstractButton*> NewRadioColumn(QGroupBox* box, const QStringList& captions);
// Radio buttons side by side in a group of their own (they are exclusive
// within it), appended to out; the row is returned for the caller to lay out.
QWidget* NewRadioRow(QWidget* parent, const QStringList& captions, std::vector<QAbstractButton*>& out);

struct CommandField {
  QString before;   // the separator shown in front of the control ("T", ",", "'")
  QString caption;  // shown above the control, and its accessible name
  QWidget* control;
  QLabel** captionLabel = nullptr;   // receives the caption label, for captions that change
  QWidget* captionWidget = nullptr;  // shown in place of a caption label (a check box, say)
};

// Captions over controls, separators between them, perRow fields a row;
// after the last field comes trailer (e.g. the closing "'").
QGridLayout* CommandFieldGrid(QWidget* parent, const std::vector<CommandField>& fields, int perRow,
                              const QString& trailer = QString());
// A caption in front of its control in a grid: the caption at (row, column),
// the control beside it over columnSpan columns; the caption names it.
void AddCaptioned(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control, int columnSpan = 1);
// Changes a caption and the accessible name of the control it names.
void SetCaption(QLabel* label, QWidget* control, const QString& caption);

// Buttons side by side, right-aligned.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// Sets the tab order to the order given.
void ChainTabOrder(const std::vector<QWidget*>& widgets);

}  // namespace tagwright::ui
