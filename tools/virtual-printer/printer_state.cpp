/*
 * Turns printer state into JSON and back, and holds the fault options and hexadecimal helpers that
 * go with it. ApplyStateText parses a text, turns its strings into 8-bit bytes and lets ApplyState
 * lay them over an existing PrinterState, so absent members keep their values. StateToJson goes
 * the other way with the same member names and converts the strings last. ObjectReader does the
 * checking for each object. Errors travel as exceptions inside and become false with a message in
 * ApplyStateText and ParseFaultOption.
 */
#include "printer_state.h"

#include <set>
#include <stdexcept>

namespace vp {

// The order is part of the format: the index selects the entry in lockBits and the bit pair in a
// >RFLP payload, and RfidSecurity uses 0 and 1 directly for the kill and access passwords. The
// names are also the JSON members under "lockBits".
const char* const LOCK_AREA_NAMES[LOCK_AREAS] = {"kill", "access", "epc", "tid", "user"};

namespace {

using nlohmann::json;

// Declared ahead for ReadFaults. The unnamed namespaces in one source file are the same namespace,
// so the definition further down matches.
ReplyFault::Kind ParseFaultKind(const std::string& name);  // throws std::runtime_error

// Reads the members of one JSON object and, at the end, rejects any member
// it was not asked for.
class ObjectReader {
 public:
  // Keeps a reference to the JSON, which must outlive the reader. `where` starts the error
  // messages, as in "paper: offset out of range".
  ObjectReader(const json& j, std::string where) : j_(j), where_(std::move(where)) {
    if (!j_.is_object()) Fail("must be an object");
  }
  // The check for unknown members runs when the reader goes out of scope, so by then each
  // permitted member must have been asked for. noexcept(false) is needed because a destructor that
  // throws would otherwise end the program. The same would happen if it threw while another
  // exception is unwinding, hence the early return, which also keeps the first error as the one
  // reported.
  ~ObjectReader() noexcept(false) {
    if (std::uncaught_exceptions() > 0) return;
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!seen_.count(it.key())) Fail("unknown member \"" + it.key() + "\"");
  }
  // Marks the name as known even when the member is absent. Has does not, so a member tested with
  // Has must also be read through Find or one of the typed readers.
  const json* Find(const std::string& key) {
    seen_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  // An absent member leaves `out` as it was, which is what lets a partial file change a few
  // settings. The value is compared with the range before it is narrowed to int.
  void Int(const std::string& key, int& out, long lo = -2147483647L - 1, long hi = 2147483647L) {
    if (const json* v = Find(key)) {
      if (!v->is_number_integer()) Fail(key + " must be an integer");
      long x = v->get<long>();
      if (x < lo || x > hi) Fail(key + " out of range");
      out = static_cast<int>(x);
    }
  }
  void Byte(const std::string& key, std::uint8_t& out) {
    // Starts from the present value, so that an absent member writes back what was there.
    int v = out;
    Int(key, v, 0, 255);
    out = static_cast<std::uint8_t>(v);
  }
  void Str(const std::string& key, std::string& out) {
    if (const json* v = Find(key)) {
      if (!v->is_string()) Fail(key + " must be a string");
      out = v->get<std::string>();
    }
  }
  void Bool(const std::string& key, bool& out) {
    if (const json* v = Find(key)) {
      if (!v->is_boolean()) Fail(key + " must be true or false");
      out = v->get<bool>();
    }
  }
  void HexBytes(const std::string& key, std::vector<std::uint8_t>& out) {
    std::string s;
    // Without this test an absent member would decode as an empty string and clear the bytes
    // already held.
    if (!Has(key)) return;
    Str(key, s);
    std::string bytes;
    if (!FromHex(s, bytes)) Fail(key + " must be hexadecimal");
    out.assign(bytes.begin(), bytes.end());
  }
  // The array must have exactly N entries; a partial one is refused rather than merged. The range
  // passed in must fit T, because the cast would cut off larger values: 0 to 255 for byte banks,
  // for example.
  template <std::size_t N, typename T>
  void Array(const std::string& key, std::array<T, N>& out, long lo, long hi) {
    if (const json* v = Find(key)) {
      if (!v->is_array() || v->size() != N) Fail(key + " must be an array of " + std::to_string(N));
      for (std::size_t i = 0; i < N; ++i) {
        if (!(*v)[i].is_number_integer()) Fail(key + " must hold integers");
        long x = (*v)[i].get<long>();
        if (x < lo || x > hi) Fail(key + " value out of range");
        out[i] = static_cast<T>(x);
      }
    }
  }
  bool Has(const std::string& key) const { return j_.contains(key); }
  [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(where_ + ": " + what); }
  const std::string& Where() const { return where_; }

 private:
  const json& j_;
  std::string where_;
  std::set<std::string> seen_;
};

void ReadPaper(const json& j, PaperSettings& p, const std::string& where) {
  ObjectReader r(j, where);
  r.Int("width", p.width);
  r.Int("length", p.length);
  r.Int("gapLength", p.gapLength);
  r.Int("horizontalMargin", p.horizontalMargin);
  r.Int("verticalMargin", p.verticalMargin);
  r.Int("density", p.density);
  // Offset and tear-off stay within the three digits that the ^SA and ^PI4,2 replies can show.
  r.Int("offset", p.offset, -999, 999);
  r.Int("tearOff", p.tearOff, -999, 999);
  r.Bool("labelLengthCheck", p.labelLengthCheck);
}

json PaperJson(const PaperSettings& p) {
  return {{"width", p.width},
          {"length", p.length},
          {"gapLength", p.gapLength},
          {"horizontalMargin", p.horizontalMargin},
          {"verticalMargin", p.verticalMargin},
          {"density", p.density},
          {"offset", p.offset},
          {"tearOff", p.tearOff},
          {"labelLengthCheck", p.labelLengthCheck}};
}

// The positions 0, 1 and 2 are the digits by which ^MBX reads and ^MBY sets these texts.
// IdentityJson must keep the same order.
void ReadIdentity(const json& j, std::array<std::string, 3>& id, const std::string& where) {
  ObjectReader r(j, where);
  r.Str("hardwareVersion", id[0]);
  r.Str("serialNumber", id[1]);
  r.Str("printerId", id[2]);
}

json IdentityJson(const std::array<std::string, 3>& id) {
  return {{"hardwareVersion", id[0]}, {"serialNumber", id[1]}, {"printerId", id[2]}};
}

// Accepts space to tilde. StateToJson writes an image name that passes as text and any other as
// hexadecimal.
bool PrintableAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void ReadFaults(const json& j, Faults& f) {
  ObjectReader r(j, "faults");
  if (const json* list = r.Find("replies")) {
    if (!list->is_array()) r.Fail("replies must be an array");
    // A list in the file replaces the present one as a whole, and an empty list removes the reply
    // faults. The settings below are changed one by one instead.
    f.replies.clear();
    for (const json& item : *list) {
      ObjectReader fr(item, "faults.replies");
      // A new fault for each item, so members left out take the defaults of ReplyFault and not the
      // values of the item before.
      ReplyFault rf;
      std::string kind;
      fr.Str("kind", kind);
      if (kind.empty()) fr.Fail("kind is required");
      rf.kind = ParseFaultKind(kind);
      fr.Str("command", rf.command);
      fr.Int("bytes", rf.bytes, -1, 1 << 20);
      fr.Int("gapMs", rf.gapMs, 0, 600000);
      fr.Int("delayMs", rf.delayMs, 0, 600000);
      fr.Int("times", rf.times, 0, 1 << 30);
      f.replies.push_back(rf);
    }
  }
  r.Bool("refuseConnections", f.refuseConnections);
  r.Int("refuseForMs", f.refuseForMs, 0, 3600000);
  r.Int("resetConnections", f.resetConnections, 0, 1 << 30);
  r.Int("closeAfterBytes", f.closeAfterBytes, 0, 1 << 30);
  r.Int("refuseFrom", f.refuseFrom, 0, 1 << 30);
  // Two flat fields of Faults are grouped in one object here, and "slowRead" does the same.
  // FaultsJson has to nest them alike, or its output would be rejected as holding unknown members.
  if (const json* reset = r.Find("resetAfterBytes")) {
    ObjectReader rr(*reset, "faults.resetAfterBytes");
    rr.Int("bytes", f.resetAfterBytes, 0, 1 << 30);
    rr.Int("connection", f.resetAfterBytesConn, 0, 1 << 30);
  }
  if (const json* slow = r.Find("slowRead")) {
    ObjectReader sr(*slow, "faults.slowRead");
    sr.Int("bytes", f.slowReadBytes, 0, 1 << 20);
    sr.Int("intervalMs", f.slowReadIntervalMs, 0, 60000);
  }
}

json FaultsJson(const Faults& f) {
  json replies = json::array();
  for (const ReplyFault& rf : f.replies)
    replies.push_back({{"kind", FaultKindName(rf.kind)},
                       {"command", rf.command},
                       {"bytes", rf.bytes},
                       {"gapMs", rf.gapMs},
                       {"delayMs", rf.delayMs},
                       {"times", rf.times}});
  return {{"replies", replies},
          {"refuseConnections", f.refuseConnections},
          {"refuseForMs", f.refuseForMs},
          {"resetConnections", f.resetConnections},
          {"closeAfterBytes", f.closeAfterBytes},
          {"refuseFrom", f.refuseFrom},
          {"resetAfterBytes", {{"bytes", f.resetAfterBytes}, {"connection", f.resetAfterBytesConn}}},
          {"slowRead", {{"bytes", f.slowReadBytes}, {"intervalMs", f.slowReadIntervalMs}}}};
}

int ToIntArg(const std::string& key, const std::string& v) {
  try {
    std::size_t used = 0;
    int x = std::stoi(v, &used);
    // stoi stops quietly at the first character it cannot use, so the length is compared too:
    // "12x" uses two of three characters and is refused. A negative number, no number and one
    // beyond int all end in the message below.
    if (used != v.size() || x < 0) throw std::invalid_argument(v);
    return x;
  } catch (const std::exception&) {
    throw std::runtime_error("fault option " + key + " needs a whole number, not \"" + v + "\"");
  }
}

}  // namespace

PrinterState DefaultState() {
  PrinterState s;
  // Gap media: the label around levels 3 to 5, the gap around 20 to 22.
  s.sensing.gap[3] = 500;
  // The index is the level and the value its count. An unscaled ^MXd sends level i at bytes 2i and
  // 2i + 1, so this 900 goes out at bytes 8 and 9. A state file can replace the 32 counts just as
  // a whole.
  s.sensing.gap[4] = 900;
  s.sensing.gap[5] = 300;
  s.sensing.gap[20] = 50;
  s.sensing.gap[21] = 200;
  s.sensing.gap[22] = 150;
  // Black-mark media: the paper high, the marks low.
  s.sensing.blackMark[5] = 60;
  // The second group of counts, around level 27, is what sets this distribution apart from the gap
  // one, whose groups peak at 4 and 21.
  s.sensing.blackMark[6] = 250;
  s.sensing.blackMark[7] = 120;
  s.sensing.blackMark[26] = 400;
  s.sensing.blackMark[27] = 1000;
  s.sensing.blackMark[28] = 300;
  return s;
}

namespace {

// The reverse of FaultKindName, and case matters. A new kind needs its name in both functions, or
// a state written out could not be read back.
ReplyFault::Kind ParseFaultKind(const std::string& name) {
  if (name == "no-reply") return ReplyFault::Kind::NoReply;
  if (name == "short") return ReplyFault::Kind::Short;
  if (name == "split") return ReplyFault::Kind::Split;
  if (name == "delay") return ReplyFault::Kind::Delay;
  if (name == "close") return ReplyFault::Kind::Close;
  throw std::runtime_error("unknown fault kind \"" + name + "\" (no-reply, short, split, delay, close)");
}

}  // namespace

std::string FaultKindName(ReplyFault::Kind kind) {
  switch (kind) {
    case ReplyFault::Kind::NoReply: return "no-reply";
    case ReplyFault::Kind::Short: return "short";
    case ReplyFault::Kind::Split: return "split";
    case ReplyFault::Kind::Delay: return "delay";
    case ReplyFault::Kind::Close: return "close";
  }
  // Reached for a value outside the enumerators; ParseFaultKind does not accept this text.
  return "?";
}

namespace {

// Reads a kind, an optional command after @, then parameters split by colons. "short@^cp:bytes=1"
// gives the kind Short for command "^cp" with bytes 1. Fields not named keep the defaults of
// ReplyFault, and of a repeated parameter the last one counts.
ReplyFault FaultFromOption(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    std::size_t p = text.find(':', from);
    // For the last part `p` is npos, which substr takes as everything up to the end. Colons are
    // split first, so a command given here cannot contain one.
    parts.push_back(text.substr(from, p == std::string::npos ? p : p - from));
    if (p == std::string::npos) break;
    from = p + 1;
  }
  ReplyFault f;
  std::string head = parts[0];
  // Without an @ the whole head is the kind, since substr then gets npos. With one, the first @
  // separates, so the command itself may contain another.
  std::size_t at = head.find('@');
  f.kind = ParseFaultKind(head.substr(0, at));
  if (at != std::string::npos) {
    f.command = head.substr(at + 1);
    if (f.command.empty()) throw std::runtime_error("empty command after @ in --fault");
  }
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // The first = separates name from value. An empty part, as a trailing colon leaves, has none
    // and is refused.
    std::size_t eq = parts[i].find('=');
    if (eq == std::string::npos) throw std::runtime_error("fault parameter \"" + parts[i] + "\" needs key=value");
    std::string key = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
    if (key == "bytes")
      f.bytes = ToIntArg(key, value);
    else if (key == "gap-ms")
      f.gapMs = ToIntArg(key, value);
    else if (key == "ms" || key == "delay-ms")
      f.delayMs = ToIntArg(key, value);
    else if (key == "times")
      f.times = ToIntArg(key, value);
    else
      throw std::runtime_error("unknown fault parameter \"" + key + "\" (bytes, gap-ms, ms, times)");
  }
  return f;
}

}  // namespace

