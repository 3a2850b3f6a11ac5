// The --log file: one JSON object per line, each with "us", the
// microseconds since the printer started, and "event". Byte data is
// written as hexadecimal ("hex") so that a test reads it back exactly;
// "text" repeats it readably, with \r, \n and \xNN escapes.
#pragma once

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

namespace vp {

class EventLog {
 public:
  EventLog();
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool Open(const std::string& path);  // no path: events are dropped
  void Write(nlohmann::json event);    // adds "us"; one write() per line
  long long Micros() const;

 private:
  int fd_ = -1;
  std::chrono::steady_clock::time_point start_;
};

std::string Printable(const std::string& bytes);

}  // namespace vp
