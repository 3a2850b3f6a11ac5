#pragma once
// The printer's code pages: the default code page list of its memory bank
// (the bank value is the index) and the two-byte tables, with the names
// the windows show and the system converter's name of each table. No Qt.
#include <span>
#include <string_view>

namespace tagwright {

struct CodePage {
  std::string_view item;       // the list's item text: "PC437 - USA"
  std::string_view shortName;  // "PC437"; empty for an entry that is no table
  std::string_view iconvName;  // the table as iconv knows it; empty when text cannot use it
  bool twoByte;                // ASCII as one byte, other characters as one or two
};

// The bank's list in bank order: "Factory Default CodePage" (0) to
// "PC858 - Latin 1 + Euro" (23).
std::span<const CodePage> BankCodePages();

// The code pages a text can be written in, in the order the tester lists
// them: every bank entry with a table of its own (not the factory default,
// not the combined one), then "KS5601", "GB2312", "BIG5" and "JIS".
std::span<const CodePage* const> TextCodePages();

// "WPC1252 - Latin I".
const CodePage& DefaultTextCodePage();

// The text code page of a name: its item text or its short form ("PC437",
// "WPC1252", "BIG5"), letters of either case. Null for any other name.
const CodePage* FindTextCodePage(std::string_view name);

}  // namespace tagwright
