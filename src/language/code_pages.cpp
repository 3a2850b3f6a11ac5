/*
 * Holds the code page tables and the views the rest of the program gets of them. BANK and TWO_BYTE
 * own the entries; TEXT is a list of pointers into both, leaving out the bank entries that have no
 * iconv name. Lookups by name go through TEXT, so they find only pages that text can be written
 * in.
 */
#include "language/code_pages.h"

#include <array>
#include <cctype>

namespace tagwright {

namespace {

// The position is the bank value, so entries must not be reordered or removed; DefaultTextCodePage
// also relies on WPC1252 being at index 7.
constexpr std::array<CodePage, 24> BANK = {{
    {"Factory Default CodePage", "", "", false},
    {"PC437 - USA", "PC437", "CP437", false},
    {"PC850 - Latin 1", "PC850", "CP850", false},
    {"PC852 - Latin 2", "PC852", "CP852", false},
    {"PC860 - Portuguese", "PC860", "CP860", false},
    {"PC863 - Canadian French", "PC863", "CP863", false},
    {"PC865 - Nordic", "PC865", "CP865", false},
    {"WPC1252 - Latin I", "WPC1252", "CP1252", false},
    {"PC865 + WPC1252 - European Combined", "", "", false},
    {"PC857 - Turkish", "PC857", "CP857", false},
    {"PC737 - Greek", "PC737", "CP737", false},
    {"WPC1250 - Latin 2", "WPC1250", "CP1250", false},
    {"WPC1253 - Greek", "WPC1253", "CP1253", false},
    {"WPC1254 - Turkish", "WPC1254", "CP1254", false},
    {"PC855 - Cyrillic", "PC855", "CP855", false},
    {"PC862 - Hebrew", "PC862", "CP862", false},
    {"PC866 - Cyrillic", "PC866", "CP866", false},
    {"WPC1251 - Cyrillic", "WPC1251", "CP1251", false},
    {"WPC1255 - Hebrew", "WPC1255", "CP1255", false},
    // Code page 928 is the Greek national standard, the same table as ISO 8859-7.
    {"PC928 -  Greek", "PC928", "ISO-8859-7", false},
    {"PC864 -  Arabic", "PC864", "CP864", false},
    {"PC775 - Baltic Dos", "PC775", "CP775", false},
    {"WPC1257 - Baltic Windows", "WPC1257", "CP1257", false},
    {"PC858 - Latin 1 + Euro", "PC858", "CP858", false},
}};

// The tables of the "2 Byte Codepage" window; KS5601 is written as EUC-KR
// and JIS as Shift_JIS.
constexpr std::array<CodePage, 4> TWO_BYTE = {{
    {"KS5601", "KS5601", "EUC-KR", true},
    {"GB2312", "GB2312", "GB2312", true},
    {"BIG5", "BIG5", "BIG5", true},
    {"JIS", "JIS", "SHIFT_JIS", true},
}};

// Counted at compile time because it is the array size of TEXT: 22 of the 24 bank entries and 4
// two-byte tables make 26.
constexpr size_t TEXT_COUNT = [] {
  size_t n = TWO_BYTE.size();
  for (const CodePage& page : BANK)
    if (!page.iconvName.empty()) ++n;
  return n;
}();

// The filter must match the one in TEXT_COUNT, or the list would overrun or end in null pointers.
const std::array<const CodePage*, TEXT_COUNT> TEXT = [] {
  std::array<const CodePage*, TEXT_COUNT> list{};
  size_t n = 0;
  for (const CodePage& page : BANK)
    if (!page.iconvName.empty()) list[n++] = &page;
  for (const CodePage& page : TWO_BYTE) list[n++] = &page;
  return list;
}();

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // toupper is undefined for negative values other than EOF, hence the casts to unsigned char.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::span<const CodePage> BankCodePages() { return BANK; }

std::span<const CodePage* const> TextCodePages() { return TEXT; }

const CodePage& DefaultTextCodePage() { return BANK[7]; }

// Either the full item text or the short name must match in whole; a part such as "PC" finds
// nothing.
const CodePage* FindTextCodePage(std::string_view name) {
  for (const CodePage* page : TEXT)
    if (SameLetters(name, page->item) || SameLetters(name, page->shortName)) return page;
  return nullptr;
}

}  // namespace tagwright
