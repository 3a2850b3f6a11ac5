// Incremental parser for the byte stream the printer receives.
//
// Commands are recognised by their shapes: many have no line end at all
// ("^PI0", "^MBR4,1"), some carry raw bytes ("^MBS3," + value, "^MBA" +
// bank byte), label commands end in CR, LF or CR LF, and a number at the
// end of a command is complete once a byte that cannot continue it arrives.
// The parser never consumes bytes it has not recognised: the caller decides
// what to do with them (log and skip).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vp {

struct Command {
  std::string key;                // canonical name: "^PI5,0", "^MBR4", "SW", ">RFI,3", ...
  std::string raw;                // the exact bytes of the command
  std::vector<std::string> args;  // its fields, in order, as received
  std::string text;               // quoted text (unescaped) or a raw value byte
};

enum class ParseStatus {
  Done,      // a command (or a blank line end, key empty) of `length` bytes
  NeedMore,  // the bytes so far are the start of a command
  Invalid,   // not a command: skip `length` bytes
};

struct ParseResult {
  ParseStatus status = ParseStatus::NeedMore;
  std::size_t length = 0;
  Command command;
  std::string reason;  // for Invalid
};

// Parses the command at the start of `buffer`. With `atEnd` set no more
// bytes will follow for now, so a command that lacks only its line end (or
// whose last number might still grow) is taken as complete; a command that
// lacks more than that still gives NeedMore.
ParseResult ParseCommand(std::string_view buffer, bool atEnd);
// The same into `r`, whose fields keep their room for the next command: for
// a caller that parses one command after the other.
void ParseCommand(std::string_view buffer, bool atEnd, ParseResult& r);

}  // namespace vp
