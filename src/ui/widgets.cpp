/*
 * Supplies edit fields, labels and window placement, with accessible names derived from the
 * visible captions. Labels and controls get their names through AccessibleNameFromCaption, so a
 * caption and a name agree once its marks are removed. Value labels are served by an accessibility
 * factory that is installed before the first of them is built. Key filtering and first-time sizing
 * are done by event filters that are children of the widget they watch, and so end with it.
 */
#include "ui/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/exchange.h"

namespace tagwright::ui {

namespace {
class DigitsOnlyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true drops the key. Text of several characters is dropped whole when one of them is
  // no digit: "1a" loses the 1 as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      // Backspace, Enter and the like carry no printable text and pass, as do shortcuts such as
      // Ctrl+V.
      if (!shortcut && !text.isEmpty() && text[0].isPrint()) {
        for (QChar c : text)
          if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};
}  // namespace

void MakeDigitsOnly(QWidget* edit) { edit->installEventFilter(new DigitsOnlyFilter(edit)); }

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
  // textEdited reports typing but not setText, which is why stepBy emits TextEdited itself while
  // SetText stays silent.
  connect(lineEdit(), &QLineEdit::textEdited, this, &SpinEdit::TextEdited);
}

void SpinEdit::SetRange(int min, int max) {
  min_ = min;
  max_ = max;
  update();
}

void SpinEdit::SetDigitsOnly(bool digitsOnly) {
  // Installed once at most; a second call would stack another filter on the same field.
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
  if (!ParseInteger(Text(), current)) {
    // The bounds keep the cast inside the range of int, outside which it is undefined. "12.7"
    // starts from 12, so one step up gives 13.
    if (ParseFloat(Text(), decimal) && decimal > -2e9f && decimal < 2e9f)
      current = static_cast<int>(decimal);
    else
      current = min_;
  }
  // The sum is taken in a wider type, so a step from a number near the limit of int cannot
  // overflow. With limits 0 and 100, 98 plus 10 steps gives 108 and is cut to 100.
  long long next = static_cast<long long>(current) + steps;
  if (next < min_) next = min_;
  if (next > max_) next = max_;
  SetText(QString::number(next));
  emit TextEdited(Text());
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  if (!isEnabled()) return StepNone;
  // Both arrows stay live at the limits, because typed text may lie outside them: from 150 with a
  // maximum of 100, either arrow leads to 100.
  return StepUpEnabled | StepDownEnabled;
}

