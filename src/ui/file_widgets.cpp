#include "ui/file_widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright::ui {

FileChooserParts NewFileChooser(QWidget* parent) {
  FileChooserParts parts;
  parts.path = NewValueField(parent);
  parts.path->setMinimumWidth(360);
  NameControl(parts.path, QStringLiteral("File path"));
  parts.choose = NewButton(parent, QStringLiteral("..."));
  parts.choose->setAccessibleName(QStringLiteral("Choose file"));
  parts.choose->setAutoDefault(false);
  return parts;
}

FileInformationParts NewFileInformation(QWidget* parent, const QString& title) {
  FileInformationParts parts;
  parts.group = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(parts.group);
  const QString nameCaption = QStringLiteral("File Name: ");
  const QString sizeCaption = QStringLiteral("File Size: ");
  parts.name = new ValueLabel(nameCaption, parts.group);
  parts.size = new ValueLabel(sizeCaption, parts.group);
  for (QLabel* value : {parts.name, parts.size}) value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(new QLabel(nameCaption, parts.group), 0, 0);
  grid->addWidget(parts.name, 0, 1);
  grid->addWidget(new QLabel(sizeCaption, parts.group), 1, 0);
  grid->addWidget(parts.size, 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);
  return parts;
}

}  // namespace tagwright::ui
