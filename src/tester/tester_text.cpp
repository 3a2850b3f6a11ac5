#include "tester/tester_text.h"

namespace tagwright {

namespace {
bool IsLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}
}  // namespace

bool IsBoxLineCharacter(QChar c) { return IsLineBreak(c) || c == QChar(LONE_CR_SYMBOL) || c == QChar(LONE_LF_SYMBOL); }

QString CharactersToBox(std::u16string_view characters) {
  QString out;
  out.reserve(static_cast<qsizetype>(characters.size()));
  for (size_t i = 0; i < characters.size(); ++i) {
    const char16_t c = characters[i];
    if (c == u'\r' && i + 1 < characters.size() && characters[i + 1] == u'\n') {
      out += QLatin1Char('\n');
      ++i;
    } else if (c == u'\r') {
      out += QChar(LONE_CR_SYMBOL);
    } else if (c == u'\n') {
      out += QChar(LONE_LF_SYMBOL);
    } else {
      out += QChar(c);
    }
  }
  return out;
}

QString CommandTextToBox(std::string_view bytes, const TextCodec& codec) {
  return CharactersToBox(codec.Decode(bytes));
}

std::optional<Unencodable> BoxToCommandText(const QString& text, const TextCodec& codec, std::string& out,
                                            std::optional<char> standIn) {
  std::optional<Unencodable> first;
  out.reserve(out.size() + static_cast<size_t>(text.size()) + 16);
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t n = static_cast<size_t>(text.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = units[i];
    if (c == u'\n' || c == u'\u2029' || c == u'\u2028') {
      out += "\r\n";
    } else if (c == LONE_CR_SYMBOL) {
      out += '\r';
    } else if (c == LONE_LF_SYMBOL) {
      out += '\n';
    } else if (!codec.EncodeUnit(c, out)) {
      const std::u16string_view all(units, n);
      if (!first) first = Unencodable{i, CharacterAt(all, i)};
      if (!standIn) return first;
      out += *standIn;
      if (CharacterAt(all, i) > 0xFFFF) ++i;  // both halves of the pair
    }
  }
  return first;
}

QString BoxToClipboard(const QString& selection) {
  QString out;
  out.reserve(selection.size());
  for (QChar c : selection) {
    if (IsLineBreak(c))
      out += QLatin1Char('\n');
    else if (c == QChar(LONE_CR_SYMBOL))
      out += QLatin1Char('\r');
    else if (c == QChar(LONE_LF_SYMBOL))
      out += QLatin1Char('\n');
    else
      out += c;
  }
  return out;
}

QString ClipboardToBox(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
      out += QLatin1Char('\n');
      ++i;
    } else if (c == QLatin1Char('\r')) {
      out += QChar(LONE_CR_SYMBOL);
    } else if (IsLineBreak(c)) {
      out += QLatin1Char('\n');
    } else if (c.unicode() == 0) {
      // A zero byte cannot be part of the command text.
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tagwright
