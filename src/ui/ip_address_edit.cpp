#include "ui/ip_address_edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStringList>

namespace tagwright::ui {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < 4; ++i) {
    auto* part = new QLineEdit(this);
    // Only 0 to 255 can be typed (an integer validator would let "999" stand
    // as unfinished input).
    static const QRegularExpression BYTE(QStringLiteral("^(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])?$"));
    // The part owns its validator, which is deleted with it.
    part->setValidator(new QRegularExpressionValidator(BYTE, part));
    part->setMaxLength(3);
    part->setAlignment(Qt::AlignCenter);
    part->setFixedWidth(part->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    part->setAccessibleName(QStringLiteral("IP part %1").arg(i + 1));
    part->installEventFilter(this);
    parts_[static_cast<size_t>(i)] = part;
    layout->addWidget(part);
    if (i < 3) layout->addWidget(new QLabel(QStringLiteral("."), this));
    // textEdited is sent for user edits but not for setText(), so SetAddress() does not move the
    // focus. Typing "192" moves on at the third digit; "10" waits for a dot.
    connect(part, &QLineEdit::textEdited, this, [this, i](const QString& text) {
      if (text.size() == 3 && i < 3) parts_[static_cast<size_t>(i + 1)]->setFocus();
    });
  }
  layout->addStretch();
  // Focus given to the whole widget goes to the first number.
  setFocusProxy(parts_[0]);
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The last part has no successor, so a dot typed there goes on to the line edit, whose
    // validator refuses it.
    for (int i = 0; i < 3; ++i) {
      if (watched == parts_[static_cast<size_t>(i)] && key->text() == QStringLiteral(".")) {
        parts_[static_cast<size_t>(i + 1)]->setFocus();
        parts_[static_cast<size_t>(i + 1)]->selectAll();
        // Returning true consumes the key, so the dot never reaches the part's text.
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Expects numbers from 0 to 255: setText() does not consult the validator.
void IpAddressEdit::SetAddress(int a, int b, int c, int d) {
  const int values[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) parts_[static_cast<size_t>(i)]->setText(QString::number(values[i]));
}

std::array<int, 4> IpAddressEdit::Address() const {
  std::array<int, 4> out{};
  for (size_t i = 0; i < 4; ++i) out[i] = parts_[i]->text().toInt();
  return out;
}

QString IpAddressEdit::Text() const {
  auto a = Address();
  return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

bool IpAddressEdit::SetText(const QString& dotted) {
  QStringList parts = dotted.split(QLatin1Char('.'));
  // "10.0.0" has three parts and fails here; "10.0.0." has four, but its empty last part fails
  // toInt().
  if (parts.size() != 4) return false;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].toInt(&ok);
    if (!ok || values[i] < 0 || values[i] > 255) return false;
  }
  // Reached after all four numbers have passed, so a refused text leaves the shown address
  // unchanged.
  SetAddress(values[0], values[1], values[2], values[3]);
  return true;
}

}  // namespace tagwright::ui
