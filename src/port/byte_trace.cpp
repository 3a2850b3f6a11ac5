/*
 * Writes each transfer as one JSON object on its own line, with the bytes both as hex and as
 * readable text. Transfer builds the whole line in memory from the helpers below, then writes and
 * flushes it. The first failed write is reported on the errors stream, later ones pass silently,
 * and tracing goes on.
 */
#include "port/byte_trace.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace tagwright {

namespace {
constexpr const char* HEX_DIGITS = "0123456789ABCDEF";
}

// The clock is read here once, so the "ms" of each line counts from construction.
JsonLineTrace::JsonLineTrace(std::FILE* file, Clock& clock, std::string name, std::FILE* errors)
    : file_(file), clock_(clock), start_(clock.NowMs()), name_(std::move(name)), errors_(errors) {}

void JsonLineTrace::Transfer(const TraceTransfer& t) {
  if (!file_) return;
  std::string line = "{\"ms\":" + std::to_string(clock_.NowMs() - start_);
  line += ",\"event\":";
  line += t.direction == TraceDirection::Send ? "\"send\"" : "\"recv\"";
  line += ",\"interface\":" + JsonString(t.interfaceName);
  line += ",\"peer\":" + JsonString(t.peer);
  line += ",\"conn\":" + std::to_string(t.conn);
  line += ",\"bytes\":" + std::to_string(t.count);
  line += ",\"hex\":\"" + HexBytes(t.data, t.count) + "\"";
  // Escaped twice: a carriage return becomes backslash and r, then JsonString doubles the
  // backslash. A JSON reader undoes one layer and shows \r.
  line += ",\"text\":" + JsonString(PrintableBytes(t.data, t.count));
  line += "}\n";
  // A full disk must not stop the work, but the user learns, once, that
  // the trace has lines missing.
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
  // fwrite may only fill the buffer, so a full disk can first show in the flush.
  const bool flushed = std::fflush(file_) == 0;
  const int error = errno;
  if (written && flushed) return;
  std::clearerr(file_);
  if (failed_) return;
  failed_ = true;
  // A message sent to the trace's own stream would put a line that isn't JSON among the others.
  if (errors_ && errors_ != file_)
    std::fprintf(errors_, "tagwright: cannot write the trace%s%s: %s; its lines from here on may be missing\n",
                 name_.empty() ? "" : " to ", name_.c_str(), error ? std::strerror(error) : "write failed");
}

std::string HexBytes(const char* data, size_t count) {
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // Unsigned, because a negative char would index before the digit table; 0xE9 gives E, then 9.
    const auto c = static_cast<unsigned char>(data[i]);
    out += HEX_DIGITS[c >> 4];
    out += HEX_DIGITS[c & 15];
  }
  return out;
}

std::string PrintableBytes(const char* data, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      // Doubled, so that a backslash and an n in the data can't be taken for a line feed.
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += HEX_DIGITS[c >> 4];
      out += HEX_DIGITS[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          // Device paths are bytes: anything outside ASCII is escaped, so
          // every line stays valid JSON.
          out += "\\u00";
          out += HEX_DIGITS[c >> 4];
          out += HEX_DIGITS[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace tagwright
