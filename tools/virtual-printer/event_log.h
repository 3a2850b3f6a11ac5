// The --log file: one JSON object per line, each with "us", the
// microseconds since the printer started, and "event". Byte data is
// written as hexadecimal ("hex") so that a test reads it back exactly;
// "text" repeats it readably, with \r, \n and \xNN escapes.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace vp {

class EventLog {
 public:
  EventLog();
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool Open(const std::string& path);  // no path: events are dropped
  // Whether events are kept: callers make costly event texts only then.
  bool IsOpen() const { return fd_ >= 0; }
  // Adds "us" (taken now) and queues the line; Flush writes what is queued.
  // The server flushes before each reply it sends and before it waits, so
  // a reply costs one write of the log, not one per event.
  void Write(nlohmann::json event);
  void Flush();
  long long Micros() const;

 private:
  int fd_ = -1;
  std::string pending_;
  std::chrono::steady_clock::time_point start_;
};

std::string Printable(const std::string& bytes);

}  // namespace vp
