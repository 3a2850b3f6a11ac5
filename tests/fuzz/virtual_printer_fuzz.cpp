// Fuzz target: the virtual printer's command parser and its state.
//
// The input is split at its first byte: that many bytes (modulo the size)
// are the buffer, the rest is what arrives after it. Checked on every run:
//  - a complete command is no longer than the buffer, and its raw bytes are
//    exactly the bytes it consumed;
//  - every proper prefix of a complete command parses as "needs more" (of a
//    long one, those near its ends and a spread of those between);
//  - appending bytes never changes a complete command (one that was
//    complete without the end of the stream);
//  - a command that is not complete at the end of the stream never claims
//    more bytes than there are;
// and for the whole input, fed as the printer would take it: every command
// runs against the state without a crash, and the state's dump loads back
// as a preset that dumps the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_parser.h"
#include "event_log.h"
#include "printer.h"
#include "printer_state.h"

namespace {

// Inputs up to this size are tried: beyond twice the longest quoted data,
// so that the parser's own limits are reached.
constexpr std::size_t MAX_FUZZ_INPUT = std::size_t{1} << 18;
constexpr std::size_t PREFIXES_AT_EACH_END = 64;
constexpr std::size_t PREFIX_STRIDE = 4093;

[[noreturn]] void Violated(const char* what, std::string_view input) {
  std::fprintf(stderr, "invariant violated: %s\ninput: %s\n", what, vp::Printable(std::string(input)).c_str());
  std::abort();
}

#define CHECK_THAT(cond, input)          \
  do {                                   \
    if (!(cond)) Violated(#cond, input); \
  } while (0)

bool SameCommand(const vp::ParseResult& a, const vp::ParseResult& b) {
  return a.status == b.status && a.length == b.length && a.command.key == b.command.key &&
         a.command.raw == b.command.raw && a.command.args == b.command.args && a.command.text == b.command.text;
}

void CheckOne(std::string_view buffer, std::string_view more) {
  for (bool atEnd : {false, true}) {
    vp::ParseResult r = vp::ParseCommand(buffer, atEnd);
    CHECK_THAT(r.length <= buffer.size(), buffer);
    if (r.status == vp::ParseStatus::NeedMore) {
      CHECK_THAT(r.length == 0, buffer);
      continue;
    }
    if (!buffer.empty()) CHECK_THAT(r.length > 0, buffer);  // progress
    if (r.status == vp::ParseStatus::Invalid) continue;
    if (r.command.key.empty()) {
      CHECK_THAT(r.length == 1 && (buffer[0] == '\r' || buffer[0] == '\n'), buffer);
      continue;
    }
    CHECK_THAT(r.command.raw == buffer.substr(0, r.length), buffer);
    if (atEnd) continue;
    // Complete while more may come: no prefix of it is, and no byte after
    // it changes it. Of a long command (quoted data of tens of kilobytes)
    // the prefixes near its ends and a spread of those between are tried,
    // so that one input stays quick.
    std::string_view command = buffer.substr(0, r.length);
    for (std::size_t k = 0; k < command.size(); ++k) {
      if (command.size() > 2 * PREFIXES_AT_EACH_END && k >= PREFIXES_AT_EACH_END &&
          k + PREFIXES_AT_EACH_END < command.size() && k % PREFIX_STRIDE != 0)
        continue;
      vp::ParseResult p = vp::ParseCommand(command.substr(0, k), false);
      CHECK_THAT(p.status == vp::ParseStatus::NeedMore, command.substr(0, k));
    }
    std::string longer(buffer);
    longer.append(more);
    vp::ParseResult after = vp::ParseCommand(longer, false);
    CHECK_THAT(SameCommand(r, after), longer);
    vp::ParseResult alone = vp::ParseCommand(command, false);
    if (alone.status == vp::ParseStatus::Done) CHECK_THAT(SameCommand(r, alone), command);
  }
}

// The whole input as one stream: each command runs against the state.
void RunStream(std::string_view input) {
  static vp::EventLog log;  // not opened: events are dropped
  vp::PrinterState state = vp::DefaultState();
  vp::Printer printer(state, log);
  vp::LabelBuffer label;
  std::size_t at = 0;
  while (at < input.size()) {
    vp::ParseResult r = vp::ParseCommand(input.substr(at), true);
    if (r.status == vp::ParseStatus::NeedMore) break;
    CHECK_THAT(r.length > 0, input.substr(at));
    at += r.length;
    if (r.status != vp::ParseStatus::Done || r.command.key.empty()) continue;
    if (r.command.key == "IS") {
      printer.StoreImage(r.command.text, std::string(input.substr(at, 16)), 1);
      continue;
    }
    printer.Execute(r.command, (at & 1) ? vp::Transport::Tcp : vp::Transport::Pty, 1, label);
  }
  std::string dump = vp::StateToJson(state).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  vp::PrinterState again = vp::DefaultState();
  std::string error;
  CHECK_THAT(vp::ApplyStateText(again, dump, error), dump + "\n" + error);
  std::string second = vp::StateToJson(again).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  CHECK_THAT(dump == second, dump + "\n" + second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() > MAX_FUZZ_INPUT) return 0;
  std::string_view body = input.empty() ? input : input.substr(1);
  std::size_t split = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % (body.size() + 1);
  CheckOne(body.substr(0, split), body.substr(split));
  CheckOne(body, "");
  RunStream(body);
  return 0;
}
