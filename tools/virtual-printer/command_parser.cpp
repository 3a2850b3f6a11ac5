#include "command_parser.h"

#include <cctype>

#include "event_log.h"

namespace vp {
namespace {

constexpr std::size_t MAX_TOKEN = 64;          // one field between commas
constexpr std::size_t MAX_LINE_TEXT = 512;     // free text up to a line end
constexpr std::size_t MAX_QUOTED = 64 * 1024;  // quoted data (2D barcodes are long)

bool IsLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// A cursor over the buffer. Running off the end marks it "needs more", a
// byte that does not fit the shape marks it bad, with the reason. The first
// mark stays: from then on every call returns at once without moving (Peek
// gives 0), so the parse functions run to their end harmlessly and the
// caller looks at the mark. No exceptions: skipping junk must be cheap.
class Cursor {
 public:
  enum class Mark { None, NeedMore, Bad };

  Cursor(std::string_view s, bool atEnd) : s_(s), atEnd_(atEnd) {}

  std::size_t Pos() const { return i_; }
  bool Eof() const { return i_ >= s_.size(); }
  bool AtEnd() const { return atEnd_; }
  bool Ok() const { return mark_ == Mark::None; }
  Mark GetMark() const { return mark_; }
  const std::string& Reason() const { return reason_; }

  void Need() {
    if (Ok()) mark_ = Mark::NeedMore;
  }
  void Bad(std::string reason) {
    if (!Ok()) return;
    mark_ = Mark::Bad;
    reason_ = std::move(reason);
  }

