#include "ui/page_controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright::ui {

void ShowRadioChoice(const std::vector<QAbstractButton*>& buttons, int index) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    QAbstractButton* b = buttons[i];
    const bool on = static_cast<int>(i) == index;
    if (on) {
      b->setChecked(true);
    } else if (b->isChecked()) {
      const bool exclusive = b->autoExclusive();
      // An exclusive group will not let its checked button be unchecked, so the property is
      // switched off briefly; an index outside the list thus clears all buttons.
      b->setAutoExclusive(false);
      b->setChecked(false);
      b->setAutoExclusive(exclusive);
    }
  }
}

void ShowListChoice(QComboBox* combo, int index) {
  // An index outside the list shows no choice.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

QPushButton* NewRowButton(QWidget* parent, const QString& caption, const QString& row) {
  auto* button = new QPushButton(caption, parent);
  button->setAccessibleDescription(AccessibleNameFromCaption(row));
  return button;
}

void StepProgress(QProgressBar* bar, int step) {
  int next = bar->value() + step;
  // Wraps by carrying the excess over: from 95 with step 10 in a range of 0 to 100, 105 becomes 5.
  // Landing exactly on the maximum stays there.
  if (next > bar->maximum()) next = bar->minimum() + (next - bar->maximum());
  bar->setValue(next);
}

FailureNotice PlainBoxNotice(QWidget* owner) {
  return [owner](const std::string& text) { ShowPlain(owner, FromBytes(text)); };
}

void BoxNotices::Notify(NoticeKind kind, const std::string& text) {
  const QString shown = FromBytes(text);
  switch (kind) {
    case NoticeKind::Information: ShowInformation(owner_, shown); break;
    case NoticeKind::ExchangeFailure: ShowExchangeFailure(owner_, shown); break;
    case NoticeKind::Warning: ShowWarning(owner_, shown); break;
    case NoticeKind::Plain: ShowPlain(owner_, shown); break;
  }
}

void EnableAll(const std::vector<QWidget*>& controls, bool enabled) {
  for (QWidget* c : controls) c->setEnabled(enabled);
}

void LayOutGetSetPage(QWidget* page, QWidget* group, QPushButton*& get, QPushButton*& set, QPushButton* leading) {
  // get and set are references, so the caller's own pointers receive the new buttons.
  get = new QPushButton(QStringLiteral("Get"), page);
  set = new QPushButton(QStringLiteral("Set"), page);
  // Set stays disabled until the page's own code enables it.
  set->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  if (leading) buttons->addWidget(leading);
  buttons->addStretch(1);
  buttons->addWidget(get);
  buttons->addWidget(set);

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

}  // namespace tagwright::ui