bool ParseFaultOption(const std::string& text, ReplyFault& fault, std::string& error) {
  try {
    // The assignment happens after the whole text has been read, so `fault` is unchanged when this
    // returns false. `error` is written just on failure.
    fault = FaultFromOption(text);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Unsigned, so that a byte above 0x7F does not become a negative index. 0xE9 gives "E9"; the
  // digits are upper case.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes both cases, and an empty text gives no bytes and true. An odd length returns before
// `bytes` is touched, but a wrong digit leaves the bytes decoded so far, so the result counts just
// when this returns true. The two arguments must be different strings, because `bytes` is cleared
// first.
bool FromHex(const std::string& hex, std::string& bytes) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int a = nibble(hex[i]), b = nibble(hex[i + 1]);
    if (a < 0 || b < 0) return false;
    bytes += static_cast<char>(a * 16 + b);
  }
  return true;
}

namespace {

// The printer's texts are 8-bit bytes, as the program sends them. In the
// JSON files each byte is the character of the same number (U+0000 to
// U+00FF), so that a byte such as 0xE9 survives a dump and a preset.
std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The top two bits go into the first byte and the low six into the second: 0xE9 becomes C3
      // A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The parser has checked the UTF-8 already; a character beyond U+00FF is
// not a byte the printer could hold.
std::string Utf8ToLatin1(const std::string& text, const std::string& where) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      // The reverse step: C3 A9 gives 0xC0 | 0x29, which is 0xE9. The characters U+0080 to U+00FF
      // have C2 or C3 as their first byte, so another lead byte means a character outside the
      // range. The index is advanced here to skip the second byte.
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      throw std::runtime_error(where + ": texts hold 8-bit characters only (U+0000 to U+00FF)");
    }
  }
  return out;
}

