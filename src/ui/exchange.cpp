#include "ui/exchange.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "language/text_codec.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright::ui {

QString IntegerPrompt() { return QStringLiteral("Please enter an integer."); }
QString IntegerRangePrompt(int min, int max) {
  return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
}
QString NumberPrompt() { return QStringLiteral("Please enter a number."); }
QString NumberRangePrompt(double min, double max) {
  // Six significant digits, as in FormatFloat(): 101.6 stays "101.6", while 1234567 becomes
  // "1.23457e+06".
  return QStringLiteral("Please enter a number between %1 and %2.")
      .arg(QString::number(min, 'g', 6), QString::number(max, 'g', 6));
}
QString TextLengthPrompt(int maxChars) {
  return QStringLiteral("Please enter no more than %1 characters.").arg(maxChars);
}

// Writes value only on success, which is how a field keeps its old number when the text is
// refused.
bool ParseInteger(const QString& text, int& value) {
  const QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.isEmpty()) return false;
  const char* begin = bytes.constData();
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(begin, &end, 10);
  // Refuses text without digits, text with something left over such as "12a", and numbers too
  // large for long long.
  if (end == begin || *end != '\0' || errno == ERANGE) return false;
  if (!(bytes[0] == '-' || bytes[0] == '+' || (bytes[0] >= '0' && bytes[0] <= '9'))) return false;
  // Parsed in a wider type so that "3000000000" can be recognised as too large for an int instead
  // of being cut down.
  if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool ParseFloat(const QString& text, float& value) {
  const QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.isEmpty()) return false;
  const char first = bytes[0];
  // strtod() also reads words such as "inf" and "nan"; the first character rules them out, and the
  // isfinite() test below catches them behind a sign.
  if (!(first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9'))) return false;
  const char* begin = bytes.constData();
  char* end = nullptr;
  double parsed = std::strtod(begin, &end);
  if (end == begin || *end != '\0' || !std::isfinite(parsed)) return false;
  // A finite double can still exceed float: "1e39" is refused here, before a cast whose result
  // would be undefined.
  if (std::fabs(parsed) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(parsed);
  return true;
}

QString FormatFloat(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

void DataExchange::Add(QWidget* control, std::function<bool()> take, std::function<void()> show) {
  // The position in this list decides which bad field is prompted first.
  bindings_.push_back({control, std::move(take), std::move(show)});
}

bool DataExchange::Prompt(QWidget* control, const QString& text) {
  Messages().Show(owner_, text, APPLICATION_NAME, MessageIcon::Exclamation);
  // Focus moves after the message has been shown, and the bad text is selected in line and spin
  // edits so that typing replaces it.
  control->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  if (auto* spin = qobject_cast<SpinEdit*>(control)) spin->selectAll();
  // The result is fixed so that a take closure can prompt and refuse in one return statement.
  return false;
}

// Holds the integer rules once for both edit types, which differ just in how their text is read
// and set. With a range of 1 to 10, "20" stores 20 and then prompts for the range, while "abc"
// prompts for an integer and leaves the field alone.
void DataExchange::BindInt(QWidget* control, std::function<QString()> get, std::function<void(const QString&)> set,
                           int* value, bool ranged, int min, int max) {
  Add(
      control,
      [=, this] {
        int parsed = 0;
        // The range prompt is for a number out of range; text that is no
        // number at all gets the plain one.
        if (!ParseInteger(get(), parsed)) return Prompt(control, IntegerPrompt());
        *value = parsed;  // taken as typed, then refused when out of range, as the standard check does
        if (ranged && (parsed < min || parsed > max)) return Prompt(control, IntegerRangePrompt(min, max));
        return true;
      },
      [=] { set(QString::number(*value)); });
}

// With ranged false the two zeros are ignored.
void DataExchange::Int(QLineEdit* edit, int* value) { Int(edit, value, false, 0, 0); }
void DataExchange::Int(QLineEdit* edit, int* value, int min, int max) { Int(edit, value, true, min, max); }
void DataExchange::Int(SpinEdit* edit, int* value) { Int(edit, value, false, 0, 0); }
void DataExchange::Int(SpinEdit* edit, int* value, int min, int max) { Int(edit, value, true, min, max); }

void DataExchange::Int(QLineEdit* edit, int* value, bool ranged, int min, int max) {
  BindInt(
      edit, [edit] { return edit->text(); }, [edit](const QString& t) { edit->setText(t); }, value, ranged, min, max);
}

void DataExchange::Int(SpinEdit* edit, int* value, bool ranged, int min, int max) {
  BindInt(
      edit, [edit] { return edit->Text(); }, [edit](const QString& t) { edit->SetText(t); }, value, ranged, min, max);
}

void DataExchange::Float(QLineEdit* edit, float* value) {
  Add(
      edit,
      [=, this] {
        float parsed = 0;
        if (!ParseFloat(edit->text(), parsed)) return Prompt(edit, NumberPrompt());
        *value = parsed;
        return true;
      },
      [=] { edit->setText(FormatFloat(*value)); });
}

void DataExchange::Float(QLineEdit* edit, float* value, float min, float max) {
  Add(
      edit,
      [=, this] {
        float parsed = 0;
        if (!ParseFloat(edit->text(), parsed)) return Prompt(edit, NumberPrompt());
        *value = parsed;  // taken as typed, then refused when out of range, as for integers
        if (parsed < min || parsed > max) return Prompt(edit, NumberRangePrompt(min, max));
        return true;
      },
      [=] { edit->setText(FormatFloat(*value)); });
}

void DataExchange::Text(QLineEdit* edit, std::string* value, int maxChars) {
  Add(
      edit,
      [=, this] {
        std::string bytes = ToBytes(edit->text());
        // The limit counts bytes after conversion. With maxChars 3, "ABCD" stores "ABC" and is
        // then refused; a negative limit skips the check.
        if (maxChars >= 0 && static_cast<int>(bytes.size()) > maxChars) {
          *value = bytes.substr(0, static_cast<size_t>(maxChars));
          return Prompt(edit, TextLengthPrompt(maxChars));
        }
        *value = bytes;
        return true;
      },
      [=] { edit->setText(FromBytes(*value)); });
}

void DataExchange::Text(QPlainTextEdit* edit, std::string* value) {
  Add(
      edit,
      [=] {
        // The raw text: toPlainText() would turn a non-breaking space into
        // a blank. Only the block and line separators become line breaks.
        QString text = edit->document()->toRawText();
        // The raw text marks block ends with Unicode separators, which have to be replaced before
        // the conversion to bytes.
        for (QChar& c : text) {
          if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
        }
        *value = ToBytes(text);
        return true;
      },
      [=] { edit->setPlainText(FromBytes(*value)); });
}

namespace {

std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

QString TextOfBytes(const std::string& bytes, const CodePage& page) {
  const std::u16string text = TextCodec::Of(page).Decode(bytes);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

bool DataExchange::RefuseText(QWidget* control, const QString& text, const CodePage& page, size_t at) {
  const std::u16string_view units = Units(text);
  ShowWarning(owner_, QString::fromStdString(UnencodableMessage(page, CharacterAt(units, at), LineAt(units, at))));
  control->setFocus(Qt::OtherFocusReason);
  textRefused_ = true;
  return false;
}

void DataExchange::TextIn(QLineEdit* edit, std::string* value, const CodePage* const* page, const int* room) {
  Add(
      edit,
      [=, this] {
        const QString text = edit->text();
        std::string bytes;
        if (const auto missing = TextCodec::Of(**page).Encode(Units(text), bytes))
          return RefuseText(edit, text, **page, missing->index);
        if (room != nullptr && *room > 0 && bytes.size() > static_cast<size_t>(*room) && !text.isEmpty()) {
          const size_t last = static_cast<size_t>(text.size()) - 1;
          const size_t at = last > 0 && text[static_cast<qsizetype>(last)].isLowSurrogate() ? last - 1 : last;
          ShowWarning(owner_, QString::fromStdString(TooWideMessage(**page, CharacterAt(Units(text), at), bytes.size(),
                                                                    static_cast<size_t>(*room))));
          edit->setFocus(Qt::OtherFocusReason);
          textRefused_ = true;
          return false;
        }
        *value = std::move(bytes);
        return true;
      },
      [=] { edit->setText(TextOfBytes(*value, **page)); });
}

void DataExchange::TextIn(QPlainTextEdit* edit, std::string* value, const CodePage* const* page) {
  Add(
      edit,
      [=, this] {
        QString text = edit->document()->toRawText();
        for (QChar& c : text) {
          if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
        }
        std::string bytes;
        if (const auto missing = TextCodec::Of(**page).Encode(Units(text), bytes))
          return RefuseText(edit, text, **page, missing->index);
        *value = std::move(bytes);
        return true;
      },
      [=] { edit->setPlainText(TextOfBytes(*value, **page)); });
}

void DataExchange::ReceivedText(QLineEdit* edit, const std::string* value) {
  Add(
      edit, [] { return true; },
      [=] {
        // Works on a copy, since the field must keep the line end it was received with: "OK\r\n"
        // is shown as "OK" but stays four bytes.
        std::string shown = *value;
        while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.pop_back();
        edit->setText(FromBytes(shown));
      });
}

void DataExchange::ComboIndex(QComboBox* combo, int* index) {
  ComboPosition(
      combo, [=] { return *index; }, [=](int position) { *index = position; });
}

void DataExchange::ComboPosition(QComboBox* combo, std::function<int()> get, std::function<void(int)> set) {
  Add(
      combo,
      [=] {
        set(combo->currentIndex());
        return true;
      },
      [=] { combo->setCurrentIndex(get()); });
}

void DataExchange::ComboText(QComboBox* combo, std::string* text) {
  Add(
      combo,
      [=] {
        *text = ToBytes(combo->currentText());
        return true;
      },
      [=] {
        // A text that is not in the list gives -1, so the combo shows no choice rather than a
        // wrong one.
        int found = combo->findText(FromBytes(*text));
        combo->setCurrentIndex(found);
      });
}

void DataExchange::Radio(const std::vector<QAbstractButton*>& buttons, int* index) {
  RadioPosition(
      buttons, [=] { return *index; }, [=](int position) { *index = position; });
}

void DataExchange::RadioPosition(const std::vector<QAbstractButton*>& buttons, std::function<int()> get,
                                 std::function<void(int)> set) {
  if (buttons.empty()) return;
  Add(
      buttons.front(),
      [=] {
        int position = -1;
        for (size_t i = 0; i < buttons.size(); ++i)
          if (buttons[i]->isChecked()) position = static_cast<int>(i);
        set(position);
        return true;
      },
      [=] {
        const int index = get();
        for (size_t i = 0; i < buttons.size(); ++i) {
          bool on = static_cast<int>(i) == index;
          // Exclusive groups refuse to uncheck their checked button directly.
          if (!on && buttons[i]->isChecked()) {
            bool exclusive = buttons[i]->autoExclusive();
            buttons[i]->setAutoExclusive(false);
            buttons[i]->setChecked(false);
            buttons[i]->setAutoExclusive(exclusive);
          }
          if (on) buttons[i]->setChecked(true);
        }
      });
}

void DataExchange::Check(QAbstractButton* box, bool* flag) {
  Add(
      box,
      [=] {
        *flag = box->isChecked();
        return true;
      },
      [=] { box->setChecked(*flag); });
}

void DataExchange::Slider(QAbstractSlider* slider, int* position) {
  Add(
      slider,
      [=] {
        *position = slider->value();
        return true;
      },
      [=] { slider->setValue(*position); });
}

bool DataExchange::Take() {
  textRefused_ = false;
  for (Binding& b : bindings_)
    if (!b.take()) return false;
  return true;
}

bool DataExchange::Take(const std::vector<QWidget*>& controls) {
  textRefused_ = false;
  for (Binding& b : bindings_) {
    bool wanted = false;
    for (QWidget* c : controls) wanted = wanted || c == b.control;
    if (wanted && !b.take()) return false;
  }
  return true;
}

void DataExchange::Show() {
  // Show() has no checks, so a field holding an out-of-range number is handed to its control as it
  // stands.
  for (Binding& b : bindings_) b.show();
}

}  // namespace tagwright::ui
