#pragma once
// Text in a code page and back. Every byte string decodes to characters
// and encodes back to the same bytes: a byte that the table leaves
// undefined (or that starts no character of a two-byte table) becomes a
// character of its own, the C1 control of the same value for 0x80 to 0x9F
// and a private-use character (U+F700 + byte) otherwise. ASCII is always
// one byte of itself. The tables are read from the system's converter
// (iconv) once per code page. No Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/code_pages.h"

namespace tagwright {

// The first character of a text that a code page cannot write.
struct Unencodable {
  size_t index = 0;  // its place in the UTF-16 text
  char32_t character = 0;
};

class TextCodec {
 public:
  // The codec of a text code page (one of TextCodePages()); built when
  // first asked for, then shared.
  static const TextCodec& Of(const CodePage& page);

  const CodePage& Page() const { return page_; }

  // Appends the characters of bytes (UTF-16) to out.
  void Decode(std::string_view bytes, std::u16string& out) const;
  std::u16string Decode(std::string_view bytes) const;
  // Decodes the characters that start in the first `room` bytes (a last
  // two-byte character may reach one byte beyond); returns the bytes read.
  size_t DecodePiece(std::string_view bytes, size_t room, std::u16string& out) const;

  // Appends the bytes of text to out, up to the first character the code
  // page cannot write, which is returned (out then holds the bytes before it).
  std::optional<Unencodable> Encode(std::u16string_view text, std::string& out) const;

  // One UTF-16 unit that is no surrogate: appends its bytes; false when the
  // code page has none for it.
  bool EncodeUnit(char16_t c, std::string& out) const {
    if (c < 0x80) {
      out += static_cast<char>(c);
      return true;
    }
    const uint16_t e = encode_[c];
    if (e == NONE) return false;
    if (e > 0xFF) out += static_cast<char>(e >> 8);
    out += static_cast<char>(e & 0xFF);
    return true;
  }

  // The character a byte stands for when it starts no character.
  static char16_t ByteOfItsOwn(unsigned char byte) {
    return byte < 0xA0 ? static_cast<char16_t>(byte) : static_cast<char16_t>(0xF700 + byte);
  }

 private:
  explicit TextCodec(const CodePage& page);
  void Add(unsigned lead, unsigned trail, char16_t c);

  static constexpr uint16_t NONE = 0xFFFF;
  const CodePage& page_;
  std::vector<char16_t> single_;  // byte -> character (0: none)
  std::vector<char16_t> pairs_;   // lead << 8 | trail -> character (0: none); two-byte tables only
  std::vector<uint16_t> encode_;  // character -> byte (< 0x100) or lead << 8 | trail; NONE
};

// The UTF-8 form of a character, for messages.
std::string Utf8Of(char32_t c);
// The UTF-16 form of UTF-8 text; nullopt when it is no valid UTF-8.
std::optional<std::u16string> Utf16OfUtf8(std::string_view utf8);

// Bytes that are most likely text from a UTF-8 editor: a byte-order mark at
// the start, or valid UTF-8 holding at least one multi-byte sequence.
bool LooksLikeUtf8Text(std::string_view bytes);

// UTF-8 text (a terminal's) to the bytes of a code page, appended to out.
// Fails at invalid UTF-8 (index 0, character 0) or at the first character
// the code page cannot write (its index in the UTF-16 form).
std::optional<Unencodable> EncodeUtf8In(const CodePage& page, std::string_view utf8, std::string& out);

// The line (from 1) of a place in a UTF-16 text whose lines end in LF or in
// a paragraph or line separator.
int LineAt(std::u16string_view text, size_t index);

// The message for a character that a code page cannot write, as UTF-8:
// The character "€" (U+20AC) in line 3 is not in the code page "PC437 - USA".
std::string UnencodableMessage(const CodePage& page, char32_t character, int line);

// The message for a character whose bytes do not fit where it is typed:
// The character "中" (U+4E2D) takes 2 bytes in the code page "BIG5"; the box holds 1.
std::string TooWideMessage(const CodePage& page, char32_t character, size_t bytes, size_t room);

// The character at a place of a UTF-16 text, a surrogate pair as one.
char32_t CharacterAt(std::u16string_view text, size_t index);

}  // namespace tagwright