  unsigned char Peek() {
    if (!Ok()) return 0;
    if (Eof()) {
      Need();
      return 0;
    }
    return static_cast<unsigned char>(s_[i_]);
  }
  unsigned char Any() {
    unsigned char c = Peek();
    if (Ok()) ++i_;
    return c;
  }
  void Lit(std::string_view l) {
    for (char ch : l) {
      unsigned char c = Peek();
      if (!Ok()) return;
      if (c != static_cast<unsigned char>(ch)) {
        Bad("expected \"" + Printable(std::string(l)) + "\"");
        return;
      }
      ++i_;
    }
  }
  char OneOf(std::string_view set, const char* what) {
    unsigned char c = Peek();
    if (!Ok()) return 0;
    if (set.find(static_cast<char>(c)) == std::string_view::npos) {
      Bad(std::string("expected ") + what);
      return 0;
    }
    ++i_;
    return static_cast<char>(c);
  }
  // A decimal number, optionally signed. It ends at the first byte that is
  // not a digit; at the end of the buffer it may still grow.
  std::string Number(bool sign = true) {
    std::string out;
    if (sign) {
      unsigned char c = Peek();
      if (c == '-' || c == '+') out += static_cast<char>(Any());
    }
    std::size_t digits = 0;
    while (Ok()) {
      if (Eof()) {
        if (!atEnd_ || digits == 0) Need();
        break;
      }
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (!std::isdigit(c)) break;
      out += static_cast<char>(c);
      ++i_;
      if (++digits > 10) Bad("number too long");
    }
    if (Ok() && digits == 0) Bad("expected a number");
    return out;
  }
  // A field up to the next comma, line end or quote (not consumed).
  std::string Token() {
    return Until([](unsigned char c) { return c == ',' || c == '\'' || IsLineEnd(c); }, MAX_TOKEN, "field too long");
  }
  // Free text up to CR (not consumed); never complete without the CR.
  std::string UntilCr(bool lfEnds = false) {
    std::string out;
    while (true) {
      unsigned char c = Peek();
      if (!Ok() || c == '\r' || (lfEnds && c == '\n')) break;
      out += static_cast<char>(c);
      ++i_;
      if (out.size() > MAX_LINE_TEXT) Bad("text too long");
    }
    return out;
  }
  // Text up to a line end, which at the end of the stream may be missing.
  std::string UntilLineEnd() { return Until(IsLineEnd, MAX_LINE_TEXT, "text too long"); }
  // The bytes before the first one that `stop` accepts (not consumed); at
  // the end of the stream they are complete only when no more will come.
  template <typename Stop>
  std::string Until(Stop stop, std::size_t limit, const char* tooLong) {
    std::string out;
    while (Ok()) {
      if (Eof()) {
        if (!atEnd_) Need();
        break;
      }
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (stop(c)) break;
      out += static_cast<char>(c);
      ++i_;
      if (out.size() > limit) Bad(tooLong);
    }
    return out;
  }
  // 'text' with \' and \\ as the escapes of a quote and a backslash; any
  // other backslash stands for itself.
  std::string Quoted(bool newlines) {
    Lit("'");
    std::string out;
    while (Ok()) {
      if (Eof()) {
        if (atEnd_)
          Bad("quoted text not closed");
        else
          Need();
        break;
      }
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '\\') {
        if (i_ + 1 >= s_.size()) {
          if (atEnd_)
            Bad("quoted text not closed");
          else
            Need();
          break;
        }
        unsigned char n = static_cast<unsigned char>(s_[i_ + 1]);
        if (n == '\'' || n == '\\') {
          out += static_cast<char>(n);
          i_ += 2;
        } else {
          out += '\\';
          i_ += 1;
        }
      } else if (c == '\'') {
        ++i_;
        return out;
      } else {
        if (IsLineEnd(c) && !newlines) {
          Bad("line end inside quoted text");
          break;
        }
        out += static_cast<char>(c);
        ++i_;
      }
      if (out.size() > MAX_QUOTED) Bad("quoted text too long");
    }
    return out;
  }
  // The end of a label or RFID command: CR or LF (consumed; the LF of a CR
  // LF pair is skipped as a blank line end later), the end of the stream, or
  // any other byte, which then begins the next command.
  void SoftEnd() {
    if (!Ok()) return;
    if (Eof()) {
      if (!atEnd_) Need();
      return;
    }
    if (IsLineEnd(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // The line end of a query: CR or LF (consumed), never implied by the end
  // of the stream, so that a query sent without it gets no reply.
  void LineEnd() {
    unsigned char c = Peek();
    if (!Ok()) return;
    if (!IsLineEnd(c)) {
      Bad("expected a line end");
      return;
    }
    ++i_;
  }
  // Fields separated by commas, each a token, up to a quote or the end of
  // the line. Stops before the quote.
  std::vector<std::string> FieldsBeforeQuote(std::size_t max) {
    std::vector<std::string> out;
    while (Ok()) {
      if (Peek() == '\'' && Ok()) return out;
      out.push_back(Token());
      if (out.size() > max) Bad("too many fields");
      unsigned char c = Peek();
      if (!Ok()) break;
      if (c != ',') {
        Bad("expected ','");
        break;
      }
      ++i_;
    }
    return out;
  }
  std::vector<std::string> FieldsToLineEnd(std::size_t max) {
    std::vector<std::string> out;
    while (Ok()) {
      out.push_back(Token());
      if (out.size() > max) Bad("too many fields");
      if (!Ok()) break;
      if (Eof()) {
        if (!atEnd_) Need();
        break;
      }
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == ',') {
        ++i_;
        continue;
      }
      if (c == '\'') Bad("unexpected quote");
      break;
    }
    return out;
  }

 private:
  std::string_view s_;
  bool atEnd_;
  std::size_t i_ = 0;
  Mark mark_ = Mark::None;
  std::string reason_;
};

bool IsInt(const std::string& s) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

void RequireInts(Cursor& c, const std::vector<std::string>& f, std::initializer_list<std::size_t> idx) {
  for (std::size_t i : idx)
    if (i < f.size() && !IsInt(f[i])) c.Bad("field " + std::to_string(i + 1) + " is not a number");
}

void ParseCaret(Cursor& c, Command& cmd) {
  c.Lit("^");
  unsigned char a = c.Any();
  unsigned char b = c.Any();
  const char pair[] = {static_cast<char>(a), static_cast<char>(b)};
  const std::string_view two(pair, 2);
  if (two == "PI") {
    char n = c.OneOf("01245", "0, 1, 2, 4 or 5 after ^PI");
    if (n <= '2') {
      cmd.key = std::string("^PI") + n;
      return;
    }
    c.Lit(",");
    char d = c.OneOf(n == '4' ? "012" : "01234", "a digit");
    cmd.key = std::string("^PI") + n + "," + d;
    if (!(n == '4' && d == '0')) c.Lit("\r\n");
  } else if (two == "SA") {
    c.Lit("\r\n");
    cmd.key = "^SA";
  } else if (two == "MB") {
    char op = c.OneOf("RSAULXY", "R, S, A, U, L, X or Y after ^MB");
    switch (op) {
      case 'R': {
        char bank = c.OneOf("1234", "bank digit 1 to 4");
        c.Lit(",");
        char ch = c.OneOf("0123456789", "channel digit");
        cmd.key = std::string("^MBR") + bank;
        cmd.args = {std::string(1, bank), std::string(1, ch)};
        return;
      }
      case 'S': {
        char bank = c.OneOf("1234", "bank digit 1 to 4");
        c.Lit(",");
        cmd.key = "^MBS";
        cmd.args = {std::string(1, bank)};
        cmd.text = std::string(1, static_cast<char>(c.Any()));
        return;
      }
      case 'A': {
        unsigned char bank = c.Any();
        c.Lit("\r");
        if (bank < 1 || bank > 4) c.Bad("bank of ^MBA must be a raw byte 0x01 to 0x04");
        cmd.key = "^MBA";
        cmd.args = {std::to_string(bank)};
        return;
      }
      case 'U': {
        if (c.Peek() == 0x0F) {
          c.Any();
          c.Lit(",99\r");
          cmd.key = "^MBU-init";
          return;
        }
        char n = c.OneOf("012345", "setting digit 0 to 5");
        c.Lit(",");
        std::string v = c.Number();
        c.Lit("\r");
        cmd.key = "^MBU";
        cmd.args = {std::string(1, n), v};
        return;
      }
      case 'L': {
        char d = c.OneOf("01", "0 or 1");
        cmd.key = "^MBL";
        cmd.args = {std::string(1, d)};
        return;
      }
      case 'X': {
        char n = c.OneOf("012", "field digit 0 to 2");
        c.Lit("\r");
        cmd.key = std::string("^MBX") + n;
        cmd.args = {std::string(1, n)};
        return;
      }
      case 'Y': {
        if (c.Peek() == 0x0F) {
          c.Any();
          c.Lit(",");
          char n = c.OneOf("012", "field digit 0 to 2");
          c.Lit("\r\n");
          cmd.key = "^MBY-init";
          cmd.args = {std::string(1, n)};
          return;
        }
        char n = c.OneOf("012", "field digit 0 to 2");
        c.Lit(",");
        cmd.text = c.UntilCr();
        c.Lit("\r\n");
        cmd.key = "^MBY";
        cmd.args = {std::string(1, n)};
        return;
      }
    }
  } else if (two == "MX") {
    char op = c.OneOf("dsc", "d, s or c after ^MX");
    if (op == 'd') {
      c.Lit(",");
      std::string dots = c.Number();  // a label length below 0 gives a negative dot count
      c.Lit(",");
      char t = c.OneOf("GB", "G or B");
      c.Lit("\r");
      cmd.key = "^MXd";
      cmd.args = {dots, std::string(1, t)};
    } else if (op == 's') {
      c.Lit(",");
      std::string thr = c.Number();
      c.Lit(",");
      std::string count = c.Number();
      c.Lit("\r");
      cmd.key = "^MXs";
      cmd.args = {thr, count};
    } else {
      c.Lit("\r");
      cmd.key = "^MXc";
    }
  } else if (two == "MA") {
    if (c.Peek() == 'C') {
      c.Any();
      c.Lit("\r");
      cmd.key = "^MAC";
      return;
    }
    std::string body = c.UntilCr();
    c.Lit("\r");
    cmd.key = "^MA";
    // detect count, detect margin, label length (free text, may hold commas)
    std::size_t p1 = body.find(',');
    std::size_t p2 = p1 == std::string::npos ? p1 : body.find(',', p1 + 1);
    if (p2 == std::string::npos) c.Bad("^MA needs three fields");
    cmd.args = {body.substr(0, p1), body.substr(p1 + 1, p2 - p1 - 1), body.substr(p2 + 1)};
  } else if (two == "cp" || two == "cu" || two == "ee") {
    c.Lit("\r");
    cmd.key = "^";
    cmd.key += two;
  } else {
    c.Bad("unknown ^ command");
  }
}

void ParseRfid(Cursor& c, Command& cmd) {
  c.Lit(">RF");
  unsigned char op = c.Any();
  switch (op) {
    case 'S': {
      c.Lit(",");
      auto f = c.FieldsToLineEnd(4);
      if (f.size() < 3) c.Bad(">RFS needs 3 or 4 fields");
      RequireInts(c, f, {0, 1, 2, 3});
      if (f.size() == 4 && f[0] != "5" && f[0] != "2") c.Bad("tag type code must be 5 or 2");
      c.SoftEnd();
      cmd.key = ">RFS";
      cmd.args = f;
      return;
    }
    case 'T':
      c.Lit("P,");
      cmd.text = c.UntilLineEnd();
      c.SoftEnd();
      cmd.key = ">RFTP";
      return;
    case 'I': {
      c.Lit(",");
      char n = c.OneOf("1234567", "query digit 1 to 7");
      c.LineEnd();
      cmd.key = std::string(">RFI,") + n;
      cmd.args = {std::string(1, n)};
      return;
    }
    case 'V':
      c.Lit("R");
      c.SoftEnd();
      cmd.key = ">RFVR";
      return;
    case 'C':
      c.Lit("P");
      c.SoftEnd();
      cmd.key = ">RFCP";
      return;
    case 'U':
      c.Lit("L");
      c.SoftEnd();
      cmd.key = ">RFUL";
      return;
    case 'K':
      c.Lit("L");
      c.SoftEnd();
      cmd.key = ">RFKL";
      return;
    case 'L': {
      char n = c.OneOf("KP", "K or P after >RFL");
      if (n == 'K') {
        c.SoftEnd();
        cmd.key = ">RFLK";
        return;
      }
      c.Lit(",");
      char mode = c.OneOf("LU", "L or U");
      c.Lit(",");
      cmd.text = c.Quoted(false);
      c.SoftEnd();
      cmd.key = ">RFLP";
      cmd.args = {std::string(1, mode)};
      return;
    }
    case 'W':
    case 'w': {
      c.Lit(",");
      char fmt = c.OneOf("HAU", "H, A or U");
      c.Lit(",");
      std::string start = c.Number(false);
      c.Lit(",");
      std::string count = c.Number(false);
      c.Lit(",");
      cmd.text = c.Quoted(false);
      c.SoftEnd();
      cmd.key = op == 'W' ? ">RFW" : ">RFw";
      cmd.args = {std::string(1, fmt), start, count};
      return;
    }
    case 'Z': {
      c.Lit(",");
      cmd.text = c.Quoted(false);
      c.SoftEnd();
      cmd.key = ">RFZ";
      std::vector<std::string> parts;
      const std::string& t = cmd.text;
      if (t.size() == 35 && t[8] == ',' && t[17] == ',' && t[26] == ',') {
        // Four fields of eight: a password typed with a comma in it stays whole.
        for (std::size_t at = 0; at < 35; at += 9) parts.push_back(t.substr(at, 8));
      } else {
        std::size_t from = 0;
        while (true) {
          std::size_t p = t.find(',', from);
          parts.push_back(t.substr(from, p == std::string::npos ? p : p - from));
          if (p == std::string::npos) break;
          from = p + 1;
        }
      }
      if (parts.size() != 4) c.Bad(">RFZ needs four passwords");
      cmd.args = parts;
      return;
    }
    case 'R':
    case 'r': {
      c.Lit(",");
      char fmt = c.OneOf(op == 'R' ? "HAU" : "HAu", op == 'R' ? "H, A or U" : "H, A or u");
      c.Lit(",");
      std::string start = c.Number(false);
      c.Lit(",");
      std::string count = c.Number(false);
      c.Lit(",");
      char out = c.OneOf("SP", "S or P");
      // Reading to the program is a query; reading to print is a label part.
      if (out == 'S')
        c.LineEnd();
      else
        c.SoftEnd();
      cmd.key = op == 'R' ? ">RFR" : ">RFr";
      cmd.args = {std::string(1, fmt), start, count, std::string(1, out)};
      return;
    }
    default: c.Bad("unknown >RF command");
  }
}

// Shared shape of T, V, B1 and B2: fields, then quoted text last.
void FieldsAndText(Cursor& c, Command& cmd, std::size_t minFields, std::size_t maxFields, bool newlines) {
  cmd.args = c.FieldsBeforeQuote(maxFields);
  if (cmd.args.size() < minFields) c.Bad("too few fields");
  RequireInts(c, cmd.args, {0, 1});
  cmd.text = c.Quoted(newlines);
  c.SoftEnd();
}

void ParseSignedSetting(Cursor& c, Command& cmd, const char* key) {
  char sign = c.OneOf("+-", "+ or -");
  std::string value = c.UntilLineEnd();
  c.SoftEnd();
  cmd.key = key;
  cmd.args = {std::string(1, sign), value};
}

void ParseLabel(Cursor& c, Command& cmd) {
  unsigned char a = c.Any();
  switch (a) {
    case 'S': {
      unsigned char b = c.Any();
      switch (b) {
        case 'W':
          cmd.args = {c.Number()};
          c.SoftEnd();
          cmd.key = "SW";
          return;
        case 'S':
          cmd.args = {c.Number()};
          c.SoftEnd();
          cmd.key = "SS";
          return;
        case 'D':
          cmd.args = {c.Number()};
          c.SoftEnd();
          cmd.key = "SD";
          return;
        case 'M': {
          std::string x = c.Number();
          c.Lit(",");
          std::string y = c.Number();
          c.SoftEnd();
          cmd.key = "SM";
          cmd.args = {x, y};
          return;
        }
        case 'L': {
          std::string len = c.Number();
          c.Lit(",");
          std::string gap = c.Number();
          c.Lit(",");
          char media = c.OneOf("GCB", "G, C or B");
          c.SoftEnd();
          cmd.key = "SL";
          cmd.args = {len, gap, std::string(1, media)};
          return;
        }
        case 'O': {
          char d = c.OneOf("TB", "T or B");
          c.SoftEnd();
          cmd.key = "SO";
          cmd.args = {std::string(1, d)};
          return;
        }
        case 'A': ParseSignedSetting(c, cmd, "SA"); return;
        default: c.Bad("unknown S command"); return;
      }
    }
    case 'T':
      if (c.Peek() == 'A') {
        c.Any();
        ParseSignedSetting(c, cmd, "TA");
        return;
      }
      cmd.key = "T";
      FieldsAndText(c, cmd, 9, 9, false);
      return;
    case 'V':
      cmd.key = "V";
      FieldsAndText(c, cmd, 12, 12, false);
      return;
    case 'B': {
      unsigned char b = c.Any();
      if (b == '1') {
        cmd.key = "B1";
        FieldsAndText(c, cmd, 8, 9, false);
      } else if (b == '2') {
        cmd.key = "B2";
        FieldsAndText(c, cmd, 4, 12, true);
        if (!c.Ok()) return;
        const std::string& type = cmd.args[2];
        std::size_t want = type == "M" ? 4 : type == "P" ? 12 : type == "Q" ? 7 : 0;
        if (want == 0) c.Bad("2D barcode type must be M, P or Q");
        if (cmd.args.size() != want) c.Bad("wrong field count for the 2D barcode type");
      } else if (b == 'D') {
        cmd.key = "BD";
        cmd.args = c.FieldsToLineEnd(6);
        if (cmd.args.size() < 5) c.Bad("BD needs 5 or 6 fields");
        RequireInts(c, cmd.args, {0, 1, 2, 3, 5});
        c.SoftEnd();
      } else {
        c.Bad("unknown B command");
      }
      return;
    }
    case 'C': {
      unsigned char b = c.Any();
      if (b == 'S') {
        std::string ics = c.Number();
        c.Lit(",");
        std::string table = c.Number();
        c.SoftEnd();
        cmd.key = "CS";
        cmd.args = {ics, table};
      } else if (b == 'P') {
        c.Lit("S\r");
        cmd.key = "CPS";
      } else {
        c.Bad("unknown C command");
      }
      return;
    }
    case 'P': {
      std::string n = c.Number();
      cmd.args = {n};
      if (!c.Eof() && c.Peek() == ',') {
        c.Any();
        cmd.args.push_back(c.Number());
      }
      c.SoftEnd();
      cmd.key = "P";
      return;
    }
    case 'I': {
      unsigned char b = c.Any();
      if (b == 'S') {
        std::string size = c.Number(false);
        c.Lit(",");
        cmd.text = c.Quoted(false);
        cmd.key = "IS";
        cmd.args = {size};
      } else if (b == 'R') {
        cmd.args = c.FieldsBeforeQuote(2);
        if (cmd.args.size() != 2) c.Bad("IR needs X and Y");
        cmd.text = c.Quoted(false);
        c.SoftEnd();
        cmd.key = "IR";
      } else if (b == 'D') {
        if (c.Peek() == '*') {
          c.Any();
          cmd.args = {"*"};
        } else {
          cmd.text = c.Quoted(false);
        }
        cmd.key = "ID";
      } else if (b == 'I') {
        cmd.key = "II";
      } else {
        c.Bad("unknown I command");
      }
      return;
    }
    default: c.Bad("unknown command");
  }
}

// Bytes that are not a command are skipped up to the next line end or the
// next byte that begins a ^ or >RF command.
std::size_t SkipLength(std::string_view buffer) {
  for (std::size_t i = 1; i < buffer.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (IsLineEnd(c) || c == '^' || c == '>') return i;
  }
  return buffer.size();
}

bool In(int c, std::string_view set) { return c >= 0 && set.find(static_cast<char>(c)) != std::string_view::npos; }

// A cheap look at the first bytes. Most bytes that are not a command are
// refused here, so that a stream of junk is skipped at the speed of a scan
// rather than one unwinding of the parser per skipped byte. Returns the
// reason, or nullptr when the bytes may start a command.
const char* CannotStart(std::string_view b) {
  auto at = [&](std::size_t i) -> int { return i < b.size() ? static_cast<unsigned char>(b[i]) : -1; };
  int f = at(0);
  if (f == '^') {
    int x = at(1), y = at(2);
    if (x < 0) return nullptr;
    if (!In(x, "PSMce")) return "unknown ^ command";
    if (y < 0) return nullptr;
    static const char* const TWO[] = {"PI", "SA", "MB", "MX", "MA", "cp", "cu", "ee"};
    for (const char* t : TWO)
      if (x == t[0] && y == t[1]) return nullptr;
    return "unknown ^ command";
  }
  if (f == '>') {
    if (at(1) >= 0 && at(1) != 'R') return "expected \">RF\"";
    if (at(2) >= 0 && at(2) != 'F') return "expected \">RF\"";
    if (at(3) >= 0 && !In(at(3), "STIVCULKWwZRr")) return "unknown >RF command";
    return nullptr;
  }
  if (f >= 'A' && f <= 'Z') {
    int x = at(1);
    switch (f) {
      case 'T':
      case 'V':
      case 'P': return nullptr;
      case 'S': return x < 0 || In(x, "WSDMLOA") ? nullptr : "unknown S command";
      case 'B': return x < 0 || In(x, "12D") ? nullptr : "unknown B command";
      case 'C': return x < 0 || In(x, "SP") ? nullptr : "unknown C command";
      case 'I': return x < 0 || In(x, "SRDI") ? nullptr : "unknown I command";
      default: return "unknown command";
    }
  }
  return "not the start of a command";
}

}  // namespace

ParseResult ParseCommand(std::string_view buffer, bool atEnd) {
  ParseResult r;
  if (buffer.empty()) return r;
  unsigned char first = static_cast<unsigned char>(buffer[0]);
  if (IsLineEnd(first)) {
    r.status = ParseStatus::Done;
    r.length = 1;
    return r;
  }
  if (const char* reason = CannotStart(buffer)) {
    r.status = ParseStatus::Invalid;
    r.length = SkipLength(buffer);
    r.reason = reason;
    return r;
  }
  Cursor c(buffer, atEnd);
  if (first == '^')
    ParseCaret(c, r.command);
  else if (first == '>')
    ParseRfid(c, r.command);
  else if (std::isupper(first))
    ParseLabel(c, r.command);
  else
    c.Bad("not the start of a command");
  switch (c.GetMark()) {
    case Cursor::Mark::None:
      r.status = ParseStatus::Done;
      r.length = c.Pos();
      r.command.raw.assign(buffer.substr(0, r.length));
      break;
    case Cursor::Mark::NeedMore:
      r.command = {};
      if (buffer.size() > 2 * MAX_QUOTED) {
        r.status = ParseStatus::Invalid;
        r.length = SkipLength(buffer);
        r.reason = "command too long";
      }
      break;
    case Cursor::Mark::Bad:
      r.status = ParseStatus::Invalid;
      r.length = SkipLength(buffer);
      r.reason = c.Reason();
      r.command = {};
      break;
  }
  return r;
}

}  // namespace vp
