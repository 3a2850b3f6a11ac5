/*
 * Builds the path box with its button, and the group with the file's name and size. The functions
 * return plain pointers to widgets that their Qt parents own; the chooser's two widgets are left
 * for the caller to lay out, while the group comes with its own grid.
 */
#include "download/download_widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

FileChooserParts MakeFileChooser(QWidget* parent) {
  FileChooserParts parts;
  parts.path = new QLineEdit(parent);
  parts.path->setReadOnly(true);
  parts.path->setMinimumWidth(360);
  ui::NameControl(parts.path, QStringLiteral("File path"));
  parts.choose = ui::NewButton(parent, QStringLiteral("..."));
  parts.choose->setAccessibleName(QStringLiteral("Choose file"));
  // In a dialog, Enter in a text box would otherwise press an auto-default button and open the
  // file choice.
  parts.choose->setAutoDefault(false);
  return parts;
}

QLabel* MakeValueLabel(QWidget* parent, const QString& caption) {
  auto* label = new QLabel(parent);
  // A file name may hold characters such as "<b>", which automatic detection could take for
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setAccessibleDescription(ui::AccessibleNameFromCaption(caption));
  return label;
}

FileInformationParts MakeFileInformation(QWidget* parent, const QString& title) {
  FileInformationParts parts;
  parts.group = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(parts.group);
  const QString nameCaption = QStringLiteral("File Name: ");
  const QString sizeCaption = QStringLiteral("File Size: ");
  parts.name = MakeValueLabel(parts.group, nameCaption);
  parts.size = MakeValueLabel(parts.group, sizeCaption);
  grid->addWidget(new QLabel(nameCaption, parts.group), 0, 0);
  grid->addWidget(parts.name, 0, 1);
  grid->addWidget(new QLabel(sizeCaption, parts.group), 1, 0);
  grid->addWidget(parts.size, 1, 1);
  grid->setColumnStretch(1, 1);
  // The empty third row takes the spare height and keeps the two lines at the top.
  grid->setRowStretch(2, 1);
  return parts;
}

}  // namespace tagwright