QString AccessibleNameFromCaption(const QString& caption) {
  QString out;
  for (int i = 0; i < caption.size(); ++i) {
    // A doubled mark gives one "&" and skips its second half; a single mark gives nothing. "R&&D
    // &Mode:" becomes "R&D Mode".
    if (caption[i] == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  // Blanks at the end go first, or they would hide the colon from the loop below. "Width ::" loses
  // a colon, then the blank left by trimming, then the other colon.
  out = out.simplified();  // a caption broken over lines reads as one line
  while (out.endsWith(QLatin1Char(':'))) out = out.left(out.size() - 1).trimmed();
  return out;
}

QLabel* NewLabel(QWidget* parent, const QString& caption, QWidget* control) {
  auto* label = new QLabel(caption, parent);
  // Plain text keeps a caption with angle brackets from being taken for markup.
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

namespace {

// A plain label's interface names it by its text, or hides the text behind
// an accessible name; this one gives both: the caption and the value.
class ValueLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ValueLabelAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return widget()->accessibleName();
      case QAccessible::Description: return widget()->accessibleDescription();
      case QAccessible::Value: return Shown();
      default: return QAccessibleWidget::text(t);
    }
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast moves the pointer to the text interface's part of this object; a bare this would
    // point at the first base class instead.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Read-only text: no caret, no selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // The end is exclusive, so 0 and characterCount() together give the whole text.
  QString text(int start, int end) const override { return Shown().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QString Shown() const { return static_cast<const QLabel*>(widget())->text(); }
};

QAccessibleInterface* ValueLabelFactory(const QString& className, QObject* object) {
  // Null for other classes lets Qt go on to its other factories.
  if (className == QLatin1String(ValueLabel::staticMetaObject.className()) && object->isWidgetType())
    return new ValueLabelAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

// Installs the factory before the first value label is made.
QWidget* WithValueLabelFactory(QWidget* parent) {
  // A static local is initialised once, so later labels do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(ValueLabelFactory);
    return true;
  }();
  (void)installed;
  return parent;
}

}  // namespace

ValueLabel::ValueLabel(const QString& caption, QWidget* parent) : QLabel(WithValueLabelFactory(parent)) {
  setTextFormat(Qt::PlainText);
  setAccessibleName(AccessibleNameFromCaption(caption));
  setAccessibleDescription(AccessibleNameFromCaption(caption));
}

void ValueLabel::SetValue(const QString& value) {
  // An unchanged value is not announced, so a display refreshed on a timer does not make a screen
  // reader repeat itself.
  if (value == text()) return;
  const QString old = text();
  setText(value);
  if (QAccessible::isActive()) {
    QAccessibleTextUpdateEvent event(this, 0, old, value);
    QAccessible::updateAccessibility(&event);
  }
}

namespace {

// Sizes the window to its content when it is first shown (unless someone
// sized it already), within the screen's free area.
class InitialSize : public QObject {
 public:
  InitialSize(QWidget* window, QScrollArea* area) : QObject(window), window_(window), area_(area) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    // Sized by its owner before it was shown: that size stands. Otherwise
    // the first showing (after its controls are polished, before the window
    // is mapped) gives it the size its content wants.
    if (event->type() == QEvent::Polish && !polished_) {
      polished_ = true;
      // An explicit resize sets WA_Resized. It is read at the first Polish, ahead of the resize
      // made below at Show.
      sizedByOwner_ = window_->testAttribute(Qt::WA_Resized);
    }
    if (event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      if (sizedByOwner_) return false;
      // A content hint of 600 by 900 on a free area of 1366 by 700 gives 600 by 668, and the rest
      // scrolls. The window's minimum size hint wins over the screen's limit.
      QSize wanted = area_->widget()->sizeHint() + QSize(2 * area_->frameWidth(), 2 * area_->frameWidth());
      if (const QLayout* outer = window_->layout()) {
        const QMargins m = outer->contentsMargins();
        wanted += QSize(m.left() + m.right(), m.top() + m.bottom());
      }
      if (const QScreen* screen = window_->screen()) wanted = wanted.boundedTo(screen->availableSize() - QSize(0, 32));
      window_->resize(wanted.expandedTo(window_->minimumSizeHint()));
    }
    return false;
  }

 private:
  QWidget* window_;
  QScrollArea* area_;
  bool polished_ = false;
  bool sizedByOwner_ = false;
  bool shown_ = false;
};

}  // namespace

// The caller lays out the returned widget, not the window: the window gets its own layout here and
// must not have one already.
QWidget* ScrollingContent(QWidget* window) {
  auto* area = new QScrollArea(window);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(area);
  area->setWidget(content);
  auto* outer = new QVBoxLayout(window);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(area);
  window->installEventFilter(new InitialSize(window, area));
  return content;
}

// Sizes are settled before the position. With a free area from 0 to 1365 and an anchor from 100 to
// 699, the room is 658 on the right and 92 on the left. A window 500 wide opens at x 700
// unchanged; one 700 wide is narrowed to 658, if its minimum allows, and opens there too.
void PlaceBeside(QWidget* window, const QWidget* anchor) {
  const QScreen* screen = anchor->screen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const QRect beside = anchor->frameGeometry();
  // Room for the window manager's frame around the window.
  const QSize frame(8, 40);
  QSize size = window->size().boundedTo(free.size() - frame).expandedTo(window->minimumSizeHint());
  const int roomRight = free.right() - beside.right() - frame.width();
  const int roomLeft = beside.left() - free.left() - frame.width();
  if (roomRight < size.width() && roomLeft < size.width()) {
    // Neither side holds it whole: the wider side, the window narrowed to it.
    size.setWidth(std::max(window->minimumSizeHint().width(), std::max(roomRight, roomLeft)));
  }
  int x;
  if (roomRight >= size.width())
    x = beside.right() + 1;
  else if (roomLeft >= size.width())
    x = beside.left() - size.width() - frame.width();
  else
    x = free.right() - size.width() - frame.width();
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; a window too tall then starts at the top.
  const int y =
      std::clamp(beside.top(), free.top(), std::max(free.top(), free.bottom() - size.height() - frame.height()));
  window->resize(size);
  window->move(x, y);
}

}  // namespace tagwright::ui
