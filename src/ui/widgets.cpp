/*
 * Provides a number field with arrows, a filter for typed digits, and helpers that name controls
 * after their captions. SpinEdit leaves typed text unchecked and applies its limits only when
 * stepping.
 */
#include "ui/widgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "ui/exchange.h"

namespace tagwright::ui {

namespace {
class DigitsOnlyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key. "a" is dropped and "5" passes, as do Backspace, whose text is
  // not printable, and shortcuts such as Ctrl+V.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      if (!shortcut && !text.isEmpty() && text[0].isPrint()) {
        for (QChar c : text)
          if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

// The filter is a child of the edit and is deleted with it.
void MakeDigitsOnly(QWidget* edit) { edit->installEventFilter(new DigitsOnlyFilter(edit)); }


SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  connect(lineEdit(), &QLineEdit::textEdited, this, &SpinEdit::TextEdited);
}

// Text already in the field is left alone, even outside the new limits.
void SpinEdit::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  update();
}

void SpinEdit::SetDigitsOnly(bool digitsOnly) {
  // Installs the filter at most once, however often this is called.
  if (digitsOnly && !digitsOnly_) MakeDigitsOnly(this);
  digitsOnly_ = digitsOnly_ || digitsOnly;
}

QString SpinEdit::Text() const { return lineEdit()->text(); }

void SpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

void SpinEdit::stepBy(int steps) {
  // Decimal text steps from its whole part; text that is no number starts
  // from the lower limit.
  int current = 0;
  float decimal = 0;
  // With "12.7" in the field, one step up takes 12 and gives 13. The bounds on the float keep the
  // cast within the range of int.
  if (!ParseInteger(Text(), current)) {
    if (ParseFloat(Text(), decimal) && decimal > -2e9f && decimal < 2e9f)
      current = static_cast<int>(decimal);
    else
      current = min_;
  }
  // Wider arithmetic keeps a large step from overflowing before the limits apply: with limits 0
  // and 100, "98" plus 10 gives 100.
  long long next = static_cast<long long>(current) + steps;
  if (next < min_) next = min_;
  if (next > max_) next = max_;
  SetText(QString::number(next));
  // QLineEdit reports textEdited only for the user's edits, not for setText, so a step has to emit
  // the signal itself.
  emit TextEdited(Text());
}


// Both arrows stay enabled at the limits, where stepBy clamps.
QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  if (!isEnabled()) return StepNone;
  return StepUpEnabled | StepDownEnabled;
}

// Examples: "&Width:" gives "Width", and "R&&D :" gives "R&D".
QString AccessibleNameFromCaption(const QString& caption) {
  QString out;
  for (int i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  out = out.simplified();  // a caption broken over lines reads as one line
  while (out.endsWith(QLatin1Char(':'))) out = out.left(out.size() - 1).trimmed();
  return out;
}

QLabel* MakeLabel(const QString& caption, QWidget* control, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  // Keeps Qt from reading a caption with angle brackets as rich text.
  label->setTextFormat(Qt::PlainText);
  if (control) {
    label->setBuddy(control);
    control->setAccessibleName(AccessibleNameFromCaption(caption));
  }
  return label;
}

void NameControl(QWidget* control, const QString& caption) {
  control->setAccessibleName(AccessibleNameFromCaption(caption));
}

}  // namespace tagwright::ui
