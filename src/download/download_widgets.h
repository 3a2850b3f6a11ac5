#pragma once
// The parts both download windows share: the chosen file's path above a
// "..." button, and the group that shows the file's name and size.
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tagwright {

struct FileChooserParts {
  QLineEdit* path = nullptr;     // display only
  QPushButton* choose = nullptr;  // "..."
};
FileChooserParts MakeFileChooser(QWidget* parent);

struct FileInformationParts {
  QGroupBox* group = nullptr;
  QLabel* name = nullptr;  // the value after "File Name: "
  QLabel* size = nullptr;  // the value after "File Size: "
};
FileInformationParts MakeFileInformation(QWidget* parent, const QString& title);

// A label that shows a value: screen readers read the value, with the
// caption as its description.
QLabel* MakeValueLabel(QWidget* parent, const QString& caption);

}  // namespace tagwright
