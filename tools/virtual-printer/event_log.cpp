/*
 * Collects events as lines of JSON in memory and writes them to a file in batches. Write stamps an
 * event and appends it to pending_, Flush empties that buffer into the descriptor, and the
 * destructor flushes before it closes. Until Open has succeeded, events are dropped silently.
 * Printable stands apart: it turns raw bytes into plain ASCII.
 */
#include "event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vp {

EventLog::EventLog() : start_(std::chrono::steady_clock::now()) {}

EventLog::~EventLog() {
  Flush();
  if (fd_ >= 0) ::close(fd_);
}

bool EventLog::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  return fd_ >= 0;
}

long long EventLog::Micros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void EventLog::Write(nlohmann::json event) {
  if (fd_ < 0) return;
  nlohmann::json line;
  line["us"] = Micros();
  for (auto it = event.begin(); it != event.end(); ++it) line[it.key()] = it.value();
  // Invalid UTF-8 in a string becomes U+FFFD here; the default error handler would throw out of
  // dump instead.
  pending_ += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  pending_ += '\n';
  if (pending_.size() > (1u << 20)) Flush();
}

void EventLog::Flush() {
  if (fd_ < 0 || pending_.empty()) return;
  const char* p = pending_.data();
  std::size_t left = pending_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // a full disk must not stop the printer
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  pending_.clear();
}

std::string Printable(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c >= 0x7F) {
      // Byte 0x1B gives \x1B, from hex[1] and hex[11]. Since c is unsigned, bytes from 0x80 up
      // cannot become negative indexes.
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace vp
