/*
 * Converts text between the printer's code pages and UTF-16, and holds the UTF-8 helpers and error
 * messages that go with it. iconv is used only while a codec is being built: the constructor tries
 * the bytes and byte pairs one by one and stores the results in lookup tables, from which decoding
 * then works. TextCodec::Of builds the codec of a page at its first use and keeps it. EncodeUtf8In
 * chains the steps, from UTF-8 to UTF-16 and on to the page's bytes.
 */
#include "language/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace tagwright {

namespace {

// One iconv conversion, opened for the building of a table.
class Converter {
 public:
  // iconv_open takes the target encoding first, then the source.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input and flushes the state; false when the input
  // is no complete, convertible text.
  bool Convert(const char* in, size_t inLength, char* out, size_t outRoom, size_t& outLength) {
    // Puts the descriptor back in its initial state, so that a failed earlier conversion can't
    // affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* inAt = const_cast<char*>(in);
    size_t inLeft = inLength;
    char* outAt = out;
    size_t outLeft = outRoom;
    // A positive result counts characters converted irreversibly and is accepted here; the
    // constructor's round-trip check turns such cases away.
    if (iconv(cd_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    if (iconv(cd_, nullptr, nullptr, &outAt, &outLeft) == static_cast<size_t>(-1)) return false;
    outLength = static_cast<size_t>(outAt - out);
    return true;
  }

 private:
  iconv_t cd_;
};

// The one character that bytes stand for in a table, or 0.
char32_t DecodeOne(Converter& decoder, const char* bytes, size_t length) {
  char out[32];
  size_t outLength = 0;
  // UTF-32LE writes four bytes a character, so any other length means that the bytes gave no
  // character or several.
  if (!decoder.Convert(bytes, length, out, sizeof out, outLength) || outLength != 4) return 0;
  const auto* u = reinterpret_cast<const unsigned char*>(out);
  // The top byte is cast first because shifting it as an int could reach the sign bit.
  return static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | static_cast<uint32_t>(u[3]) << 24);
}

// The bytes a table writes for one character.
std::string EncodeOne(Converter& encoder, char32_t c) {
  const unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                               static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
  char out[32];
  size_t outLength = 0;
  if (!encoder.Convert(reinterpret_cast<const char*>(in), 4, out, sizeof out, outLength)) return {};
  return std::string(out, outLength);
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

// The map is keyed by the page's address, so a copy of a CodePage would get a codec of its own.
// The lock is held during the build, so a second caller waits instead of building the table twice.
// The codecs are held by pointer, so a returned reference stays valid as the map grows.
const TextCodec& TextCodec::Of(const CodePage& page) {
  static std::mutex lock;
  static std::map<const CodePage*, std::unique_ptr<TextCodec>> built;
  const std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<TextCodec>& codec = built[&page];
  if (!codec) codec.reset(new TextCodec(page));
  return *codec;
}

TextCodec::TextCodec(const CodePage& page) : page_(page), single_(256, 0), encode_(65536, NONE) {
  if (page.twoByte) pairs_.assign(65536, 0);
  const std::string name(page.iconvName);
  Converter decoder("UTF-32LE", name.c_str());
  Converter encoder(name.c_str(), "UTF-32LE");
  for (unsigned b = 0; b < 0x80; ++b) single_[b] = static_cast<char16_t>(b);
  if (!decoder.ok() || !encoder.ok()) return;  // every byte above ASCII stands for itself
  // A character enters the table only when the table writes it back as the
  // same bytes, so that decoding and encoding stay each other's reverse.
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    const char32_t c = DecodeOne(decoder, &byte, 1);
    // Characters above U+FFFF don't fit a char16_t and are passed as 0, which Add refuses.
    if (c != 0 && EncodeOne(encoder, c) == std::string(1, byte)) Add(0, b, static_cast<char16_t>(c <= 0xFFFF ? c : 0));
  }
  if (page.twoByte) {
    for (unsigned lead = 0x81; lead < 0xFF; ++lead) {
      // A byte that is a character by itself can't start a pair, as with the half-width katakana
      // of Shift_JIS. This needs the single bytes to be entered first, and the filling of unused
      // bytes to come after this loop.
      if (single_[lead] != 0) continue;
      for (unsigned trail = 0x21; trail < 0xFF; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        const char32_t c = DecodeOne(decoder, pair, 2);
        if (c != 0 && EncodeOne(encoder, c) == std::string(pair, 2))
          Add(lead, trail, static_cast<char16_t>(c <= 0xFFFF ? c : 0));
      }
    }
  }
  // Every byte that starts no character stands for itself.
  for (unsigned b = 0x80; b < 0x100; ++b)
    if (single_[b] == 0) {
      // Lead bytes get an entry here too, so a lead byte without a valid trail byte still decodes
      // to one character.
      single_[b] = ByteOfItsOwn(static_cast<unsigned char>(b));
      encode_[single_[b]] = static_cast<uint16_t>(b);
    }
}

// A lead of 0 marks a single byte, whose value is then in trail. The first bytes entered for a
// character keep it; later ones are ignored.
void TextCodec::Add(unsigned lead, unsigned trail, char16_t c) {
  // Not ASCII (always one byte of itself), no surrogate, and none of the
  // characters that stand for bytes of their own, but the byte's own.
  if (c < 0x80 || IsSurrogate(c) || encode_[c] != NONE) return;
  const bool own = (c >= 0x80 && c < 0xA0) || (c >= 0xF780 && c <= 0xF7FF);
  if (own && !(lead == 0 && c == ByteOfItsOwn(static_cast<unsigned char>(trail)))) return;
  if (lead == 0) {
    single_[trail] = c;
    encode_[c] = static_cast<uint16_t>(trail);
  } else {
    // Lead and trail form a 16-bit index: 0xB0 and 0xA1 give 0xB0A1, which is also the value
    // stored for encoding.
    pairs_[lead << 8 | trail] = c;
    encode_[c] = static_cast<uint16_t>(lead << 8 | trail);
  }
}

void TextCodec::Decode(std::string_view bytes, std::u16string& out) const { DecodePiece(bytes, bytes.size(), out); }

// Appends to out and returns the number of bytes used, which can be room + 1: with room 4 and a
// pair at bytes 3 and 4 it returns 5. The caller has to go on from the returned position. It
// should also pass the bytes beyond room, since a pair cut off at the end of bytes is decoded as a
// single byte.
size_t TextCodec::DecodePiece(std::string_view bytes, size_t room, std::u16string& out) const {
  out.reserve(out.size() + std::min(room, bytes.size()) + 1);
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  for (; i < n && i < room; ++i) {
    const unsigned char c = b[i];
    if (c >= 0x80 && !pairs_.empty() && i + 1 < n) {
      const char16_t pair = pairs_[static_cast<size_t>(c) << 8 | b[i + 1]];
      if (pair != 0) {
        out += pair;
        ++i;
        continue;
      }
    }
    out += single_[c];
  }
  return i;
}

std::u16string TextCodec::Decode(std::string_view bytes) const {
  std::u16string out;
  Decode(bytes, out);
  return out;
}

// Stops at the first unit that can't be encoded; what was appended to out before it stays there.
// The index counts UTF-16 units, while CharacterAt joins a surrogate pair so that the whole
// character is reported.
std::optional<Unencodable> TextCodec::Encode(std::u16string_view text, std::string& out) const {
  out.reserve(out.size() + text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!EncodeUnit(text[i], out)) return Unencodable{i, CharacterAt(text, i)};
  return std::nullopt;
}

// The lead byte tells the length and each further byte carries six bits: U+20AC becomes E2 82 AC.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Strict decoding: one malformed sequence makes the whole result empty, with no replacement
// characters.
std::optional<std::u16string> Utf16OfUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = b[i];
    size_t length = 0;
    char32_t c = 0;
    // The smallest value that needs this length. It rejects overlong forms: C0 80 decodes to 0,
    // which is below 0x80.
    char32_t least = 0;
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Checked before the loop so that a sequence cut off at the end isn't read past the input.
    if (i + length > n) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (b[i + k] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // Splits the 20 bits left after the subtraction: U+1F600 gives 0xF600, then D83D and DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    i += length;
  }
  return out;
}

// A byte order mark decides at once, without a look at the rest. Pure ASCII gives false, since
// nothing in it points to UTF-8.
bool LooksLikeUtf8Text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
  bool multiByte = false;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      multiByte = true;
      break;
    }
  return multiByte && Utf16OfUtf8(bytes).has_value();
}

