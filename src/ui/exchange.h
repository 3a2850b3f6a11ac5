#pragma once
// Value exchange between a window's plain value struct and its controls.
// Bind each field once, in the constructor; Take() copies the controls into
// the fields in binding order, stopping at the first bad field with the
// standard prompt and the focus on it; Show() copies the fields back.
#include <QString>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "language/code_pages.h"

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace tagwright::ui {

class SpinEdit;

// The standard prompts.
QString IntegerPrompt();  // "Please enter an integer."
QString IntegerRangePrompt(int min, int max);
QString NumberPrompt();  // "Please enter a number."
QString NumberRangePrompt(double min, double max);
QString TextLengthPrompt(int maxChars);  // "Please enter no more than N characters."

// Parsing as the exchange does it: optional blanks around an optionally
// signed decimal number, nothing else.
bool ParseInteger(const QString& text, int& value);
bool ParseFloat(const QString& text, float& value);
// A single-precision number with up to six significant digits ("101.6").
QString FormatFloat(float value);

// Bytes in a code page as the characters a control shows.
QString TextOfBytes(const std::string& bytes, const CodePage& page);

class DataExchange {
 public:
  explicit DataExchange(QWidget* owner) : owner_(owner) {}

  void Int(QLineEdit* edit, int* value);
  void Int(QLineEdit* edit, int* value, int min, int max);
  void Int(SpinEdit* edit, int* value);
  void Int(SpinEdit* edit, int* value, int min, int max);
  void Float(QLineEdit* edit, float* value);
  void Float(QLineEdit* edit, float* value, float min, float max);
  // Text as 8-bit characters; maxChars < 0 for no limit.
  void Text(QLineEdit* edit, std::string* value, int maxChars = -1);
  // The bytes shown, each line break as LF.
  void Text(QPlainTextEdit* edit, std::string* value);
  // Typed text for the printer, in the code page *page points to when
  // taken or shown. A character the code page cannot write is refused with
  // a "Warning" that names it, and the field keeps its value.
  // With room, a text of more bytes than *room (when above 0) is refused
  // the same way: a box of one character holds one byte.
  void TextIn(QLineEdit* edit, std::string* value, const CodePage* const* page, const int* room = nullptr);
  void TextIn(QPlainTextEdit* edit, std::string* value, const CodePage* const* page);
  // A read-only field that shows a text as received: shown without its
  // trailing CR and LF (a line edit would draw them as blanks), never taken.
  void ReceivedText(QLineEdit* edit, const std::string* value);
  void ComboIndex(QComboBox* combo, int* index);
  void ComboText(QComboBox* combo, std::string* text);
  void Radio(const std::vector<QAbstractButton*>& buttons, int* index);
  // An enumeration chosen by radio buttons or by a list's items: the button
  // or item at position N is the enumerator of value N. Shown, a value
  // without a button or item checks none; taken with none chosen, the field
  // keeps its value.
  template <class E>
  requires std::is_enum_v<E>
  void Radio(const std::vector<QAbstractButton*>& buttons, E* choice) {
    RadioPosition(buttons, EnumGetter(choice), EnumSetter(choice));
  }
  template <class E>
  requires std::is_enum_v<E>
  void ComboIndex(QComboBox* combo, E* choice) { ComboPosition(combo, EnumGetter(choice), EnumSetter(choice)); }
  void Check(QAbstractButton* box, bool* flag);
  void Slider(QAbstractSlider* slider, int* position);

  // Controls to fields. False at the first bad field (prompted, focused);
  // the fields before it have been taken, the rest keep their values. A
  // number out of its range is taken as typed before it is refused; text
  // that is no number leaves its field as it was.
  bool Take();
  // Takes only the bindings of the given controls, in binding order.
  bool Take(const std::vector<QWidget*>& controls);
  // Fields to controls.
  void Show();
  // Whether the last Take stopped at text its code page cannot write.
  bool TextRefused() const { return textRefused_; }

 private:
  struct Binding {
    QWidget* control;
    std::function<bool()> take;  // false: prompted and focused
    std::function<void()> show;
  };
  void Add(QWidget* control, std::function<bool()> take, std::function<void()> show);
  void RadioPosition(const std::vector<QAbstractButton*>& buttons, std::function<int()> get,
                     std::function<void(int)> set);
  void ComboPosition(QComboBox* combo, std::function<int()> get, std::function<void(int)> set);
  template <class E>
  static std::function<int()> EnumGetter(E* choice) {
    return [choice] { return static_cast<int>(*choice); };
  }
  template <class E>
  static std::function<void(int)> EnumSetter(E* choice) {
    return [choice](int position) {
      if (position >= 0) *choice = static_cast<E>(position);
    };
  }
  void BindInt(QWidget* control, std::function<QString()> get, std::function<void(const QString&)> set, int* value,
               bool ranged, int min, int max);
  void Int(QLineEdit* edit, int* value, bool ranged, int min, int max);
  void Int(SpinEdit* edit, int* value, bool ranged, int min, int max);
  bool Prompt(QWidget* control, const QString& text);

  bool RefuseText(QWidget* control, const QString& text, const CodePage& page, size_t at);

  QWidget* owner_;
  std::vector<Binding> bindings_;
  bool textRefused_ = false;
};

}  // namespace tagwright::ui
