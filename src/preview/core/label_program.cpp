#include "preview/core/label_program.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "language/barcode_symbologies.h"

namespace tagwright {

namespace {

struct Line {
  int number = 0;
  std::string bytes;
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Where a quoted text that may span lines ends: at a quote (not escaped by
// a backslash) right before a line end or the end of the text; npos when
// there is none.
size_t FindSpanningCloser(std::string_view text, size_t from) {
  for (size_t j = from; j < text.size(); ++j) {
    if (text[j] == '\\') {
      ++j;
    } else if (text[j] == '\'' && (j + 1 == text.size() || IsLineEnd(text[j + 1]))) {
      return j;
    }
  }
  return std::string::npos;
}

// Line ends in text[from, to): CR LF, a lone CR and a lone LF count one each.
int LineEndsIn(std::string_view text, size_t from, size_t to) {
  int ends = 0;
  for (size_t j = from; j < to; ++j) {
    if (text[j] == '\n' || (text[j] == '\r' && (j + 1 >= to || text[j + 1] != '\n'))) ++ends;
  }
  return ends;
}

// Splits the text into command lines at CR LF, CR or LF, one line at a
// time. Only the data of a 2D barcode may hold line ends: its quoted text
// runs to a quote that ends a line. A text without one ends its line at the
// first line end; once a search has found none, none is looked for again,
// so the split stays linear whatever the text. Texts of the other commands
// are one line each, so an apostrophe typed in them does not swallow the
// lines that follow.
struct LineSplitter {
  std::string_view text;
  size_t at = 0;   // where the next line starts
  int number = 1;  // its number
  bool closersLeft = true;

  bool Next(Line& line) {
    if (at >= text.size()) return false;
    const size_t start = at;
    line.number = number;
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (closersLeft && text.compare(start, 2, "B2") == 0) {
      const size_t quote = text.substr(0, end).find('\'', start);
      if (quote != std::string::npos) {
        const size_t closer = FindSpanningCloser(text, quote + 1);
        if (closer == std::string::npos) {
          closersLeft = false;
        } else if (closer >= end) {
          number += LineEndsIn(text, end, closer);
          end = closer + 1;
        }
      }
    }
    line.bytes.assign(text.substr(start, end - start));
    at = end;
    // The line end: CR LF, CR or LF.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
    ++number;
    return true;
  }
};

// The fields of a command body: numbers and letters separated by commas,
// then optionally a quoted text (with \' and \\ standing for ' and \).
struct Fields {
  std::vector<std::string> values;
  bool hasText = false;
  bool textClosed = false;
  std::string text;
};

// The text of a quote: \' and \\ stand for ' and \.
std::string Unescape(const std::string& quoted) {
  std::string out;
  out.reserve(quoted.size());
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size() && (quoted[i + 1] == '\'' || quoted[i + 1] == '\\')) ++i;
    out += quoted[i];
  }
  return out;
}

// The quoted text runs from the quote that starts a field to the last quote
// of the command, so that an apostrophe inside it (the builders write the
// text as typed) stays part of it.
Fields SplitFields(const std::string& body) {
  Fields f;
  std::string current;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\'' && current.empty()) {
      f.hasText = true;
      const size_t last = body.rfind('\'');
      f.textClosed = last > i;
      if (f.textClosed) f.text = Unescape(body.substr(i + 1, last - i - 1));
      return f;
    }
    if (c == ',') {
      f.values.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty() || !f.values.empty()) f.values.push_back(current);
  return f;
}

std::optional<long> Number(const std::string& s) {
  if (s.empty() || s.size() > 12) return std::nullopt;
  size_t i = 0;
  if (s[0] == '+' || s[0] == '-') i = 1;
  if (i >= s.size()) return std::nullopt;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return std::nullopt;
  return std::strtol(s.c_str(), nullptr, 10);
}

// Reads the numbered fields one after the other, each within its limits;
// the first that fails names itself in the problem.
class FieldReader {
 public:
  FieldReader(const Fields& f, int line, std::vector<LabelProblem>& problems)
      : f_(f), line_(line), problems_(problems) {}

