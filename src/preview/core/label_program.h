#pragma once
// The label commands of a command text, read the way the printer reads
// them, as what each printed label holds: its size and margins, and the
// texts, barcodes, lines and recalled images placed on it. Plain code: the
// drawing is done elsewhere. Whatever cannot be placed (an unknown command,
// a field out of range, a text without its closing quote) is listed with
// its line number and left out; nothing here throws or loops without bound.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tagwright {

// The label size when the text sets none: 4 by 6 inches at 8 dots a mm.
inline constexpr int PREVIEW_DEFAULT_WIDTH = 812;
inline constexpr int PREVIEW_DEFAULT_LENGTH = 1218;
// The largest label drawn, in dots (beyond any printer's media).
inline constexpr int PREVIEW_MAX_WIDTH = 3000;
inline constexpr int PREVIEW_MAX_LENGTH = 8000;
// How many labels one text can make; more are listed, not drawn.
inline constexpr int PREVIEW_MAX_LABELS = 200;
// The dots of all labels of one text together (one byte each when drawn).
inline constexpr long long PREVIEW_MAX_TOTAL_DOTS = 64LL * 1000 * 1000;

struct LabelProblem {
  int line = 0;  // 1-based
  std::string text;
};

// "T": a bitmap font. rotation is 0..3 (quarter turns clockwise).
struct BitmapTextItem {
  int x = 0, y = 0;
  int font = 0;  // index into BitmapFontTable
  int hMulti = 1, vMulti = 1, spaceR = 0;
  int rotation = 0;
  bool reverse = false, bold = false;
  std::string text;
};

// "V": the scalable font, sizes in dots.
struct VectorTextItem {
  int x = 0, y = 0;
  int width = 35, height = 35, fontSpace = 0;
  bool bold = false, reverse = false, italic = false;
  int rotation = 0;
  char justification = 'L';  // 'L', 'C', 'R'
  bool rightToLeft = false;
  std::string text;
};

// "B1": the symbology is an index into SYMBOLOGY_1D_NAMES.
struct Barcode1DItem {
  int x = 0, y = 0;
  int symbology = 0;
  int narrow = 2, wide = 7, height = 100;
  int rotation = 0;
  bool hri = true;
  int quietZone = -1;  // -1 when the command has none
  std::string data;
};

// "B2": MaxiCode ('M'), PDF417 ('P') or QR Code ('Q').
struct Barcode2DItem {
  int x = 0, y = 0;
  char symbology = 'M';
  int mode = 0;                  // MaxiCode mode (0, 2, 3, 4) or QR model (1, 2)
  int rows = 0, columns = 0;     // PDF417
  int ecl = 0;                   // PDF417 error correction level
  char ecc = 'M';                // QR Code 'L', 'M', 'Q', 'H'
  int compress = 0, origin = 0;  // PDF417
  bool hri = false;
  int moduleWidth = 3, barHeight = 10;  // PDF417; QR Code's module size is barHeight
  int rotation = 0;
  std::string data;
};

// "BD": 'O' fill, 'E' invert, 'D' clear, 'S' a line of the given
// thickness, 'B' a box outline of the given thickness.
struct BlockItem {
  int startX = 0, startY = 0, endX = 0, endY = 0;
  char type = 'O';
  int thickness = 1;
};

// "IR": a stored image recalled; only the printer holds its picture.
struct ImageRecallItem {
  int x = 0, y = 0;
  std::string name;
};

using LabelItemData =
    std::variant<BitmapTextItem, VectorTextItem, Barcode1DItem, Barcode2DItem, BlockItem, ImageRecallItem>;

struct LabelItem {
  int line = 0;
  LabelItemData data;
};

struct LabelPage {
  int width = PREVIEW_DEFAULT_WIDTH;
  int length = PREVIEW_DEFAULT_LENGTH;
  int marginX = 0, marginY = 0;
  std::vector<LabelItem> items;
  // The command lines of the items, each after its length: two labels of the
  // same size and margins whose item lines are the same draw the same,
  // wherever the lines stand in the text.
  std::string itemLines;
  // The print command that ends it: "P" copies "," sets; printed is false
  // for what follows the last print command.
  bool printed = false;
  int copies = 0;
  int sets = 0;
  int printLine = 0;
};

struct LabelProgram {
  std::vector<LabelPage> labels;  // the printed labels, then an unprinted one if it holds anything
  std::vector<LabelProblem> problems;
};

// Reads a command text (the bytes the tester sends). Lines end in CR, LF
// or CR LF, except inside a quoted text whose closing quote comes later.
// Reading stops after the print command of the label past the most drawn.
LabelProgram ReadLabelProgram(const std::string& commands);

// Reads one command text after another, as typing changes it, to the same
// result as ReadLabelProgram, reading again only the lines around what
// changed since the last text: from a checkpoint before the change up to
// the first line start after it from which the rest of the text is the
// same and the reading is in the state it was in there.
class LabelProgramReader {
 public:
  // Compares the text with a copy of the last one, then keeps a copy of it.
  const LabelProgram& Read(std::string_view commands);
  // Told that the text's first samePrefix and last sameSuffix bytes are
  // those of the last text read, compares nothing and keeps no copy (a Read
  // without them after it reads the whole text).
  const LabelProgram& Read(std::string_view commands, size_t samePrefix, size_t sameSuffix);
  const LabelProgram& Program() const { return program_; }
  LabelProgram TakeProgram();  // and starts afresh
  // The lines the last Read read.
  long LinesRead() const { return linesRead_; }

 private:
  // The reading's state at a line start.
  struct Checkpoint {
    size_t offset = 0;
    int number = 1;
    bool closersLeft = true;
    int width = PREVIEW_DEFAULT_WIDTH, length = PREVIEW_DEFAULT_LENGTH;
    int marginX = 0, marginY = 0;
    size_t items = 0, itemLines = 0;  // of the label being read
    size_t labels = 0, problems = 0;
    bool tooManyItems = false;
  };
  // Reads commands again where they differ from the last text, of size
  // oldSize, which they begin and end with for prefix and suffix bytes.
  const LabelProgram& ReadChanged(std::string_view commands, size_t prefix, size_t suffix, size_t oldSize);

  std::string text_;  // the last text, when kept_
  bool kept_ = true;
  size_t size_ = 0;  // of the last text
  LabelProgram program_;
  std::vector<Checkpoint> checkpoints_;
  bool capped_ = false;  // the reading stopped at stopOffset_, past the most labels
  size_t stopOffset_ = 0;
  bool stopClosersLeft_ = true;
  long linesRead_ = 0;
};

}  // namespace tagwright
