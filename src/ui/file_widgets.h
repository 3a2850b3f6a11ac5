#pragma once
// The parts of a window that sends a file: the chosen file's path beside a
// "..." button, and the group that shows the file's name and size.
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tagwright::ui {

class ValueLabel;

struct FileChooserParts {
  QLineEdit* path = nullptr;      // display only
  QPushButton* choose = nullptr;  // "..."
};
FileChooserParts NewFileChooser(QWidget* parent);

struct FileInformationParts {
  QGroupBox* group = nullptr;
  ValueLabel* name = nullptr;  // the value after "File Name: "
  ValueLabel* size = nullptr;  // the value after "File Size: "
};
FileInformationParts NewFileInformation(QWidget* parent, const QString& title);

}  // namespace tagwright::ui
