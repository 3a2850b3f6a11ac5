#include "cli/terminal_progress.h"

#include <cstdio>

namespace tagwright::cli {

namespace {
std::string Size(double bytes) {
  char text[32];
  if (bytes >= 1e6)
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  else if (bytes >= 1e3)
    std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
  else
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  return text;
}
}  // namespace

TerminalProgress::TerminalProgress(Clock& clock, std::function<void(const std::string&)> write)
    : clock_(clock), write_(std::move(write)), start_(clock.NowMs()) {}

std::string TerminalProgress::Line(int64_t done, int64_t total, int64_t elapsedMs) {
  std::string line;
  const double rate = elapsedMs > 0 ? static_cast<double>(done) * 1000.0 / static_cast<double>(elapsedMs) : 0.0;
  if (total >= 0) {
    const int64_t percent = total > 0 ? done * 100 / total : 100;
    constexpr int WIDTH = 20;
    const int64_t filled = percent * WIDTH / 100;
    line = "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(WIDTH - filled), '.') +
           "]  " + Size(static_cast<double>(done)) + " of " + Size(static_cast<double>(total)) + "  " +
           std::to_string(percent) + "%";
  } else {
    line = Size(static_cast<double>(done)) + " sent";
  }
  return line + "  " + Size(rate) + "/s";
}

void TerminalProgress::Update(int64_t done, int64_t total) {
  const int64_t now = clock_.NowMs();
  if (lastDraw_ >= 0 && now - lastDraw_ < REDRAW_MS && done != total) return;
  lastDraw_ = now;
  std::string line = Line(done, total, now - start_);
  const size_t width = line.size();
  if (width < drawnWidth_) line += std::string(drawnWidth_ - width, ' ');
  drawnWidth_ = width;
  write_("\r" + line);
}

void TerminalProgress::Done() {
  if (lastDraw_ < 0) return;
  write_("\r" + std::string(drawnWidth_, ' ') + "\r");
  lastDraw_ = -1;
  drawnWidth_ = 0;
}

}  // namespace tagwright::cli
