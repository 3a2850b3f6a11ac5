/*
 * Dispatches parsed commands by key: a query yields reply bytes, a setting changes the shared
 * PrinterState, and a label command is also kept in the caller's LabelBuffer until a print empties
 * it. Execute is the entry; tag commands go on to RfidSecurity, RfidWrite and RfidRead, and both
 * the P command and a printed tag read end in Print. Fields are taken by position, so a key must
 * arrive with the arguments its branch reads. Refused or odd input is reported through the event
 * log rather than to the sender.
 */
#include "printer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace vp {
namespace {

// A decimal field as an int; values beyond the int range saturate.
int ToInt(const std::string& s, int fallback = 0) {
  try {
    // stoll stops at the first character that does not belong to the number, so "12x" gives 12.
    // "3000000000" fits a long long and is then clamped to 2147483647.
    long long v = std::stoll(s);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  } catch (const std::out_of_range&) {
    // Beyond long long there is no value to clamp, so the sign decides which end is returned. This
    // handler must stay ahead of the next one, because out_of_range is itself a std::exception.
    return !s.empty() && s[0] == '-' ? INT_MIN : INT_MAX;
  } catch (const std::exception&) {
    // Reached when no number can be read, for instance from an empty field.
    return fallback;
  }
}

// Counters stop at their maximum instead of wrapping.
void Bump(int& counter) {
  if (counter < INT_MAX) ++counter;
}

// "+012", "-012": a sign and three digits, as the offset and tear-off
// replies are decoded by position.
std::string SignedThree(int v) {
  char buf[8];
  // Three digits hold 999 at most, so larger amounts are cut to that: 1200 becomes "+999" and -12
  // becomes "-012". Sign, digits and terminator take five of the eight bytes.
  int a = std::min(999, v < 0 ? -v : v);
  std::snprintf(buf, sizeof buf, "%c%03d", v < 0 ? '-' : '+', a);
  return buf;
}

// An empty string does not count as digits. The lambda takes unsigned char because isdigit is
// undefined for negative values, which a plain char above 0x7F can have.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// An empty string passes, as zero pairs of digits, and so does lower case. RfidWrite uses this to
// tell hexadecimal user data from plain characters.
bool IsHexText(const std::string& s) {
  return s.size() % 2 == 0 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Tag memory is small; a range beyond this is refused rather than allocated.
constexpr long long MAX_TAG_BYTES = 4096;

// Whole keys are compared, not prefixes. A key listed here is kept for the label in addition to
// its own effect in Execute; the P that ends a label is not listed.
bool IsLabelPart(std::string_view key) {
  static constexpr std::string_view parts[] = {"SW",   "SL",    "SM",    "SS",    "SD",    "SO",  "CS",
                                               "T",    "V",     "B1",    "B2",    "BD",    "IR",  ">RFW",
                                               ">RFw", ">RFLP", ">RFUL", ">RFLK", ">RFKL", ">RFZ"};
  for (std::string_view p : parts)
    if (key == p) return true;
  return false;
}

}  // namespace

nlohmann::json CommandJson(const Command& cmd) {
  return {{"key", cmd.key}, {"hex", ToHex(cmd.raw)}, {"text", Printable(cmd.raw)}};
}

nlohmann::json CommandEvent(const Command& cmd, int conn) {
  nlohmann::json ev = {
      {"event", "command"}, {"conn", conn}, {"key", cmd.key}, {"hex", ToHex(cmd.raw)}, {"text", Printable(cmd.raw)}};
  // "args" and "data" are left out when empty, so a reader of the log must not expect them in each
  // event.
  if (!cmd.args.empty()) {
    nlohmann::json args = nlohmann::json::array();
    for (const std::string& a : cmd.args) args.push_back(Printable(a));
    ev["args"] = args;
  }
  if (!cmd.text.empty()) ev["data"] = Printable(cmd.text);
  return ev;
}

void Printer::Note(int conn, const std::string& text) {
  log_.Write({{"event", "note"}, {"conn", conn}, {"text", text}});
}

bool Printer::StoreImage(const std::string& name, const std::string& data, int conn) {
  // The image being replaced is left out of the total, since its bytes are freed by the assignment
  // below. A full store of 512 images therefore still accepts a new version of a name it holds, if
  // the bytes fit.
  std::size_t total = 0;
  for (const auto& [n, d] : state_.images)
    if (n != name) total += d.size();
  bool replaces = state_.images.count(name) > 0;
  if ((!replaces && state_.images.size() >= MAX_IMAGES) || total + data.size() > MAX_IMAGE_STORE) {
    log_.Write({{"event", "image-refused"},
                {"conn", conn},
                {"name", Printable(name)},
                {"size", data.size()},
                {"text", "image store full (" + std::to_string(MAX_IMAGES) + " images, " +
                             std::to_string(MAX_IMAGE_STORE) + " bytes): not stored"}});
    return false;
  }
  state_.images[name] = data;
  log_.Write({{"event", "image"}, {"conn", conn}, {"name", Printable(name)}, {"size", data.size()}});
  return true;
}

void Printer::AddPart(nlohmann::json part, std::size_t rawBytes, int conn, LabelBuffer& label) {
  // The size limit counts raw command bytes, not the larger JSON kept for them. Either limit alone
  // is enough to refuse a part.
  if (label.commands.size() >= MAX_LABEL_PARTS || label.bytes + rawBytes > MAX_LABEL_BYTES) {
    // The note is written at the first refusal of a label and the rest are just counted, so a long
    // overfull label does not flood the log. Print reports the count and resets it.
    if (label.refused == 0)
      Note(conn, "label full (" + std::to_string(MAX_LABEL_PARTS) + " commands, " + std::to_string(MAX_LABEL_BYTES) +
                     " bytes): later commands of this label are not kept");
    ++label.refused;
    return;
  }
  label.bytes += rawBytes;
  label.commands.push_back(std::move(part));
}

std::optional<std::string> Printer::Execute(const Command& cmd, Transport transport, int conn, LabelBuffer& label) {
  PrinterState& s = state_;
  const std::string_view k = cmd.key;  // compared with literals by length first
  const auto& a = cmd.args;

  // Keys are told apart by their first byte before the literals: a command
  // reaches only the comparisons that can hold for it.
  const char lead = k.empty() ? '\0' : k[0];
  // Recording happens before the command is carried out, so a label keeps its parts in the order
  // received, even those that a later branch ignores or refuses.
  if (lead != '^' && IsLabelPart(k)) AddPart(CommandJson(cmd), cmd.raw.size(), conn, label);

  if (lead == '^') {
    const char second = k.size() > 1 ? k[1] : '\0';
    if (second == 'P') {
      if (k == "^PI0") return Line(s.modelName);
      if (k == "^PI1") return Line(s.modelType);
      if (k == "^PI2") return Line(s.firmwareVersion);
      if (k == "^PI4,0") return Line(std::to_string(s.headTemperature));
      if (k == "^PI4,1") return Line(std::to_string(s.paper.density));
      if (k == "^PI4,2") return Line(SignedThree(s.paper.tearOff));
      if (k.rfind("^PI5,", 0) == 0) {
        const int values[] = {s.paper.width, s.paper.length, s.paper.gapLength, s.paper.horizontalMargin,
                              s.paper.verticalMargin};
        // The character after the comma is the index into the table above, so it must be a digit
        // from 0 to 4. "^PI5,2" gives the gap length.
        return Line(std::to_string(values[k[5] - '0']));
      }
    }
    if (k == "^SA") return Line(SignedThree(s.paper.offset));
    if (second == 'M') {
      if (k.rfind("^MBR", 0) == 0) {
        // Banks are numbered from 1 on the wire and from 0 in the arrays; the same shift is made
        // for ^MBS and ^MBA.
        int bank = a[0][0] - '1';
        char expected = transport == Transport::Tcp ? s.tcpChannel : s.ptyChannel;
        if (a[1][0] != expected) {
          // The printer sends the byte to the interface the channel names.
          Note(conn,
               "^MBR channel " + a[1] + " is not this interface's (" + std::string(1, expected) + "): no reply here");
          return std::nullopt;
        }
        return std::string(1, static_cast<char>(s.banks[bank]));
      }
      if (k == "^MBS") {
        // The cast through unsigned char keeps a byte such as 0xE9 at 233. Without it the value
        // could turn negative and be taken for an empty slot, which is marked by -1.
        s.staged[a[0][0] - '1'] = static_cast<unsigned char>(cmd.text[0]);
        return std::nullopt;
      }
      if (k == "^MBA") {
        int bank = ToInt(a[0]) - 1;
        // Setting a bank takes two steps: ^MBS stages a byte and ^MBA makes it the one ^MBR reads.
        // Staging is cleared on use, so a second ^MBA without a new ^MBS is noted and changes
        // nothing.
        if (s.staged[bank] < 0) {
          Note(conn, "^MBA of bank " + a[0] + " with no value set by ^MBS");
        } else {
          s.banks[bank] = static_cast<std::uint8_t>(s.staged[bank]);
          s.staged[bank] = -1;
        }
        return std::nullopt;
      }
      if (k == "^MBU") {
        int v = ToInt(a[1]);
        // These digits are not those of ^PI5: here 1 sets the density and 2 the length, while
        // there 1 reads the length and 2 the gap length. Other digits change nothing.
        switch (a[0][0]) {
          case '0': s.paper.width = v; break;
          case '1': s.paper.density = v; break;
          case '2': s.paper.length = v; break;
          case '3': s.paper.horizontalMargin = v; break;
          case '4': s.paper.verticalMargin = v; break;
          case '5': s.paper.gapLength = v; break;
        }
        return std::nullopt;
      }
      if (k == "^MBU-init") {
        // Restores paper and banks together and drops staged bytes, so that a later ^MBA cannot
        // bring back a value from before the reset. Identity texts are left alone; ^MBY-init
        // restores those one at a time.
        s.paper = s.paperFactory;
        s.banks = s.banksFactory;
        s.staged = {-1, -1, -1, -1};
        return std::nullopt;
      }
      if (k == "^MBL") {
        s.paper.labelLengthCheck = a[0] == "1";
        return std::nullopt;
      }
      if (k.rfind("^MBX", 0) == 0) return Line(s.identity[a[0][0] - '0']);
      if (k == "^MBY") {
        s.identity[a[0][0] - '0'] = cmd.text;
        return std::nullopt;
      }
      if (k == "^MBY-init") {
        int n = a[0][0] - '0';
        s.identity[n] = s.identityFactory[n];
        return std::nullopt;
      }
      if (k == "^MXd") {
        long long dots = 0;
        try {
          dots = std::stoll(a[0]);
        } catch (const std::exception&) {
          // Text that is no number, or one too large for a long long, counts as 0 dots.
          dots = 0;
        }
        const auto& base = a[1] == "G" ? s.sensing.gap : s.sensing.blackMark;
        // The reply is 32 counts of two bytes, low byte first. With scaling, a count of 900
        // measured over half the reference dots becomes 450, which is 0x01C2 and goes out as C2
        // 01. The clamp keeps a count within its two bytes, so large results stop at 65535 instead
        // of wrapping.
        std::string reply(64, '\0');
        for (int i = 0; i < 32; ++i) {
          long long v = s.sensing.scaleWithDots
                            ? static_cast<long long>(base[i]) * std::max(0LL, dots) / s.sensing.referenceDots
                            : static_cast<long long>(base[i]);
          v = std::clamp(v, 0LL, 65535LL);
          reply[2 * i] = static_cast<char>(v & 0xFF);
          reply[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
        }
        Bump(s.sensing.measurements);
        // Any negative dot count is remembered as -1, the lowest value a state file may give for
        // lastDots.
        s.sensing.lastDots = static_cast<int>(std::clamp(dots, -1LL, static_cast<long long>(INT_MAX)));
        s.sensing.lastMedia = a[1];
        if (dots <= 0) Note(conn, "^MXd with " + a[0] + " dots: nothing to measure, every count 0");
        return reply;
      }
      if (k == "^MXs") {
        s.sensing.threshold = ToInt(a[0]);
        s.sensing.gapCount = ToInt(a[1]);
        Bump(s.sensing.saves);
        return std::nullopt;
      }
      if (k == "^MXc") {
        Bump(s.sensing.cancels);
        return std::nullopt;
      }
      if (k == "^MA") {
        s.manual.detectCount = a[0];
        s.manual.detectMargin = a[1];
        s.manual.labelLength = a[2];
        Bump(s.manual.executions);
        return std::nullopt;
      }
      if (k == "^MAC") {
        Bump(s.manual.cancels);
        return std::nullopt;
      }
    }
  }
  if (k == "^cp" || k == "^cu" || k == "^ee" || k == "CPS") {
    // The four status queries share one counter, raised before the reply is chosen.
    Bump(s.statusQueries);
    // Braces make a string of these two bytes. Parentheses would mean a repeat count followed by a
    // character.
    if (k == "^cp") return std::string{static_cast<char>(s.statusCp[0]), static_cast<char>(s.statusCp[1])};
    if (k == "^cu") return std::string(1, static_cast<char>(s.statusCu));
    if (k == "^ee") return s.statusEe + s.statusEeTail;
    return std::string(1, static_cast<char>(s.statusCps));
  }
  if (k == "SA" || k == "TA") {
    // The sign comes as its own argument, so the value must be bare digits. "-" with "012" stores
    // -12, which the matching query sends back as "-012"; a value above 999 is stored as 999.
    if (!AllDigits(a[1])) {
      Note(conn, cmd.key + " value \"" + Printable(a[1]) + "\" is not a number: ignored");
      return std::nullopt;
    }
    int v = std::min(999, ToInt(a[1]));
    if (a[0] == "-") v = -v;
    (k == "SA" ? s.paper.offset : s.paper.tearOff) = v;
    return std::nullopt;
  }
  if (k == "SW") {
    s.job.width = ToInt(a[0]);
    return std::nullopt;
  }
  if (k == "SL") {
    s.job.length = ToInt(a[0]);
    s.job.gap = ToInt(a[1]);
    s.job.media = a[2];
    return std::nullopt;
  }
  if (k == "SM") {
    s.job.marginX = ToInt(a[0]);
    s.job.marginY = ToInt(a[1]);
    return std::nullopt;
  }
  if (k == "SS") {
    s.job.speed = ToInt(a[0]);
    return std::nullopt;
  }
  if (k == "SD") {
    s.job.density = ToInt(a[0]);
    return std::nullopt;
  }
  if (k == "SO") {
    s.job.direction = a[0];
    return std::nullopt;
  }
  if (k == "CS") {
    s.job.ics = ToInt(a[0]);
    s.job.codeTable = ToInt(a[1]);
    return std::nullopt;
  }
  if (k == "IR") {
    // An unknown image is noted but the command stays in the label, where it was recorded above.
    if (!s.images.count(cmd.text)) Note(conn, "IR of an image not stored: " + Printable(cmd.text));
    return std::nullopt;
  }
  if (k == "P") {
    Print(cmd, conn, label);
    return std::nullopt;
  }
  if (k == "ID") {
    if (!a.empty() && a[0] == "*")
      s.images.clear();
    else if (!s.images.erase(cmd.text))
      Note(conn, "ID of an image not stored: " + Printable(cmd.text));
    return std::nullopt;
  }
  if (k == "II") {
    nlohmann::json list = nlohmann::json::array();
    std::string reply;
    for (const auto& [name, data] : s.images) {
      list.push_back({{"name", Printable(name)}, {"size", data.size()}});
      reply += Line(name + "," + std::to_string(data.size()));
    }
    // The list is logged in any case; the reply is sent just when the state asks for one.
    log_.Write({{"event", "images"}, {"conn", conn}, {"images", list}});
    if (s.imageInfoReply) return reply;
    return std::nullopt;
  }
  if (lead == '>') {
    if (k == ">RFS") {
      std::size_t i = 0;
      // With four arguments the first is the tag type and the others move up by one. With three,
      // the tag type stays as it was and the index starts at the retries.
      if (a.size() == 4) s.rfid.tagType = a[i++] == "5" ? "GEN2" : "ISO-B";
      s.rfid.retries = ToInt(a[i++]);
      s.rfid.labels = ToInt(a[i++]);
      s.rfid.power = ToInt(a[i++]);
      return std::nullopt;
    }
    if (k == ">RFTP") {
      s.rfid.position = cmd.text;
      return std::nullopt;
    }
    if (k.rfind(">RFI,", 0) == 0) {
      switch (a[0][0]) {
        case '1': return Line(s.rfid.tagType);
        case '2': return Line(std::to_string(s.rfid.power));
        case '3': return Line(s.rfid.position);
        case '4': return Line(std::to_string(s.rfid.retries));
        case '5': return Line(std::to_string(s.rfid.labels));
        case '6': return Line(std::to_string(s.rfid.validCount));
        default: return Line(std::to_string(s.rfid.voidCount));
      }
    }
    if (k == ">RFVR") {
      s.rfid.validCount = 0;
      s.rfid.voidCount = 0;
      return std::nullopt;
    }
    if (k == ">RFCP") {
      s.rfid.calibrated = true;
      Bump(s.rfid.calibrations);
      return std::nullopt;
    }
    if (k == ">RFUL" || k == ">RFLK" || k == ">RFKL" || k == ">RFLP" || k == ">RFZ") {
      // A killed tag refuses these commands before RfidSecurity runs, so nothing there can undo
      // the kill. They have still been recorded for the label.
      if (s.rfid.killed) {
        Note(conn, cmd.key + " to a killed tag: nothing changes");
        return std::nullopt;
      }
      RfidSecurity(cmd, conn);
      return std::nullopt;
    }
    if (k == ">RFW" || k == ">RFw") {
      RfidWrite(cmd, conn);
      return std::nullopt;
    }
    if (k == ">RFR" || k == ">RFr") return RfidRead(cmd, conn, label);
  }
  return std::nullopt;
}

void Printer::RfidSecurity(const Command& cmd, int conn) {
  RfidState& r = state_.rfid;
  const std::string& k = cmd.key;
  // Once an area is permalocked this leaves both of its bits alone, so later commands can neither
  // unlock it nor lift the permalock. The note appears just when the lock would have changed;
  // asking for the state it already has stays silent.
  auto setLock = [&](int area, bool lock, bool perma) {
    LockBits& b = r.lockBits[area];
    if (b.permalock) {
      if (b.lock != lock) Note(conn, std::string("RFID ") + LOCK_AREA_NAMES[area] + " is permalocked: not changed");
      return;
    }
    b.lock = lock;
    b.permalock = perma;
  };
  if (k == ">RFKL") {
    r.killed = true;
  } else if (k == ">RFLK") {
    setLock(LOCK_EPC, true, false);
    setLock(LOCK_USER, true, false);
  } else if (k == ">RFUL") {
    for (int i = 0; i < LOCK_AREAS; ++i) setLock(i, false, false);
  } else if (k == ">RFZ") {
    const auto& a = cmd.args;
    // A malformed password is reported but not refused: what follows depends on the permalocks
    // alone. Arguments 2 and 3 are the access and kill passwords, the reverse of areas 1 and 0.
    for (int i = 2; i < 4; ++i)
      if (a[i].size() != 8 || !IsHexText(a[i]))
        Note(conn, "RFID password \"" + Printable(a[i]) + "\" is not 8 hexadecimal digits");
    if (r.lockBits[1].permalock)
      Note(conn, "RFID access password is permalocked: not changed");
    else
      r.accessPassword = a[2];
    if (r.lockBits[0].permalock)
      Note(conn, "RFID kill password is permalocked: not changed");
    else
      r.killPassword = a[3];
  } else if (k == ">RFLP") {
    r.lockPayload = cmd.text;
    r.lockMode = cmd.args[0];
    // Three bytes, "08,02,00": 20 bits shifted left by 4; mask bits 19 to
    // 10 and action bits 9 to 0, two per area (lock, permalock).
    std::string bytes;
    const std::string& t = cmd.text;
    bool shape =
        t.size() == 8 && t[2] == ',' && t[5] == ',' && FromHex(t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 2), bytes);
    if (!shape) {
      Note(conn, "RFID lock payload \"" + Printable(t) + "\" is not three hexadecimal bytes: nothing locked");
    } else {
      // "08,02,00" gives v = 0x080200 and bits = 0x8020, so bits 15 and 5 are set. For i = 2 these
      // are 19 - 4 and 9 - 4, the lock mask and lock action of the EPC area: EPC is locked and the
      // other areas are skipped.
      unsigned v = (static_cast<unsigned char>(bytes[0]) << 16 | static_cast<unsigned char>(bytes[1]) << 8 |
                    static_cast<unsigned char>(bytes[2]));
      if (v & 0xF) Note(conn, "RFID lock payload has bits in its last four: ignored");
      unsigned bits = v >> 4;
      bool unlock = cmd.args[0] == "U";
      for (int i = 0; i < LOCK_AREAS; ++i) {
        bool maskLock = bits >> (19 - 2 * i) & 1, maskPerma = bits >> (18 - 2 * i) & 1;
        bool actLock = bits >> (9 - 2 * i) & 1, actPerma = bits >> (8 - 2 * i) & 1;
        if (!maskLock && !maskPerma) continue;
        // A half that the mask leaves out keeps its present value, so a payload can set the
        // permalock without touching the lock. In mode "U" the action bits are not consulted: a
        // masked area gets both bits cleared.
        LockBits now = r.lockBits[i];
        if (unlock) {
          setLock(i, false, false);
        } else {
          setLock(i, maskLock ? actLock : now.lock, maskPerma ? actPerma : now.permalock);
        }
      }
    }
  }
  // `locked` is a summary of the areas and is derived afresh after each command here. It must not
  // be set on its own.
  r.locked = false;
  for (const LockBits& b : r.lockBits) r.locked = r.locked || b.lock;
}

void Printer::RfidWrite(const Command& cmd, int conn) {
  RfidState& r = state_.rfid;
  const auto& a = cmd.args;
  bool user = a[0] == "U";
  std::string bytes;
  // EPC data carries its format; user data is hexadecimal when it reads as
  // such, and taken as characters otherwise.
  bool hex = a[0] == "H" || (user && IsHexText(cmd.text));
  // User data "1234" becomes the two bytes 0x12 0x34, while "123" has an odd length and is written
  // as three characters. Data marked "H" that does not decode is refused and counts as a void tag.
  if (hex) {
    if (!FromHex(cmd.text, bytes)) {
      Bump(r.voidCount);
      Note(conn, "RFID data is not hexadecimal: tag not written");
      return;
    }
  } else {
    bytes = cmd.text;
  }
  bool areaLocked = r.lockBits[user ? LOCK_USER : LOCK_EPC].lock;
  if (r.killed || areaLocked) {
    Bump(r.voidCount);
    Note(conn, r.killed ? "RFID tag is killed: not written"
                        : std::string("RFID ") + (user ? "user" : "EPC") + " memory is locked: not written");
    return;
  }
  long long start = ToInt(a[1]);
  long long count = ToInt(a[2]);
  // The sum is made in long long, so a start that ToInt saturated at INT_MAX is refused here
  // instead of overflowing.
  if (start + static_cast<long long>(bytes.size()) > MAX_TAG_BYTES) {
    Bump(r.voidCount);
    Note(conn, "RFID write beyond the tag's memory: not written");
    return;
  }
  // A count that disagrees with the data is noted, but the length of the data decides what is
  // written.
  if (static_cast<long long>(bytes.size()) != count)
    Note(conn, "RFID write of " + std::to_string(bytes.size()) + " bytes where the command says " + a[2]);
  auto& mem = user ? r.user : r.epc;
  // Memory grows on demand and the gap is filled with zeros: two bytes written at 4 into an empty
  // tag leave six bytes, the first four 0. It does not shrink, so bytes beyond the write stay.
  if (mem.size() < static_cast<std::size_t>(start) + bytes.size()) mem.resize(start + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), mem.begin() + start);
  Bump(r.validCount);
}