std::optional<Unencodable> EncodeUtf8In(const CodePage& page, std::string_view utf8, std::string& out) {
  const std::optional<std::u16string> text = Utf16OfUtf8(utf8);
  // Malformed UTF-8 is reported as index 0 and character 0, and out is left untouched.
  if (!text) return Unencodable{0, 0};
  return TextCodec::Of(page).Encode(*text, out);
}

int LineAt(std::u16string_view text, size_t index) {
  int line = 1;
  for (size_t i = 0; i < index && i < text.size(); ++i)
    if (text[i] == u'\n' || text[i] == u'\u2029' || text[i] == u'\u2028') ++line;
  return line;
}

char32_t CharacterAt(std::u16string_view text, size_t index) {
  if (index >= text.size()) return 0;
  const char16_t c = text[index];
  // Only a high surrogate followed by a low one is joined; a lone surrogate is returned as it is.
  if (c >= 0xD800 && c < 0xDC00 && index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF)
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
  return c;
}

namespace {
std::string CodeOf(char32_t c) {
  char code[16];
  // Pads to at least four digits, as in U+00E9; longer codes keep all their digits and still fit
  // the buffer.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return code;
}
}  // namespace

std::string TooWideMessage(const CodePage& page, char32_t character, size_t bytes, size_t room) {
  return "The character \"" + Utf8Of(character) + "\" (" + CodeOf(character) + ") takes " + std::to_string(bytes) +
         " bytes in the code page \"" + std::string(page.item) + "\"; the box holds " + std::to_string(room) + ".";
}

std::string UnencodableMessage(const CodePage& page, char32_t character, int line) {
  return "The character \"" + Utf8Of(character) + "\" (" + CodeOf(character) + ") in line " + std::to_string(line) +
         " is not in the code page \"" + std::string(page.item) + "\".";
}

}  // namespace tagwright
