// Fuzz target: the calibration window's sensing analysis and commands, and
// the status checks' decoders with the rule of which replies they decode.
//
// Checked on every run:
//  - any 64 bytes decode to the 32 counts they hold (low byte first,
//    missing bytes as zeros), and every count's text reads back as it;
//  - the analysis of any distribution, for either media type, gives peaks,
//    middle, candidates and proposal within the 32 levels (the page marks
//    and enables by them), candidates ascending between the middle and a
//    peak, and the extra window exactly when the peaks lie 3 levels apart
//    or closer;
//  - the extra thresholds are offered exactly for distances 1 to 3, their
//    captions read back as their values, and no level text or description
//    overflows;
//  - any typed label length gives the dots and a wait without overflow,
//    and the measure and save commands carry their numbers as given;
//  - the manual calibration command carries no control byte of the typed
//    label length and ends with its one CR;
//  - each status decoder gives one state per box, looks only at the
//    query's reply size, reads missing bytes as zeros, never checks "Status
//    OK" together with a fault, and keeps every bit of its reply;
//  - after a StrictQuery of a status over a scripted printer, the reply a
//    page decodes has the query's size, is made of bytes that came from the
//    printer in order, and is the whole reply when it came at once.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "calibration/core/calibration_commands.h"
#include "calibration/core/sensing_analysis.h"
#include "calibration/core/status_decoders.h"
#include "fuzz_input.h"
#include "scripted_port.h"

namespace {

using namespace tagwright;
using fuzz::FuzzInput;
using fuzz::Printable;
using fuzz::ScriptedPort;

bool Level(int level) { return level >= 0 && level < SENSING_LEVELS; }

// The number at the start of a text, and whether it was all digits there.
long long NumberAt(const std::string& text, size_t at, size_t* end = nullptr) {
  const char* begin = text.c_str() + at;
  char* stop = nullptr;
  const long long value = std::strtoll(begin, &stop, 10);
  if (end) *end = at + static_cast<size_t>(stop - begin);
  return value;
}

void CheckCounts(const std::string& bytes, const SensingCounts& counts) {
  for (size_t i = 0; i < counts.size(); ++i) {
    const unsigned low = 2 * i < bytes.size() ? static_cast<uint8_t>(bytes[2 * i]) : 0u;
    const unsigned high = 2 * i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[2 * i + 1]) : 0u;
    FUZZ_CHECK(counts[i] == (low | (high << 8)), Printable(bytes));
    const std::string text = CountText(counts[i]);
    FUZZ_CHECK(text.size() >= 4 && NumberAt(text, 0) == counts[i], text);
    const std::string extra = ExtraCountText(counts[i]);
    FUZZ_CHECK(extra.size() >= 3 && NumberAt(extra, 0) == counts[i], extra);
  }
}

void CheckExtra(int lo, int hi, int type, const std::string& what) {
  const ExtraChoices c = ExtraThresholds(lo, hi, type);
  const int d = hi - lo;
  FUZZ_CHECK(c.offered == (d >= 1 && d <= 3), what);
  const std::array<std::string, 8> captions = ExtraCaptions(c);
  for (size_t j = 0; j < captions.size(); ++j) {
    if (!c.offered) {
      FUZZ_CHECK(captions[j].empty() && c.values[j] == 0, what);
      continue;
    }
    size_t end = 0;
    FUZZ_CHECK(NumberAt(captions[j], 0, &end) == c.values[j] && captions[j].compare(end, 2, " :") == 0, captions[j]);
    // Neighbouring buttons differ by one, upward for B, downward for G.
    if (j > 0) FUZZ_CHECK(c.values[j] - c.values[j - 1] == (type == SENSING_BLACK_MARK ? 1 : -1), what);
  }
  for (int level : {lo, hi}) {
    const std::string text = ExtraLevelText(level);
    FUZZ_CHECK(NumberAt(text, 0) == LevelValue(level), text);
  }
}

void CheckAnalysis(const SensingCounts& counts, int type, const std::string& what) {
  const SensingResult r = SensingAnalysis(counts, type);
  FUZZ_CHECK(Level(r.lo) && Level(r.hi) && Level(r.mid) && Level(r.defaultLevel), what);
  for (size_t i = 0; i < r.candidates.size(); ++i) {
    const int c = r.candidates[i];
    FUZZ_CHECK(Level(c), what);
    if (i > 0) FUZZ_CHECK(c > r.candidates[i - 1], what);
    if (type == SENSING_BLACK_MARK)
      FUZZ_CHECK(c > r.lo && c <= r.mid, what);
    else
      FUZZ_CHECK(c >= r.mid && c < r.hi, what);
  }
  FUZZ_CHECK(r.NeedsExtra() == (r.hi - r.lo <= 3), what);
  bool any = false;
  for (uint16_t c : counts) any = any || c != 0;
  if (!any) {
    // An empty distribution: everything at the last level (G) or the
    // first (B), no candidates.
    const int edge = type == SENSING_BLACK_MARK ? 0 : SENSING_LEVELS - 1;
    FUZZ_CHECK(r.lo == edge && r.hi == edge && r.defaultLevel == edge && r.candidates.empty(), what);
  }
  // What the page and the extra window show for it.
  const std::string caption = LevelCaption(r.defaultLevel);
  FUZZ_CHECK(NumberAt(caption, 0) == LevelValue(r.defaultLevel), caption);
  CheckExtra(r.lo, r.hi, type, what);
  const std::string description = DistributionDescription(true, counts, r.lo, r.hi, LevelValue(r.defaultLevel));
  FUZZ_CHECK(description.find(std::to_string(counts[static_cast<size_t>(r.lo)])) != std::string::npos, description);
}

