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
  combo->addItems(ui::ComboItems(entries));
  combo->setCurrentIndex(-1);
  return combo;
}

QLineEdit* NewValueDisplay(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace tagwright