// Walks the whole tree and replaces string values in place; member names are not converted.
// `where` grows along the way, as in "state.model.name", so that an error can name the spot. Array
// items carry the path of their array.
template <typename Convert>
void ConvertStrings(json& j, const std::string& where, Convert convert) {
  if (j.is_string()) {
    j = convert(j.get<std::string>(), where);
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) ConvertStrings(it.value(), where + "." + it.key(), convert);
  } else if (j.is_array()) {
    for (auto& item : j) ConvertStrings(item, where, convert);
  }
}

void ApplyState(PrinterState& s, const json& j) {
  // This reader closes at the end of the function, so an unknown top-level member is reported
  // after the known ones have been applied. The nested readers sit in their own blocks and check
  // their members as each block ends.
  ObjectReader r(j, "state");
  if (const json* m = r.Find("model")) {
    ObjectReader mr(*m, "model");
    mr.Str("name", s.modelName);
    mr.Str("type", s.modelType);
    mr.Str("firmware", s.firmwareVersion);
    mr.Int("headTemperature", s.headTemperature);
  }
  if (const json* v = r.Find("identity")) ReadIdentity(*v, s.identity, "identity");
  if (const json* v = r.Find("identityFactory")) ReadIdentity(*v, s.identityFactory, "identityFactory");
  r.Array("banks", s.banks, 0, 255);
  // -1 marks a bank with nothing staged, the value ^MBA looks for.
  r.Array("stagedBanks", s.staged, -1, 255);
  r.Array("banksFactory", s.banksFactory, 0, 255);
  if (const json* v = r.Find("paper")) ReadPaper(*v, s.paper, "paper");
  if (const json* v = r.Find("paperFactory")) ReadPaper(*v, s.paperFactory, "paperFactory");
  if (const json* v = r.Find("sensing")) {
    ObjectReader sr(*v, "sensing");
    // The limit is what two bytes of a ^MXd reply can hold.
    sr.Array("gap", s.sensing.gap, 0, 65535);
    sr.Array("blackMark", s.sensing.blackMark, 0, 65535);
    // At least 1, because ^MXd divides by it when scaling is on.
    sr.Int("referenceDots", s.sensing.referenceDots, 1, 1 << 24);
    sr.Bool("scaleWithDots", s.sensing.scaleWithDots);
    sr.Int("threshold", s.sensing.threshold);
    sr.Int("gapCount", s.sensing.gapCount);
    sr.Int("saves", s.sensing.saves, 0);
    sr.Int("measurements", s.sensing.measurements, 0);
    // -1 is allowed because ^MXd stores it for a negative dot count.
    sr.Int("lastDots", s.sensing.lastDots, -1);
    sr.Str("lastMedia", s.sensing.lastMedia);
    if (!s.sensing.lastMedia.empty() && s.sensing.lastMedia != "G" && s.sensing.lastMedia != "B")
      sr.Fail("lastMedia must be \"\", \"G\" or \"B\"");
    sr.Int("cancels", s.sensing.cancels, 0);
  }
  if (const json* v = r.Find("manualCalibration")) {
    ObjectReader mr(*v, "manualCalibration");
    mr.Str("detectCount", s.manual.detectCount);
    mr.Str("detectMargin", s.manual.detectMargin);
    mr.Str("labelLength", s.manual.labelLength);
    mr.Int("executions", s.manual.executions, 0);
    mr.Int("cancels", s.manual.cancels, 0);
  }
  if (const json* v = r.Find("status")) {
    ObjectReader st(*v, "status");
    st.Array("cp", s.statusCp, 0, 255);
    st.Byte("cu", s.statusCu);
    st.Str("ee", s.statusEe);
    st.Str("eeTail", s.statusEeTail);
    st.Byte("cps", s.statusCps);
    st.Int("queries", s.statusQueries, 0);
    // Tested on the resulting state, so it also applies when the file leaves "ee" out. The texts
    // are bytes by now, so two characters mean two bytes of the ^ee reply.
    if (s.statusEe.size() != 2) st.Fail("ee must be two characters");
  }
  if (const json* v = r.Find("rfid")) {
    ObjectReader rr(*v, "rfid");
    RfidState& f = s.rfid;
    rr.Str("tagType", f.tagType);
    // These are the two names that >RFS can set.
    if (f.tagType != "GEN2" && f.tagType != "ISO-B") rr.Fail("tagType must be GEN2 or ISO-B");
    rr.Int("power", f.power);
    rr.Str("position", f.position);
    rr.Int("retries", f.retries);
    rr.Int("labels", f.labels);
    rr.Int("validCount", f.validCount);
    rr.Int("voidCount", f.voidCount);
    rr.HexBytes("epc", f.epc);
    rr.HexBytes("user", f.user);
    rr.Str("accessPassword", f.accessPassword);
    rr.Str("killPassword", f.killPassword);
    rr.Str("lockPayload", f.lockPayload);
    rr.Str("lockMode", f.lockMode);
    rr.Bool("locked", f.locked);
    // "lockBits" wins over "locked" when a file has both, and an area it leaves out keeps its
    // bits. "locked" by itself is a short form that locks the EPC and user memory.
    if (const json* bits = rr.Find("lockBits")) {
      ObjectReader br(*bits, "rfid.lockBits");
      for (int i = 0; i < LOCK_AREAS; ++i)
        if (const json* area = br.Find(LOCK_AREA_NAMES[i])) {
          ObjectReader ar(*area, std::string("rfid.lockBits.") + LOCK_AREA_NAMES[i]);
          ar.Bool("lock", f.lockBits[i].lock);
          ar.Bool("permalock", f.lockBits[i].permalock);
        }
    } else if (f.locked) {
      // "locked" alone: the memory the program writes is locked.
      f.lockBits[LOCK_EPC].lock = true;
      f.lockBits[LOCK_USER].lock = true;
    }
    // Derived from the areas again, so the file's own value does not stand against them: "locked"
    // true beside "lockBits" with no area locked ends up false, unless the state already had a
    // locked area that the file leaves out.
    f.locked = false;
    for (const LockBits& b : f.lockBits) f.locked = f.locked || b.lock;
    rr.Bool("killed", f.killed);
    rr.Bool("calibrated", f.calibrated);
    rr.Int("calibrations", f.calibrations, 0);
    rr.Int("printedReads", f.printedReads, 0);
  }
  if (const json* v = r.Find("images")) {
    if (!v->is_array()) r.Fail("images must be an array");
    // The list in the file replaces the stored images; it is not merged with them.
    s.images.clear();
    for (const json& item : *v) {
      ObjectReader ir(item, "images");
      std::string name, nameHex, data;
      ir.Str("name", name);
      ir.Str("nameHex", nameHex);
      ir.Str("data", data);
      // "nameHex" is for names that cannot be shown as text and overrides "name" when both are
      // given. An item without "data" becomes an empty image, and of two items with the same name
      // the later one stays.
      if (!nameHex.empty() && !FromHex(nameHex, name)) ir.Fail("nameHex must be hexadecimal");
      std::string bytes;
      if (!FromHex(data, bytes)) ir.Fail("data must be hexadecimal");
      s.images[name] = bytes;
    }
  }
  if (const json* v = r.Find("job")) {
    ObjectReader jr(*v, "job");
    JobSettings& b = s.job;
    jr.Int("width", b.width);
    jr.Int("length", b.length);
    jr.Int("gap", b.gap);
    jr.Int("marginX", b.marginX);
    jr.Int("marginY", b.marginY);
    jr.Str("media", b.media);
    jr.Int("speed", b.speed);
    jr.Int("density", b.density);
    jr.Str("direction", b.direction);
    jr.Int("ics", b.ics);
    jr.Int("codeTable", b.codeTable);
  }
  r.Int("labelsPrinted", s.labelsPrinted, 0);
  r.Str("replyLineEnd", s.replyLineEnd);
  if (const json* v = r.Find("channels")) {
    ObjectReader cr(*v, "channels");
    // Filled with the present channels first, so that a file may give just one of them. ^MBR
    // compares a single character, hence the length check before either is stored.
    std::string tcp(1, s.tcpChannel), pty(1, s.ptyChannel);
    cr.Str("tcp", tcp);
    cr.Str("pty", pty);
    if (tcp.size() != 1 || pty.size() != 1) cr.Fail("a channel is one digit");
    s.tcpChannel = tcp[0];
    s.ptyChannel = pty[0];
  }
  r.Bool("imageInfoReply", s.imageInfoReply);
  if (const json* v = r.Find("faults")) ReadFaults(*v, s.faults);
}

}  // namespace

