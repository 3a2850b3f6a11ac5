#include "rfid/rfid_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/builder_widgets.h"

namespace tagwright {

QComboBox* NewRfidList(QWidget* parent, const std::vector<std::string>& entries) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(false);
  combo->addItems(ComboItems(entries));
  combo->setCurrentIndex(-1);
  return combo;
}

QWidget* RadioRow(QWidget* parent, const QStringList& captions, std::vector<QAbstractButton*>& out) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  for (const QString& caption : captions) {
    auto* radio = new QRadioButton(caption, box);
    row->addWidget(radio);
    out.push_back(radio);
  }
  row->addStretch(1);
  return box;
}

QLineEdit* NewValueDisplay(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace tagwright
