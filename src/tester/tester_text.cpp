/*
 * Converts command text between bytes, the edit box and the clipboard, one character at a time.
 * Visible symbols stand for lone control characters inside the box, and CR LF pairs become single
 * line breaks.
 */
#include "tester/tester_text.h"

namespace tagwright {

namespace {
bool IsLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}
}  // namespace

QString CommandTextToBox(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The pair is tested before the lone CR and its LF is skipped, so "A\r\nB\rC" becomes A, a
    // line break, B, the CR symbol and C.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += QLatin1Char('\n');
      ++i;
    } else if (c == '\r') {
      out += QChar(LONE_CR_SYMBOL);
    } else if (c == '\n') {
      out += QChar(LONE_LF_SYMBOL);
    } else {
      // Going through unsigned char maps byte A1 to U+00A1 instead of a sign-extended value.
      out += QChar(c);
    }
  }
  return out;
}

std::string BoxToCommandText(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) + 16);
  for (QChar c : text) {
    if (IsLineBreak(c)) {
      out += "\r\n";
    } else if (c == QChar(LONE_CR_SYMBOL)) {
      // The symbols lie above 0xFF, so they must be recognised before the range test below turns
      // them into '?'.
      out += '\r';
    } else if (c == QChar(LONE_LF_SYMBOL)) {
      out += '\n';
    } else if (c.unicode() <= 0xFF) {
      out += static_cast<char>(c.unicode());
    } else {
      out += '?';
    }
  }
  return out;
}

// A lone LF and a line break both leave as "\n", so pasting the text back gives line breaks for
// both.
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
    } else if (c.unicode() <= 0xFF) {
      out += c;
    } else {
      // This also catches the two control symbols when they are pasted as characters.
      out += QLatin1Char('?');
    }
  }
  return out;
}

}  // namespace tagwright