void CheckMeasure(FuzzInput& in) {
  const int labelLength = in.I32();
  const int type = in.Bool() ? SENSING_BLACK_MARK : SENSING_GAP;
  const int64_t dots = MeasureDots(labelLength);
  const std::string what = "label length " + std::to_string(labelLength);
  FUZZ_CHECK(dots == static_cast<int64_t>(labelLength) * DOTS_PER_LABEL_MM, what);
  for (PortKind kind : {PortKind::Serial, PortKind::Parallel, PortKind::Usb, PortKind::Ethernet}) {
    const int64_t wait = MeasureWaitMs(dots, kind);
    const int64_t perDot = kind == PortKind::Serial ? 4 : kind == PortKind::Ethernet ? 2 : 6;
    FUZZ_CHECK(wait == (dots > 0 ? dots * perDot : 0), what);
  }
  const std::string command = MeasureCommand(dots, type);
  size_t end = 0;
  FUZZ_CHECK(command.compare(0, 5, "^MXd,") == 0 && NumberAt(command, 5, &end) == dots &&
                 command.substr(end) == (type == SENSING_BLACK_MARK ? ",B\r" : ",G\r"),
             Printable(command));

  const int threshold = in.I32();  // the typed Middle Gap Value
  const int gapCount = in.Range(0, 6) + GAP_COUNT_BASE;
  const std::string save = SaveCalibrationCommand(threshold, gapCount);
  FUZZ_CHECK(save.compare(0, 5, "^MXs,") == 0 && NumberAt(save, 5, &end) == threshold && save[end] == ',' &&
                 NumberAt(save, end + 1, &end) == gapCount && save.substr(end) == "\r",
             Printable(save));

  // The extra window for any pair of levels a page could hand it, and
  // beyond.
  const int lo = in.Range(-64, 95);
  const int hi = in.Range(-64, 95);
  CheckExtra(lo, hi, type, "levels " + std::to_string(lo) + ", " + std::to_string(hi));
  SensingCounts none{};
  const std::string unmeasured = DistributionDescription(false, none, lo, hi, threshold);
  FUZZ_CHECK(unmeasured == "No distribution measured", unmeasured);
  const std::string description = DistributionDescription(true, none, lo, hi, threshold);
  FUZZ_CHECK(description.find("threshold " + std::to_string(threshold)) != std::string::npos, description);
}

void CheckManual(FuzzInput& in) {
  const int setting = in.I32();
  const int media = in.I32();
  const ManualPreset preset = ManualCalibrationPreset(setting, static_cast<ManualMedia>(media));
  bool marginListed = false, countListed = false;
  for (const char* item : DETECT_MARGIN_ITEMS) marginListed = marginListed || std::string(item) == preset.detectMargin;
  for (const char* item : DETECT_COUNT_ITEMS) countListed = countListed || std::string(item) == preset.detectCount;
  FUZZ_CHECK(marginListed && countListed, "setting " + std::to_string(setting));

  const std::string typed = in.Piece();
  const std::string command = ManualCalibrationCommand(preset.detectCount, preset.detectMargin, typed);
  const std::string head = std::string("^MA") + preset.detectCount + "," + preset.detectMargin + ",";
  FUZZ_CHECK(command.compare(0, head.size(), head) == 0 && command.back() == '\r', Printable(command));
  const std::string length = command.substr(head.size(), command.size() - head.size() - 1);
  std::string printable;
  for (char c : typed)
    if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) printable += c;
  FUZZ_CHECK(length == printable, Printable(typed) + " -> " + Printable(command));
}

