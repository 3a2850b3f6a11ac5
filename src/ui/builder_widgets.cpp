#include "ui/builder_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright::ui {

SpinEdit* NewSpin(QWidget* parent, int min, int max, SpinText text) {
  auto* spin = new SpinEdit(parent);
  spin->SetRange(min, max);
  spin->SetDigitsOnly(text == SpinText::DigitsOnly);
  // Room for a few digits beside the arrows.
  const char* widest = text == SpinText::Decimal ? "0000.00" : "00000";
  spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 36);
  return spin;
}

QLineEdit* SpinLine(SpinEdit* spin) { return spin->findChild<QLineEdit*>(); }

QComboBox* NewCombo(QWidget* parent, const QStringList& items, int chosen) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(false);
  combo->addItems(items);
  combo->setCurrentIndex(chosen >= 0 && chosen < items.size() ? chosen : -1);
  return combo;
}

QStringList ComboItems(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list.push_back(FromBytes(item));
  return list;
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
  combo->clear();
  combo->addItems(ComboItems(items));
}

QPushButton* NewButton(QWidget* parent, const QString& caption) { return new QPushButton(caption, parent); }

QLineEdit* NewValueField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  return field;
}

QLineEdit* NewDigitsEdit(QWidget* parent, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  MakeDigitsOnly(edit);
  return edit;
}

QGroupBox* NewButtonBox(QWidget* parent, const QString& title, const QStringList& captions, int columns,
                        std::vector<QPushButton*>& buttons) {
  auto* box = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(box);
  // Keeps the division and remainder below from dividing by zero.
  if (columns < 1) columns = 1;
  int i = 0;
  for (const QString& caption : captions) {
    auto* b = NewButton(box, caption);
    // Fills row by row: with 2 columns, the fifth caption (i = 4) lands at row 2, column 0.
    grid->addWidget(b, i / columns, i % columns);
    // Appended without clearing, so several boxes can collect their buttons in one vector.
    buttons.push_back(b);
    ++i;
  }
  return box;
}

std::vector<QAbstractButton*> NewRadioColumn(QGroupBox* box, const QStringList& captions) {
  auto* column = new QVBoxLayout(box);
  std::vector<QAbstractButton*> radios;
  for (const QString& caption : captions) {
    auto* radio = new QRadioButton(caption, box);
    column->addWidget(radio);
    radios.push_back(radio);
  }
  return radios;
}

QWidget* NewRadioRow(QWidget* parent, const QStringList& captions, std::vector<QAbstractButton*>& out) {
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

QGridLayout* CommandFieldGrid(QWidget* parent, const std::vector<CommandField>& fields, int perRow,
                              const QString& trailer) {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  if (perRow < 1) perRow = 1;
  int row = 0, col = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    row = static_cast<int>(i) / perRow * 2;
    col = static_cast<int>(i) % perRow * 2;
    const CommandField& f = fields[i];
    if (!f.before.isEmpty()) {
      auto* sep = new QLabel(f.before, parent);
      sep->setTextFormat(Qt::PlainText);
      grid->addWidget(sep, row + 1, col, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (f.captionWidget) {
      grid->addWidget(f.captionWidget, row, col + 1, Qt::AlignLeft | Qt::AlignBottom);
    } else if (!f.caption.isEmpty()) {
      QLabel* caption = NewLabel(parent, f.caption, f.control);
      if (f.captionLabel) *f.captionLabel = caption;
      grid->addWidget(caption, row, col + 1, Qt::AlignLeft | Qt::AlignBottom);
    }
    grid->addWidget(f.control, row + 1, col + 1);
  }
  if (!trailer.isEmpty() && !fields.empty()) {
    auto* end = new QLabel(trailer, parent);
    end->setTextFormat(Qt::PlainText);
    grid->addWidget(end, row + 1, col + 2, Qt::AlignLeft | Qt::AlignVCenter);
  }
  return grid;
}

void AddCaptioned(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control, int columnSpan) {
  grid->addWidget(NewLabel(grid->parentWidget(), caption, control), row, column);
  grid->addWidget(control, row, column + 1, 1, columnSpan);
}

void SetCaption(QLabel* label, QWidget* control, const QString& caption) {
  label->setText(caption);
  NameControl(control, caption);
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}

void ChainTabOrder(const std::vector<QWidget*>& widgets) {
  // Each call places one widget after its predecessor, so the pairs must be set from front to
  // back; a list of fewer than two widgets changes nothing.
  for (size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

}  // namespace tagwright::ui
