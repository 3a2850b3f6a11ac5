#pragma once
// Printing the characters of a two-byte code table: one label per lead
// byte, each row holding every trail byte of the table. No Qt.
#include <optional>
#include <string>
#include <vector>

namespace tagwright {

struct TwoByteCodeTable {
  const char* name;        // "KS5601", ...
  const char* blockArea;   // what "Block Area :" shows
  const char* startBlock;  // "Start Block :" and "End Block :" as the table sets them
  const char* endBlock;
  std::vector<std::string> bitmapFonts;  // the font-name list, sorted
  int selectedFont;                      // index into bitmapFonts
  char vectorFont;                       // the vector font letter
  unsigned char allFirst;                // lead bytes printed by "Print all block character code"
  unsigned char allLast;
  unsigned char trailFirst;  // trail bytes of every row
  unsigned char trailLast;
};

// "KS5601" (0), "GB2312" (1), "BIG5" (2), "JIS" (3).
const std::vector<TwoByteCodeTable>& TwoByteCodeTables();
// The table of an index; the first table for an index out of range.
const TwoByteCodeTable& TwoByteCodeTableAt(int index);

// A block value: exactly two hexadecimal digits, either case.
std::optional<unsigned char> ParseBlockValue(const std::string& text);

struct TwoByteCodepageValues {
  int codeTable = 0;
  std::string startBlock = "A1";
  std::string endBlock = "F7";
  std::string blockArea = "A1 to F7";
  bool printAll = false;
  int fontType = 0;  // 0 "Bitmap Font", 1 "Vector Font"
  std::string bitmapFont = "d";
  std::string vectorWidth = "35";  // copied into the command as typed
  std::string vectorHeight = "35";
};

enum class CodepageError { None, StartBlock, EndBlock };

struct CodepageLabels {
  CodepageError error = CodepageError::None;
  std::vector<std::string> buffers;  // one buffer, one write, one label per lead byte
};

// The row prefix: "T20,20," font ",1,1,0,0,N,N,'" for the bitmap font, or
// "V20,20," letter "," width "," height ",1,N,N,N,0,L,0,'" for the vector font.
std::string CodepageRowPrefix(const TwoByteCodepageValues& values);

// The labels "Print Characters" sends: for each lead byte L of the range,
// prefix, the pairs L T for every trail byte T, "'" CR "P1" CR. A bad Start
// (checked first) or End gives the error and no buffers; a range whose
// first byte is above its last gives no buffers and no error.
CodepageLabels BuildCodepageLabels(const TwoByteCodepageValues& values);

}  // namespace tagwright