  bool Int(const char* name, long lo, long hi, int& out) {
    if (failed_) return false;
    if (next_ >= f_.values.size()) return Fail(std::string("the ") + name + " field is missing");
    const auto v = Number(f_.values[next_]);
    if (!v) return Fail(std::string("the ") + name + " field \"" + f_.values[next_] + "\" is not a number");
    if (*v < lo || *v > hi)
      return Fail(std::string("the ") + name + " field " + std::to_string(*v) + " is outside " + std::to_string(lo) +
                  " to " + std::to_string(hi));
    out = static_cast<int>(*v);
    ++next_;
    return true;
  }
  // One letter out of allowed.
  bool Letter(const char* name, const char* allowed, char& out) {
    if (failed_) return false;
    if (next_ >= f_.values.size()) return Fail(std::string("the ") + name + " field is missing");
    const std::string& v = f_.values[next_];
    if (v.size() != 1 || std::string(allowed).find(v[0]) == std::string::npos)
      return Fail(std::string("the ") + name + " field \"" + v + "\" is not one of " + allowed);
    out = v[0];
    ++next_;
    return true;
  }
  bool Text(std::string& out) {
    if (failed_) return false;
    if (!f_.hasText) return Fail("the quoted text is missing");
    if (!f_.textClosed) return Fail("the quoted text has no closing quote");
    out = f_.text;
    return true;
  }
  size_t Remaining() const { return f_.values.size() - next_; }
  bool Failed() const { return failed_; }

 private:
  bool Fail(const std::string& text) {
    failed_ = true;
    problems_.push_back({line_, text});
    return false;
  }
  const Fields& f_;
  int line_;
  std::vector<LabelProblem>& problems_;
  size_t next_ = 0;
  bool failed_ = false;
};

constexpr long POS = 100000;          // positions beyond this are no label's
constexpr size_t MAX_ITEMS = 100000;  // on one label

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

class Reader {
 public:
  explicit Reader(LabelProgram& program) : program_(program) {}
  // Past the most labels a text draws: what follows is not read.
  bool Capped() const { return tooManyLabels_; }

  void Read(const Line& line) {
    const std::string& s = line.bytes;
    line_ = line.number;
    bytes_ = &line.bytes;
    if (s.empty()) return;
    // Queries, memory-bank and RFID commands print nothing.
    if (s[0] == '^' || s[0] == '>' || s[0] == '~') return;
    if (StartsWith(s, "SW")) return LabelWidth(s.substr(2));
    if (StartsWith(s, "SL")) return LabelLength(s.substr(2));
    if (StartsWith(s, "SM")) return Margins(s.substr(2));
    if (StartsWith(s, "SS") || StartsWith(s, "SD") || s == "SOT" || s == "SOB" || StartsWith(s, "CS")) return;
    if (StartsWith(s, "B1")) return Barcode1D(s.substr(2));
    if (StartsWith(s, "B2")) return Barcode2D(s.substr(2));
    if (StartsWith(s, "BD")) return Block(s.substr(2));
    if (StartsWith(s, "IR")) return Recall(s.substr(2));
    if (StartsWith(s, "ID") || StartsWith(s, "II") || StartsWith(s, "IS")) return;
    if (s[0] == 'T') return BitmapText(s.substr(1));
    if (s[0] == 'V') return VectorText(s.substr(1));
    if (s[0] == 'P') return Print(s.substr(1));
    Problem("\"" + Shown(s) + "\" is no label command");
  }

  void Finish() {
    if (!page_.items.empty() && program_.labels.size() < PREVIEW_MAX_LABELS) {
      page_.printed = false;
      program_.labels.push_back(page_);
    }
  }

