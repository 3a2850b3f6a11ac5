#include "cli/escapes.h"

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

std::string HexPairs(const std::string& bytes) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

}  // namespace tagwright::cli