std::optional<std::string> Printer::RfidRead(const Command& cmd, int conn, LabelBuffer& label) {
  RfidState& r = state_.rfid;
  const auto& a = cmd.args;
  if (r.killed) {
    Note(conn, "RFID tag is killed: nothing to read");
    return std::nullopt;
  }
  bool user = a[0] == "U" || a[0] == "u";
  bool ascii = a[0] == "A";
  long long start = ToInt(a[1]);
  long long count = ToInt(a[2]);
  if (start + count > MAX_TAG_BYTES) {
    Note(conn, "RFID read beyond the tag's memory: no reply");
    return std::nullopt;
  }
  const auto& mem = user ? r.user : r.epc;
  std::string data;
  for (long long i = 0; i < count; ++i) {
    std::size_t at = static_cast<std::size_t>(start + i);
    // Bytes past what has been written read as 0, so the reply has the requested length. Lock bits
    // are not consulted, so locked memory can still be read.
    data += static_cast<char>(at < mem.size() ? mem[at] : 0);
  }
  std::string text = ascii ? data : ToHex(data);
  // A printed read sends no reply. The data joins the label as a part and the label is printed at
  // once, through a made-up P command; its empty `raw` tells Print to log no "print" member.
  if (a[3] == "P") {
    Bump(r.printedReads);
    nlohmann::json c = CommandJson(cmd);
    c["data"] = Printable(text);
    AddPart(c, cmd.raw.size(), conn, label);
    Command print;
    print.key = "P";
    print.args = {"1"};
    Print(print, conn, label);
    return std::nullopt;
  }
  return text;
}

void Printer::Print(const Command& cmd, int conn, LabelBuffer& label) {
  // Counted before the event is built, so the first label is number 1. The count rises by one for
  // a print command, whatever its copies and sets.
  Bump(state_.labelsPrinted);
  nlohmann::json ev = {{"event", "label"},
                       {"conn", conn},
                       {"number", state_.labelsPrinted},
                       {"copies", cmd.args.empty() ? 1 : ToInt(cmd.args[0])},
                       {"commands", label.commands}};
  if (cmd.args.size() > 1) ev["sets"] = ToInt(cmd.args[1]);
  if (!cmd.raw.empty()) ev["print"] = CommandJson(cmd);
  if (label.refused > 0) ev["refused"] = label.refused;
  log_.Write(ev);
  // Starts the next label afresh, including `refused`, so that a new overflow is noted again.
  label = LabelBuffer{};
}

}  // namespace vp
