#include "settings/hardware_info_page.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "port/printer_port.h"
#include "settings/core/settings_operations.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

HardwareInfoPage::HardwareInfoPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* layout = new QVBoxLayout(this);
  std::vector<QLabel*> labels;
  for (int n = 0; n < IDENTITY_FIELD_COUNT; ++n) {
    const IdentityField& field = GetIdentityField(n);
    const QString groupTitle = QString::fromLatin1(field.group);
    auto* group = new QGroupBox(groupTitle, this);
    auto* row = new QHBoxLayout(group);
    auto* edit = new QLineEdit(group);
    labels.push_back(ui::NewLabel(group, QString::fromLatin1(field.label), edit));
    row->addWidget(labels.back());
    row->addWidget(edit, 1);
    const size_t i = static_cast<size_t>(n);
    edits_[i] = edit;
    getButtons_[i] = ui::NewRowButton(group, QStringLiteral("Get"), groupTitle);
    setButtons_[i] = ui::NewRowButton(group, QStringLiteral("Set"), groupTitle);
    initButtons_[i] = ui::NewRowButton(group, QStringLiteral("Initialize"), groupTitle);
    row->addWidget(getButtons_[i]);
    row->addWidget(setButtons_[i]);
    row->addWidget(initButtons_[i]);
    layout->addWidget(group);
  }
  layout->addStretch(1);
  // One label width for the three groups, so that the edits line up.
  int labelWidth = 0;
  for (QLabel* label : labels) labelWidth = std::max(labelWidth, label->sizeHint().width());
  for (QLabel* label : labels) label->setMinimumWidth(labelWidth);

  exchange_.Text(edits_[0], &values_.hardwareVersion);
  exchange_.Text(edits_[1], &values_.serialNumber);
  exchange_.Text(edits_[2], &values_.printerId);

  for (int n = 0; n < IDENTITY_FIELD_COUNT; ++n) {
    const size_t i = static_cast<size_t>(n);
    connect(getButtons_[i], &QPushButton::clicked, this, [this, n] { Get(n); });
    connect(setButtons_[i], &QPushButton::clicked, this, [this, n] { Set(n); });
    connect(initButtons_[i], &QPushButton::clicked, this, [this, n] { Initialize(n); });
    connect(edits_[i], &QLineEdit::textChanged, this, [this, n] { GuardLength(n); });
  }
}

// Returns a reference into values_, so writing through it changes the same string the edit is
// bound to. Any n other than 0 or 1 selects the printer ID.
std::string& HardwareInfoPage::Field(int n) {
  switch (n) {
    case 0: return values_.hardwareVersion;
    case 1: return values_.serialNumber;
    default: return values_.printerId;
  }
}

void HardwareInfoPage::Get(int n) {
  QLineEdit* edit = edits_[static_cast<size_t>(n)];
  Field(n).clear();
  edit->setText(QString());
  ui::BoxNotices notices(this);
  // The message comes first; the field is shown after the box is closed.
  Field(n) = GetIdentity(port_, n, notices).text;
  edit->setText(ui::FromBytes(Field(n)));
}

void HardwareInfoPage::Set(int n) {
  exchange_.Take();
  Store(n, false);
}

void HardwareInfoPage::Initialize(int n) {
  exchange_.Take();
  Store(n, true);
}

void HardwareInfoPage::Store(int n, bool initialize) {
  RecordedNotices notices;
  {
    // The printer needs its time to store the value before the next
    // command; the window cannot answer meanwhile.
    ui::WaitCursor busy;
    if (initialize)
      InitializeIdentity(port_, n, notices);
    else
      SetIdentity(port_, n, Field(n), notices);
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

void HardwareInfoPage::GuardLength(int n) {
  exchange_.Take();
  const IdentityField& field = GetIdentityField(n);
  std::string& text = Field(n);
  // The limit counts bytes of the stored string, not characters on screen. A serial number of 17
  // bytes is cut to its first 16.
  if (static_cast<int>(text.size()) <= field.maxLength) return;
  text.resize(static_cast<size_t>(field.maxLength));
  // Putting the shortened text back changes the edit and can call this method again. That nested
  // call finds the text within the limit and returns, so the guard does not repeat itself.
  exchange_.Show();
  ui::ShowWarning(this, QString::fromLatin1(field.tooLong));
}

}  // namespace tagwright
