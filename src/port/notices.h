#pragma once
// How a job below the windows tells the user what happened. A window shows
// each notice in its message box; the command line writes it to standard
// error; a test records it. The texts are the program's own, unchanged.
#include <string>
#include <utility>
#include <vector>

namespace tagwright {

enum class NoticeKind {
  Information,      // a success ("Information")
  ExchangeFailure,  // a failed printer exchange ("Warnning")
  Warning,          // refused input or a file problem ("Warning")
  Plain,            // the plain application box (calibration and status)
};

class Notices {
 public:
  virtual ~Notices() = default;
  virtual void Notify(NoticeKind kind, const std::string& text) = 0;

  void Information(const std::string& text) { Notify(NoticeKind::Information, text); }
  void ExchangeFailure(const std::string& text) { Notify(NoticeKind::ExchangeFailure, text); }
  void Warning(const std::string& text) { Notify(NoticeKind::Warning, text); }
  void Plain(const std::string& text) { Notify(NoticeKind::Plain, text); }
  // Success text as Information, failure text as ExchangeFailure.
  void Outcome(bool success, const std::string& successText, const std::string& failureText) {
    if (success)
      Information(successText);
    else
      ExchangeFailure(failureText);
  }
};

// Keeps every notice, in order: for tests and for front ends that decide
// later what to show.
class RecordedNotices : public Notices {
 public:
  void Notify(NoticeKind kind, const std::string& text) override { notices.emplace_back(kind, text); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& n : notices) out.push_back(n.second);
    return out;
  }
  // Passes every notice on, in order, and forgets them.
  void ReplayTo(Notices& target) {
    for (const auto& n : notices) target.Notify(n.first, n.second);
    notices.clear();
  }
  std::vector<std::pair<NoticeKind, std::string>> notices;
};

// Drops every notice.
class QuietNotices : public Notices {
 public:
  void Notify(NoticeKind, const std::string&) override {}
};

}  // namespace tagwright