// Members are written straight into `state` as they are read, so after a false result those ahead
// of the failing one may have changed. A caller that needs all or nothing has to pass a copy.
bool ApplyStateText(PrinterState& state, const std::string& text, std::string& error) {
  try {
    json j = json::parse(text);
    // Has to come before ApplyState, whose length checks count bytes: a two-character "ee" with
    // U+00E9 in it is three bytes in UTF-8 and two after this.
    ConvertStrings(j, "state", Utf8ToLatin1);
    ApplyState(state, j);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

namespace {

// Writes the five areas under the names that ApplyState looks up, including unlocked ones, so that
// reading the result back sets each bit explicitly.
json LockBitsJson(const std::array<LockBits, LOCK_AREAS>& bits) {
  json j = json::object();
  for (int i = 0; i < LOCK_AREAS; ++i)
    j[LOCK_AREA_NAMES[i]] = {{"lock", bits[i].lock}, {"permalock", bits[i].permalock}};
  return j;
}

}  // namespace

// The result is meant to pass through ApplyStateText again. That side refuses members it does not
// know, so a field added here must be added to ApplyState as well; one added just there would be
// lost on writing.
json StateToJson(const PrinterState& s) {
  json j;
  j["model"] = {{"name", s.modelName},
                {"type", s.modelType},
                {"firmware", s.firmwareVersion},
                {"headTemperature", s.headTemperature}};
  j["identity"] = IdentityJson(s.identity);
  j["identityFactory"] = IdentityJson(s.identityFactory);
  j["banks"] = s.banks;
  j["stagedBanks"] = s.staged;
  j["banksFactory"] = s.banksFactory;
  j["paper"] = PaperJson(s.paper);
  j["paperFactory"] = PaperJson(s.paperFactory);
  j["sensing"] = {{"gap", s.sensing.gap},
                  {"blackMark", s.sensing.blackMark},
                  {"referenceDots", s.sensing.referenceDots},
                  {"scaleWithDots", s.sensing.scaleWithDots},
                  {"threshold", s.sensing.threshold},
                  {"gapCount", s.sensing.gapCount},
                  {"saves", s.sensing.saves},
                  {"measurements", s.sensing.measurements},
                  {"lastDots", s.sensing.lastDots},
                  {"lastMedia", s.sensing.lastMedia},
                  {"cancels", s.sensing.cancels}};
  j["manualCalibration"] = {{"detectCount", s.manual.detectCount},
                            {"detectMargin", s.manual.detectMargin},
                            {"labelLength", s.manual.labelLength},
                            {"executions", s.manual.executions},
                            {"cancels", s.manual.cancels}};
  j["status"] = {{"cp", s.statusCp},         {"cu", s.statusCu},   {"ee", s.statusEe},
                 {"eeTail", s.statusEeTail}, {"cps", s.statusCps}, {"queries", s.statusQueries}};
  const RfidState& f = s.rfid;
  j["rfid"] = {{"tagType", f.tagType},
               {"power", f.power},
               {"position", f.position},
               {"retries", f.retries},
               {"labels", f.labels},
               {"validCount", f.validCount},
               {"voidCount", f.voidCount},
               {"epc", ToHex(std::string(f.epc.begin(), f.epc.end()))},
               {"user", ToHex(std::string(f.user.begin(), f.user.end()))},
               {"accessPassword", f.accessPassword},
               {"killPassword", f.killPassword},
               {"lockPayload", f.lockPayload},
               {"lockMode", f.lockMode},
               {"locked", f.locked},
               {"lockBits", LockBitsJson(f.lockBits)},
               {"killed", f.killed},
               {"calibrated", f.calibrated},
               {"calibrations", f.calibrations},
               {"printedReads", f.printedReads}};
  json images = json::array();
  for (const auto& [name, data] : s.images) {
    json item = {{"data", ToHex(data)}};
    // Either "name" or "nameHex" is written, not both, so reading back needs no choice. Image data
    // is in hexadecimal in both cases.
    if (PrintableAscii(name))
      item["name"] = name;
    else
      item["nameHex"] = ToHex(name);
    images.push_back(item);
  }
  j["images"] = images;
  const JobSettings& b = s.job;
  j["job"] = {{"width", b.width},     {"length", b.length},      {"gap", b.gap},
              {"marginX", b.marginX}, {"marginY", b.marginY},    {"media", b.media},
              {"speed", b.speed},     {"density", b.density},    {"direction", b.direction},
              {"ics", b.ics},         {"codeTable", b.codeTable}};
  j["labelsPrinted"] = s.labelsPrinted;
  j["replyLineEnd"] = s.replyLineEnd;
  // Made into one-character strings because a plain char would be stored in the JSON as a number,
  // which the reader of "channels" refuses.
  j["channels"] = {{"tcp", std::string(1, s.tcpChannel)}, {"pty", std::string(1, s.ptyChannel)}};
  j["imageInfoReply"] = s.imageInfoReply;
  j["faults"] = FaultsJson(s.faults);
  // Comes last so that it covers each text put in above. Bytes above 0x7F are not valid UTF-8 by
  // themselves and dump would throw on them. It must run once: a second pass would encode the two
  // bytes of 0xE9 again as four. Hexadecimal texts are plain ASCII and stay the same.
  ConvertStrings(j, "", [](const std::string& bytes, const std::string&) { return Latin1ToUtf8(bytes); });
  return j;
}

}  // namespace vp
