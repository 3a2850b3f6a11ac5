#pragma once
// The byte trace for service work (--trace): one JSON object per line for
// every transfer, written and flushed as the transfer ends. The members
// carry the names the virtual printer's log gives the same things:
//   {"ms":12,"event":"send","interface":"ethernet","peer":"127.0.0.1:9100",
//    "conn":1,"bytes":8,"hex":"5E5049352C300D0A","text":"^PI5,0\r\n"}
// "ms" is the time since the trace began, "event" is "send" (to the printer)
// or "recv" (from it), "hex" the bytes in upper-case hexadecimal and "text"
// the same bytes readably (\r, \n, \\ and \xNN for other control bytes).
// The trace holds whatever was sent, passwords included.
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "port/trace_sink.h"

namespace tagwright {

class JsonLineTrace : public TraceSink {
 public:
  // Writes to file (not owned; stays open); times from clock, counted from
  // now. The first line that cannot be written (a full disk) is reported
  // once on errors, naming the trace by name; later lines are tried all the
  // same and not reported again.
  JsonLineTrace(std::FILE* file, Clock& clock, std::string name = {}, std::FILE* errors = stderr);
  void Transfer(const TraceTransfer& transfer) override;
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  Clock& clock_;
  int64_t start_;
  std::string name_;
  std::FILE* errors_;
  bool failed_ = false;
};

// Bytes as upper-case hexadecimal, two digits each.
std::string HexBytes(const char* data, size_t count);
// Bytes readably: printable ASCII as it is, \r, \n, \\, and \xNN otherwise.
std::string PrintableBytes(const char* data, size_t count);
// A JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace tagwright
