#include "cli/escapes.h"

#include "language/code_pages.h"
#include "language/text_codec.h"
#include "port/byte_trace.h"

namespace tagwright::cli {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool DecodeEscapes(const std::string& text, std::string& bytes, std::string& error) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) {
      error = "a \\ at the end of the text escapes nothing (write \\\\ for a backslash)";
      return false;
    }
    const char e = text[++i];
    if (e == 'r') {
      out += '\r';
    } else if (e == 'n') {
      out += '\n';
    } else if (e == '\\') {
      out += '\\';
    } else if (e == 'x') {
      const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        error = "\\x wants two hexadecimal digits";
        return false;
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      error = std::string("unknown escape \\") + e + " (the escapes are \\r, \\n, \\xHH and \\\\)";
      return false;
    }
  }
  bytes = out;
  return true;
}

bool EncodeTextIn(const std::string& codePage, const std::string& text, std::string& bytes, std::string& error) {
  const CodePage* page = FindTextCodePage(codePage);
  if (page == nullptr) {
    error = "--code-page does not know \"" + codePage +
            "\" (a name of the printer's code page list, or PC437, WPC1252, BIG5 ...)";
    return false;
  }
  std::string encoded;
  if (const std::optional<Unencodable> missing = EncodeUtf8In(*page, text, encoded)) {
    if (missing->character == 0) {
      error = "the text is not UTF-8, so --code-page cannot convert it";
    } else {
      const std::u16string units = Utf16OfUtf8(text).value_or(std::u16string());
      error = UnencodableMessage(*page, missing->character, LineAt(units, missing->index));
    }
    return false;
  }
  return DecodeEscapes(encoded, bytes, error);
}

std::string HexPairs(const std::string& bytes) {
  const std::string hex = HexBytes(bytes.data(), bytes.size());
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (i) out += ' ';
    out.append(hex, i, 2);
  }
  return out;
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += Utf8Of(c);
  return out;
}

bool Utf8ToLatin1(const std::string& text, std::string& bytes) {
  const std::optional<std::u16string> units = Utf16OfUtf8(text);
  if (!units) return false;
  std::string out;
  for (char16_t u : *units) {
    if (u > 0xFF) return false;  // a character the printer's 8-bit fields cannot hold
    out += static_cast<char>(u);
  }
  bytes = out;
  return true;
}

}  // namespace tagwright::cli
