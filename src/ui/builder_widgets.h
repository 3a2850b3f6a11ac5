#pragma once
// Widgets and layout shared by the tester's builder dialogs: the dialogs
// lay their fields out in the order of the command they build, with the
// command's own separators between the fields.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tagwright::ui {
class SpinEdit;
}

namespace tagwright {

// An edit field with arrows stepping between min and max.
ui::SpinEdit* NewSpin(QWidget* parent, int min, int max, bool digitsOnly = false);
// The text field inside a spin edit, for fields that hold decimal numbers.
QLineEdit* SpinLine(ui::SpinEdit* spin);
// A drop-down list with items.
QComboBox* NewCombo(QWidget* parent, const QStringList& items);
QPushButton* NewButton(QWidget* parent, const QString& caption);
// Radio buttons with captions, one under the other in box's column layout
// (box->layout(), a QVBoxLayout, where more controls may follow).
std::vector<QAbstractButton*> RadioColumn(QGroupBox* box, const QStringList& captions);

struct CommandField {
  QString before;   // the separator shown in front of the control ("T", ",", "'")
  QString caption;  // shown above the control, and its accessible name
  QWidget* control;
};

// Captions over controls, separators between them, perRow fields a row;
// after the last field comes trailer (e.g. the closing "'").
QGridLayout* CommandFieldGrid(QWidget* parent, const std::vector<CommandField>& fields, int perRow,
                              const QString& trailer = QString());
// Buttons side by side, right-aligned.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);
// Sets the tab order to the order given.
void ChainTabOrder(const std::vector<QWidget*>& widgets);

}  // namespace tagwright
