#pragma once
// Small widgets and helpers shared by the windows.
#include <QAbstractSpinBox>
#include <QLabel>
#include <QString>

class QLineEdit;
class QWidget;

namespace tagwright::ui {

// An edit field with up/down arrows: the arrows (and the Up/Down keys) step
// the number between the limits; whatever is typed is kept as typed, for
// the exchange to check. With digitsOnly only the digits 0-9 can be typed
// (MakeDigitsOnly).
class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT
 public:
  explicit SpinEdit(QWidget* parent = nullptr);
  void SetRange(int min, int max);
  // Digits only, from now on (it cannot be undone).
  void SetDigitsOnly(bool digitsOnly);
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  QString Text() const;
  void SetText(const QString& text);
  void SetValue(int value) { SetText(QString::number(value)); }
  void stepBy(int steps) override;

 signals:
  void TextEdited(const QString& text);

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int min_ = 0;
  int max_ = 100;
  bool digitsOnly_ = false;
};

// A label that shows a value (a counter, a reading): assistive technology
// finds it by its caption (its accessible name and description) and reads
// the value shown through the text interface and as its value.
class ValueLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ValueLabel(const QString& caption, QWidget* parent = nullptr);
  // Shows value and tells assistive technology that it changed.
  void SetValue(const QString& value);
};

// Makes an edit field accept typed digits only (other printable keys are
// dropped); pasted text and text set by the program pass, so the value
// exchange judges them.
void MakeDigitsOnly(QWidget* edit);

// The accessible name a caption gives: mnemonic marks removed ("&&" shows
// as "&"), line breaks read as blanks, trailing colons and blanks dropped.
QString AccessibleNameFromCaption(const QString& caption);
// A label for control: it becomes the control's buddy and its accessible name.
QLabel* NewLabel(QWidget* parent, const QString& caption, QWidget* control);
// Names a control after a caption shown elsewhere (a group box title, say).
void NameControl(QWidget* control, const QString& caption);

// For a window taller or wider than a small screen: the widget to lay the
// window's controls out on, inside a scroll area that fills the window. The
// window opens at the size its controls want, as far as the screen has
// room, and can be made as small as the screen needs; what does not fit
// then scrolls.
QWidget* ScrollingContent(QWidget* window);

// Puts window beside anchor on anchor's screen: to its right when there is
// room, else to its left, else as far right as the screen allows; its
// height and width shrink to the screen's free area (not below its minimum).
void PlaceBeside(QWidget* window, const QWidget* anchor);

}  // namespace tagwright::ui