void CheckDecoder(StatusQuery query, const std::string& reply) {
  const StatusQueryInfo& info = StatusQueryOf(query);
  const std::string what = std::string(info.command) + " " + Printable(reply);
  const std::vector<bool> boxes = DecodeStatus(query, reply);
  FUZZ_CHECK(boxes.size() == info.boxes.size(), what);
  // Only the reply's own bytes count; missing ones are zeros.
  std::string own = reply.substr(0, static_cast<size_t>(info.replyBytes));
  FUZZ_CHECK(DecodeStatus(query, own) == boxes, what);
  own.resize(static_cast<size_t>(info.replyBytes), '\0');
  FUZZ_CHECK(DecodeStatus(query, own) == boxes, what);

  size_t checked = 0;
  for (bool b : boxes) checked += b ? 1 : 0;
  if (query == STATUS_EE) {
    FUZZ_CHECK(checked <= 1, what);  // one code, one box
    return;
  }
  // "Status OK" is the last box: alone, and only for a reply of zeros.
  const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(own[i]); };
  const bool zero = byteAt(0) == 0 && (query != STATUS_CP || byteAt(1) == 0);
  FUZZ_CHECK(boxes.back() == zero, what);
  if (boxes.back()) FUZZ_CHECK(checked == 1, what);
  // The boxes give the bits back.
  if (query == STATUS_CPS) {
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte |= boxes[static_cast<size_t>(bit)] ? 1u << bit : 0u;
    FUZZ_CHECK(byte == byteAt(0), what);
  } else {
    unsigned first = 0, second = 0;
    for (int bit = 0; bit < 6; ++bit) first |= boxes[static_cast<size_t>(bit)] ? 0x80u >> bit : 0u;
    FUZZ_CHECK(first == (byteAt(0) & 0xFCu), what);
    if (query == STATUS_CP) {
      for (int bit = 0; bit < 3; ++bit) second |= boxes[static_cast<size_t>(6 + bit)] ? 0x80u >> bit : 0u;
      FUZZ_CHECK(second == (byteAt(1) & 0xE0u), what);
    }
  }
}

void CheckWellFormed(const std::string& bytes, long count) {
  const bool expected = count == 4 && bytes.size() >= 4 && bytes[2] == '\r' && bytes[3] == '\n';
  FUZZ_CHECK(EeReplyWellFormed(bytes, count) == expected, Printable(bytes));
}

void CheckWholeReply(StatusQuery query, FuzzInput& in) {
  const StatusQueryInfo& info = StatusQueryOf(query);
  ScriptedPort port(in, 4);
  StrictReplyCheck check;
  if (query == STATUS_EE) check = EeReplyWellFormed;
  const StrictReply reply =
      StrictQuery(port.Port(), info.command, info.pauseMs, info.replyBytes, STATUS_READ_FAIL, {}, check);
  const std::optional<std::string> whole = WholeStatusReply(query, reply);
  const std::string what = std::string(info.command) + " kind " + std::to_string(static_cast<int>(port.Kind())) +
                           " stream " + Printable(port.Stream());
  const std::string delivered = reply.firstBytes + reply.secondBytes;
  if (whole) {
    FUZZ_CHECK(static_cast<int>(whole->size()) == info.replyBytes, what);
    FUZZ_CHECK(delivered.find(*whole) != std::string::npos, what + " decoded " + Printable(*whole));
    if (query == STATUS_EE) FUZZ_CHECK(EeReplyWellFormed(*whole, info.replyBytes), what);
    CheckDecoder(query, *whole);
  }
  // A reply that came whole in the first read is the one decoded.
  if (reply.count == info.replyBytes && (query != STATUS_EE || EeReplyWellFormed(reply.firstBytes, reply.count)))
    FUZZ_CHECK(whole && *whole == reply.firstBytes, what);

  // Any reply record at all, whatever a read could have left: a verdict
  // of the right size or none, and no read outside the record's bytes.
  StrictReply odd;
  odd.passed = in.Bool();
  odd.reread = in.Bool();
  odd.count = static_cast<int8_t>(in.Byte());
  odd.secondCount = static_cast<int8_t>(in.Byte());
  odd.firstBytes = in.Piece();
  odd.secondBytes = in.Piece();
  const std::optional<std::string> oddWhole = WholeStatusReply(query, odd);
  if (oddWhole) FUZZ_CHECK(static_cast<int>(oddWhole->size()) == info.replyBytes, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzInput in(data, size);
  const std::string distribution = in.Bytes(SENSING_REPLY_BYTES);
  const SensingCounts counts = DecodeSensingCounts(distribution);
  CheckCounts(distribution, counts);
  CheckAnalysis(counts, SENSING_GAP, "G " + Printable(distribution));
  CheckAnalysis(counts, SENSING_BLACK_MARK, "B " + Printable(distribution));
  CheckMeasure(in);
  CheckManual(in);
  const StatusQuery query = static_cast<StatusQuery>(in.Byte() % STATUS_QUERY_COUNT);
  const std::string reply = in.Piece();
  CheckDecoder(query, reply);
  CheckWellFormed(reply, static_cast<int8_t>(in.Byte()));
  CheckWholeReply(query, in);
  return 0;
}
