#pragma once
// The progress bar on standard error: bytes, share and rate on one line,
// drawn again at most every REDRAW_MS, cleared when done.
#include <cstdint>
#include <functional>
#include <string>

#include "cli/job.h"
#include "platform/clock.h"

namespace tagwright::cli {

class TerminalProgress : public ProgressSink {
 public:
  static constexpr int64_t REDRAW_MS = 100;
  TerminalProgress(Clock& clock, std::function<void(const std::string&)> write);
  void Update(int64_t done, int64_t total) override;
  void Done() override;

  // "[#####.....]  2.5 MB of 5.0 MB  50%  1.2 MB/s" (without the total and
  // share when total < 0); the rate from the bytes over the time so far.
  static std::string Line(int64_t done, int64_t total, int64_t elapsedMs);

 private:
  Clock& clock_;
  std::function<void(const std::string&)> write_;
  int64_t start_;
  int64_t lastDraw_ = -1;
  size_t drawnWidth_ = 0;
};

}  // namespace tagwright::cli