 private:
  static std::string Shown(const std::string& s) {
    std::string out;
    for (char c : s.substr(0, 24)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    return s.size() > 24 ? out + "..." : out;
  }
  void Problem(const std::string& text) { program_.problems.push_back({line_, text}); }
  FieldReader Fields(const std::string& body, Fields& storage) {
    storage = SplitFields(body);
    return FieldReader(storage, line_, program_.problems);
  }
  void Add(LabelItemData data) {
    if (page_.items.size() >= MAX_ITEMS) {
      // Said once a label: a text of a million lines must not list a million.
      if (!tooManyItems_) Problem("more than 100000 items on one label: the rest are not drawn");
      tooManyItems_ = true;
      return;
    }
    page_.items.push_back({line_, std::move(data)});
    page_.itemLines += std::to_string(bytes_->size());
    page_.itemLines += ':';
    page_.itemLines += *bytes_;
  }

  void LabelWidth(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    int w = 0;
    if (r.Int("width", 1, PREVIEW_MAX_WIDTH, w)) page_.width = w;
  }
  void LabelLength(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    int l = 0;
    if (r.Int("length", 1, PREVIEW_MAX_LENGTH, l)) page_.length = l;
  }
  void Margins(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    int x = 0, y = 0;
    if (r.Int("X margin", -PREVIEW_MAX_WIDTH, PREVIEW_MAX_WIDTH, x) &&
        r.Int("Y margin", -PREVIEW_MAX_LENGTH, PREVIEW_MAX_LENGTH, y)) {
      page_.marginX = x;
      page_.marginY = y;
    }
  }
  void BitmapText(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    BitmapTextItem t;
    std::string font;
    char fontLetter = 0, reverse = 0, bold = 0;
    if (!r.Int("X", -POS, POS, t.x) || !r.Int("Y", -POS, POS, t.y)) return;
    if (!r.Letter("font", "0123456", fontLetter)) return;
    t.font = fontLetter - '0';
    if (!r.Int("H multiplier", 1, 10, t.hMulti) || !r.Int("V multiplier", 1, 10, t.vMulti) ||
        !r.Int("space", -1000, 1000, t.spaceR) || !r.Int("rotation", 0, 3, t.rotation) ||
        !r.Letter("reverse", "NR", reverse) || !r.Letter("bold", "NB", bold) || !r.Text(t.text))
      return;
    t.reverse = reverse == 'R';
    t.bold = bold == 'B';
    Add(t);
  }
  void VectorText(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    VectorTextItem v;
    char font = 0, bold = 0, reverse = 0, italic = 0, justification = 0;
    int direction = 0;
    if (!r.Int("X", -POS, POS, v.x) || !r.Int("Y", -POS, POS, v.y) || !r.Letter("font", "U", font) ||
        !r.Int("width", 1, 2000, v.width) || !r.Int("height", 1, 2000, v.height) ||
        !r.Int("font space", -1000, 1000, v.fontSpace) || !r.Letter("bold", "NB", bold) ||
        !r.Letter("reverse", "NR", reverse) || !r.Letter("italic", "NI", italic) ||
        !r.Int("rotation", 0, 3, v.rotation) || !r.Letter("justification", "LCR", justification) ||
        !r.Int("text direction", 0, 1, direction) || !r.Text(v.text))
      return;
    v.bold = bold == 'B';
    v.reverse = reverse == 'R';
    v.italic = italic == 'I';
    v.justification = justification;
    v.rightToLeft = direction == 1;
    Add(v);
  }
  void Barcode1D(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    Barcode1DItem b;
    int hri = 0;
    if (!r.Int("X", -POS, POS, b.x) || !r.Int("Y", -POS, POS, b.y) ||
        !r.Int("barcode", 0, SYMBOLOGY_1D_COUNT - 1, b.symbology) || !r.Int("narrow", 1, 100, b.narrow) ||
        !r.Int("wide", 1, 100, b.wide) || !r.Int("height", 1, 8000, b.height) || !r.Int("rotation", 0, 3, b.rotation) ||
        !r.Int("HRI", 0, 1, hri))
      return;
    if (r.Remaining() > 0 && !r.Int("quiet zone", 0, 100, b.quietZone)) return;
    if (!r.Text(b.data)) return;
    b.hri = hri == 1;
    Add(b);
  }
  void Barcode2D(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    Barcode2DItem b;
    if (!r.Int("X", -POS, POS, b.x) || !r.Int("Y", -POS, POS, b.y) || !r.Letter("symbology", "MPQ", b.symbology))
      return;
    if (b.symbology == 'M') {
      if (!r.Int("mode", 0, 6, b.mode)) return;
    } else if (b.symbology == 'P') {
      int hri = 0;
      if (!r.Int("rows", 0, 90, b.rows) || !r.Int("columns", 0, 30, b.columns) || !r.Int("ECL", 0, 8, b.ecl) ||
          !r.Int("compression", 0, 2, b.compress) || !r.Int("HRI", 0, 1, hri) || !r.Int("origin", 0, 1, b.origin) ||
          !r.Int("module width", 1, 20, b.moduleWidth) || !r.Int("bar height", 1, 200, b.barHeight) ||
          !r.Int("rotation", 0, 3, b.rotation))
        return;
      b.hri = hri == 1;
    } else {
      if (!r.Int("model", 1, 2, b.mode) || !r.Letter("ECC", "LMQH", b.ecc) || !r.Int("bar size", 1, 40, b.barHeight) ||
          !r.Int("rotation", 0, 3, b.rotation))
        return;
    }
    if (!r.Text(b.data)) return;
    Add(b);
  }
  void Block(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    BlockItem b;
    if (!r.Int("start X", -POS, POS, b.startX) || !r.Int("start Y", -POS, POS, b.startY) ||
        !r.Int("end X", -POS, POS, b.endX) || !r.Int("end Y", -POS, POS, b.endY) || !r.Letter("type", "OEDSB", b.type))
      return;
    if ((b.type == 'S' || b.type == 'B') && !r.Int("optional", 0, 1000, b.thickness)) return;
    Add(b);
  }
  void Recall(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    ImageRecallItem i;
    if (!r.Int("X", -POS, POS, i.x) || !r.Int("Y", -POS, POS, i.y) || !r.Text(i.name)) return;
    Add(i);
  }
  void Print(const std::string& body) {
    ::tagwright::Fields f;
    FieldReader r = Fields(body, f);
    int copies = 1, sets = 1;
    if (!r.Int("copies", 0, 100000, copies)) return;
    if (r.Remaining() > 0 && !r.Int("sets", 0, 100000, sets)) return;
    if (program_.labels.size() >= PREVIEW_MAX_LABELS) {
      if (!tooManyLabels_)
        Problem("more than " + std::to_string(PREVIEW_MAX_LABELS) +
                " labels: this one and those after it are not drawn");
      tooManyLabels_ = true;
    } else {
      page_.printed = true;
      page_.copies = copies;
      page_.sets = sets;
      page_.printLine = line_;
      program_.labels.push_back(page_);
    }
    // The size and margins stay for the next label; its items start anew.
    page_.items.clear();
    page_.itemLines.clear();
    tooManyItems_ = false;
    page_.printed = false;
    page_.copies = page_.sets = page_.printLine = 0;
  }

  LabelProgram& program_;
  LabelPage page_;
  int line_ = 0;
  const std::string* bytes_ = nullptr;
  bool tooManyItems_ = false;
  bool tooManyLabels_ = false;
  friend class ::tagwright::LabelProgramReader;
};

// A checkpoint is taken at least this often, in lines read.
constexpr int LINES_A_CHECKPOINT = 64;

// Moves a label's lines by delta.
void ShiftLines(LabelPage& page, int delta, size_t fromItem = 0) {
  if (delta == 0) return;
  for (size_t i = fromItem; i < page.items.size(); ++i) page.items[i].line += delta;
  if (page.printLine > 0) page.printLine += delta;
}

}  // namespace

LabelProgram ReadLabelProgram(const std::string& commands) {
  LabelProgramReader reader;
  reader.Read(commands);
  return reader.TakeProgram();
}

LabelProgram LabelProgramReader::TakeProgram() {
  LabelProgram out = std::move(program_);
  *this = LabelProgramReader();
  return out;
}

const LabelProgram& LabelProgramReader::Read(std::string_view commands) {
  if (!kept_) {
    // Nothing is known to be the same.
    text_.assign(commands);
    kept_ = true;
    return ReadChanged(commands, 0, 0, size_);
  }
  const std::string& old = text_;
  const size_t common = std::min(old.size(), commands.size());
  // Compared a block at a time first: the texts can be megabytes long.
  constexpr size_t BLOCK = 4096;
  size_t prefix = 0;
  while (prefix + BLOCK <= common && std::memcmp(old.data() + prefix, commands.data() + prefix, BLOCK) == 0)
    prefix += BLOCK;
  while (prefix < common && old[prefix] == commands[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix + BLOCK <= common - prefix &&
         std::memcmp(old.data() + old.size() - suffix - BLOCK, commands.data() + commands.size() - suffix - BLOCK,
                     BLOCK) == 0)
    suffix += BLOCK;
  while (suffix < common - prefix && old[old.size() - 1 - suffix] == commands[commands.size() - 1 - suffix]) ++suffix;
  const size_t oldSize = old.size();
  text_.replace(prefix, oldSize - prefix - suffix, commands.substr(prefix, commands.size() - prefix - suffix));
  return ReadChanged(commands, prefix, suffix, oldSize);
}

const LabelProgram& LabelProgramReader::Read(std::string_view commands, size_t samePrefix, size_t sameSuffix) {
  const size_t common = std::min(size_, commands.size());
  const size_t prefix = std::min(samePrefix, common);
  const size_t suffix = std::min(sameSuffix, common - prefix);
  kept_ = false;
  text_.clear();
  text_.shrink_to_fit();
  return ReadChanged(commands, prefix, suffix, size_);
}

const LabelProgram& LabelProgramReader::ReadChanged(std::string_view commands, size_t prefix, size_t suffix,
                                                    size_t oldSize) {
  linesRead_ = 0;
  size_ = commands.size();
  if (prefix == oldSize && prefix == commands.size() && !checkpoints_.empty()) return program_;
  // A change past where the last reading stopped at the most labels changes nothing drawn.
  if (capped_ && stopClosersLeft_ && prefix >= stopOffset_) return program_;

  // The last checkpoint before the change that nothing after it undoes: a
  // 2D barcode's text before it found its closing quote before it, and the
  // line end before it stays one.
  size_t resume = checkpoints_.size();
  for (size_t i = checkpoints_.size(); i-- > 0;) {
    const Checkpoint& c = checkpoints_[i];
    if (c.offset > prefix) continue;
    // (The byte before a checkpoint at the change is one of the text's start.)
    if (c.closersLeft && (c.offset < prefix || c.offset == 0 || commands[c.offset - 1] == '\n')) {
      resume = i;
      break;
    }
  }

  LabelProgram next;
  std::vector<Checkpoint> marks;
  Reader reader(next);
  LineSplitter split{commands};
  if (resume < checkpoints_.size()) {
    const Checkpoint& c = checkpoints_[resume];
    next.labels.reserve(c.labels);
    for (size_t i = 0; i < c.labels; ++i) next.labels.push_back(std::move(program_.labels[i]));
    next.problems.assign(program_.problems.begin(), program_.problems.begin() + static_cast<long>(c.problems));
    marks.assign(checkpoints_.begin(), checkpoints_.begin() + static_cast<long>(resume));
    LabelPage& page = reader.page_;
    page.width = c.width;
    page.length = c.length;
    page.marginX = c.marginX;
    page.marginY = c.marginY;
    if (c.items > 0) {
      // The label being read at the checkpoint was drawn: its first items are this one's.
      const LabelPage& was = program_.labels[c.labels];
      page.items.assign(was.items.begin(), was.items.begin() + static_cast<long>(c.items));
      page.itemLines = was.itemLines.substr(0, c.itemLines);
    }
    reader.tooManyItems_ = c.tooManyItems;
    split.at = c.offset;
    split.number = c.number;
    split.closersLeft = c.closersLeft;
  }

  const auto mark = [&] {
    Checkpoint c;
    c.offset = split.at;
    c.number = split.number;
    c.closersLeft = split.closersLeft;
    c.width = reader.page_.width;
    c.length = reader.page_.length;
    c.marginX = reader.page_.marginX;
    c.marginY = reader.page_.marginY;
    c.items = reader.page_.items.size();
    c.itemLines = reader.page_.itemLines.size();
    c.labels = next.labels.size();
    c.problems = next.problems.size();
    c.tooManyItems = reader.tooManyItems_;
    return c;
  };
  // Where the new text's rest is the old text's rest, from a line start at
  // which the old reading was in the same state: the old reading of that
  // rest holds, moved by the lines and labels added or taken away.
  const long long delta = static_cast<long long>(commands.size()) - static_cast<long long>(oldSize);
  const size_t sameFrom = commands.size() - suffix;
  const size_t oldLabels = program_.labels.size();
  size_t oldMark = resume < checkpoints_.size() ? resume : 0;
  const auto fits = [&](const Checkpoint& now, const Checkpoint& was) {
    if (now.closersLeft != was.closersLeft || now.width != was.width || now.length != was.length ||
        now.marginX != was.marginX || now.marginY != was.marginY || now.tooManyItems != was.tooManyItems)
      return false;
    if (now.labels != was.labels &&
        (capped_ || oldLabels + now.labels - was.labels >= static_cast<size_t>(PREVIEW_MAX_LABELS)))
      return false;
    if (now.items != was.items) {
      if (was.labels >= oldLabels) return false;
      const size_t total = program_.labels[was.labels].items.size();
      if (total >= MAX_ITEMS || total + now.items - was.items >= MAX_ITEMS) return false;
    }
    return true;
  };
  bool joined = false;
  int sinceMark = LINES_A_CHECKPOINT;
  Line line;
  while (!reader.Capped()) {
    if (split.at > prefix && split.at > sameFrom && !checkpoints_.empty()) {
      const long long oldAt = static_cast<long long>(split.at) - delta;
      while (oldMark < checkpoints_.size() && static_cast<long long>(checkpoints_[oldMark].offset) < oldAt) ++oldMark;
      if (oldMark < checkpoints_.size() && static_cast<long long>(checkpoints_[oldMark].offset) == oldAt) {
        const Checkpoint now = mark();
        const Checkpoint& was = checkpoints_[oldMark];
        if (fits(now, was)) {
          const int lineDelta = now.number - was.number;
          const long long labelDelta = static_cast<long long>(now.labels) - static_cast<long long>(was.labels);
          const long long problemDelta = static_cast<long long>(now.problems) - static_cast<long long>(was.problems);
          const long long itemDelta = static_cast<long long>(now.items) - static_cast<long long>(was.items);
          const long long itemLinesDelta =
              static_cast<long long>(now.itemLines) - static_cast<long long>(was.itemLines);
          for (size_t i = was.labels; i < oldLabels; ++i) {
            LabelPage page = std::move(program_.labels[i]);
            if (i == was.labels) {
              // The label being read: its new first items, then the old rest.
              std::vector<LabelItem> items = std::move(reader.page_.items);
              items.insert(items.end(), std::make_move_iterator(page.items.begin() + static_cast<long>(was.items)),
                           std::make_move_iterator(page.items.end()));
              page.items = std::move(items);
              page.itemLines = reader.page_.itemLines + page.itemLines.substr(was.itemLines);
              ShiftLines(page, lineDelta, now.items);
              // A label not printed is there only while it holds an item.
              if (!page.printed && page.items.empty()) continue;
            } else {
              ShiftLines(page, lineDelta);
            }
            next.labels.push_back(std::move(page));
          }
          for (size_t i = was.problems; i < program_.problems.size(); ++i) {
            next.problems.push_back(std::move(program_.problems[i]));
            next.problems.back().line += lineDelta;
          }
          for (size_t i = oldMark; i < checkpoints_.size(); ++i) {
            Checkpoint c = checkpoints_[i];
            c.offset = static_cast<size_t>(static_cast<long long>(c.offset) + delta);
            c.number += lineDelta;
            if (c.labels == was.labels) {
              c.items = static_cast<size_t>(static_cast<long long>(c.items) + itemDelta);
              c.itemLines = static_cast<size_t>(static_cast<long long>(c.itemLines) + itemLinesDelta);
            }
            c.labels = static_cast<size_t>(static_cast<long long>(c.labels) + labelDelta);
            c.problems = static_cast<size_t>(static_cast<long long>(c.problems) + problemDelta);
            marks.push_back(c);
          }
          if (capped_) stopOffset_ = static_cast<size_t>(static_cast<long long>(stopOffset_) + delta);
          joined = true;
          break;
        }
      }
    }
    if (sinceMark >= LINES_A_CHECKPOINT) {
      marks.push_back(mark());
      sinceMark = 0;
    }
    if (!split.Next(line)) break;
    reader.Read(line);
    ++linesRead_;
    ++sinceMark;
  }
  if (!joined) {
    reader.Finish();
    capped_ = reader.Capped();
    stopOffset_ = split.at;
    stopClosersLeft_ = split.closersLeft;
  }
  program_ = std::move(next);
  checkpoints_ = std::move(marks);
  return program_;
}

}  // namespace tagwright
