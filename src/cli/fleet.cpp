/*
 * Runs one subcommand on a list of printers with a bounded pool of threads and writes a JSON line
 * for each printer whose run ended or was cut. RunFleet reads the list and hands it to Fleet;
 * there each worker claims the next index, runs a job of its own and files the record, while the
 * calling thread supervises and redraws the progress line. mutex_ covers the slots, the counters
 * and the record output. A time-out or a signal sets stop_, allows a short grace period, reports
 * what still runs and leaves by _exit.
 */
#include "cli/fleet.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/escapes.h"
#include "cli/printer_session.h"
#include "cli/run_supervisor.h"
#include "platform/linux/command_line_linux.h"
#include "port/byte_trace.h"

namespace tagwright::cli {

namespace {

void MessageLine(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A name for the printer's own files, from its line: letters, digits, dots
// and dashes kept, the rest as "_" ("--ethernet 10.0.0.5" ->
// "ethernet_10.0.0.5"); made unique with "-2", "-3", ...
std::string FileStem(const std::string& line, std::map<std::string, int>& used) {
  std::string stem;
  for (char c : line) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    // A run of other characters gives a single "_", and none is added at the very start.
    if (keep)
      stem += c;
    else if (!stem.empty() && stem.back() != '_')
      stem += '_';
  }
  while (!stem.empty() && (stem.front() == '-' || stem.front() == '_' || stem.front() == '.')) stem.erase(0, 1);
  while (!stem.empty() && stem.back() == '_') stem.pop_back();
  if (stem.empty()) stem = "printer";
  // The count is kept per stem: the first "usb" stays "usb", the second becomes "usb-2".
  const int n = ++used[stem];
  return n == 1 ? stem : stem + "-" + std::to_string(n);
}

struct FleetPrinter {
  std::string line;  // as written in the file
  PrinterTarget target;
  std::string stem;
};

// What the printers file holds; false with "FILE:LINE: why" in error.
bool ReadPrintersFile(const std::string& file, std::vector<FleetPrinter>& printers, std::string& error) {
  std::ifstream in;
  std::istream* source = &std::cin;
  if (file != "-") {
    in.open(file);
    if (!in) {
      error = "cannot read the printers file " + file;
      return false;
    }
    source = &in;
  }
  std::map<std::string, int> used;
  std::string text;
  for (int number = 1; std::getline(*source, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Kept with its own spacing, because the record names the printer as it was written, while the
    // words below lose the blanks between them.
    const std::string written = text;
    if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    const std::vector<std::string> words = Words(text);
    // Blank and comment-only lines are skipped but still counted, so the number in an error is the
    // line's place in the file.
    if (words.empty()) continue;
    FleetPrinter p;
    std::string why;
    if (!ParseConnectionLine(words, p.target, why)) {
      error = (file == "-" ? std::string("standard input") : file) + ":" + std::to_string(number) + ": " + why;
      // One bad line refuses the whole list, before a connection to any printer is tried.
      return false;
    }
    size_t end = written.find_last_not_of(" \t");
    p.line = written.substr(written.find_first_not_of(" \t"), end == std::string::npos ? 0 : end + 1);
    if (const size_t hash = p.line.find('#'); hash != std::string::npos) {
      p.line.erase(hash);
      p.line.erase(p.line.find_last_not_of(" \t") + 1);
    }
    p.stem = FileStem(p.line, used);
    printers.push_back(std::move(p));
  }
  if (printers.empty()) {
    error = "the printers file " + file + " names no printer";
    return false;
  }
  return true;
}

// One printer's run as it goes and as it ended.
struct Slot {
  enum State { Waiting, Running, Done } state = Waiting;
  int64_t startMs = 0;
  std::string record;  // the JSON line, once done
  bool ok = false;
  // Held here rather than in the worker, so that the supervising thread can ask a running job for
  // its InterruptedNote. Null until the worker has parsed the arguments, and left null if parsing
  // fails.
  std::unique_ptr<Job> job;
};

class Fleet {
 public:
  Fleet(const GlobalOptions& options, const Subcommand& subcommand, const std::vector<std::string>& arguments,
        std::vector<FleetPrinter> printers)
      : options_(options),
        subcommand_(subcommand),
        arguments_(arguments),
        printers_(std::move(printers)),
        slots_(printers_.size()) {}

  int Run() {
    Clock& clock = SystemClock();
    const int64_t start = clock.NowMs();
    const int quitFd = linux_platform::InstallQuitSignals();
    bool lines = false;
    // The spooler guard matters to serial and parallel lines alone, as in PrinterSession::Connect.
    // One guard is made before the workers start and shared by them.
    for (const FleetPrinter& p : printers_)
      lines |= p.target.connection.kind == PortKind::Serial || p.target.connection.kind == PortKind::Parallel;
    if (lines) guard_ = std::make_unique<RunSpoolerGuard>();
    if (!options_.traceFile.empty()) {
      traceFile_ = options_.traceFile == "-" ? stderr : linux_platform::OpenPrivateFile(options_.traceFile);
      if (!traceFile_) {
        MessageLine("tagwright-cli: cannot write the trace to " + options_.traceFile + ": " + std::strerror(errno));
        return EXIT_USAGE;
      }
      trace_ = std::make_unique<JsonLineTrace>(traceFile_, clock);
    }
    if (!linux_platform::PrepareProcessForSockets()) {
      MessageLine("tagwright-cli: cannot prepare the network connections");
      return EXIT_PRINTER;
    }
    progress_ = !options_.quiet && linux_platform::IsTerminal(STDERR_FILENO);

    // With --jobs 8 and 3 printers, 3 threads start; a thread beyond the number of printers would
    // find nothing to claim.
    const size_t workers = std::min(static_cast<size_t>(options_.jobs), printers_.size());
    std::vector<std::thread> pool;
    for (size_t i = 0; i < workers; ++i) pool.emplace_back([this] { Work(); });

    // Supervision: the end of every printer, a signal, or the time-out.
    struct Waiter : RunWaiter {
      Fleet& fleet;
      int quitFd;
      Waiter(Fleet& f, int q) : fleet(f), quitFd(q) {}
      int Wait(int64_t ms) override {
        // The order matters: WaitReadable's result is compared with the positions in this list, 0
        // for the wake-up and 1 for the quit descriptor. Without a quit descriptor the list has
        // just the first entry.
        std::vector<int> fds{fleet.wake_.Fd()};
        if (quitFd >= 0) fds.push_back(quitFd);
        // The progress line is drawn again at least twice a second.
        const int bound = static_cast<int>(ms < 0 ? 500 : std::min<int64_t>(ms, 500));
        const int ready = linux_platform::WaitReadable(fds, bound);
        if (ready == 0) fleet.DrainWake();
        fleet.DrawProgress();
        if (ready == 1) return linux_platform::TakeQuitSignal(quitFd);
        return 0;
      }
    } waiter(*this, quitFd);
    const RunOutcome outcome = Supervise(
        clock, waiter, [this] { return Finished(); }, options_.timeoutMs, start);
    if (outcome.end == RunEnd::Finished) {
      // done_ reaches the total while the last workers may still be signalling wake_, so they are
      // joined before the members they use go away. Destroying a thread that is still joinable
      // would also end the process.
      for (std::thread& t : pool) t.join();
      if (guard_) guard_->Close();
      ClearProgress();
      return Summarise(EXIT_OK);
    }
    // Stopped: no new printer starts; the running ones get a moment to end
    // at a safe point (between pieces, before a settings write), then
    // whatever still runs is cut and told as such.
    stop_ = true;
    // The deadline is fixed once, so wake-ups do not extend it: after a printer ends 400 ms into
    // the grace period, the next wait is at most 600 ms.
    const int64_t graceEnd = clock.NowMs() + STOP_GRACE_MS;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ == 0) break;
      }
      const int64_t left = graceEnd - clock.NowMs();
      if (left <= 0) break;
      linux_platform::WaitReadable({wake_.Fd()}, static_cast<int>(left));
      DrainWake();
    }
    const std::string why = outcome.end == RunEnd::TimedOut ? TimedOutText(*options_.timeoutMs) : "interrupted";
    {
      // Closing and reporting happen under one lock. A worker that ends has either written its
      // record before this point or finds closed_ set and writes none, so no printer gets two
      // lines.
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;  // records of printers that end from here on are not printed
      for (size_t i = 0; i < slots_.size(); ++i) {
        // Printers still Waiting get no line of their own; Summarise counts them as failed.
        if (slots_[i].state != Slot::Running) continue;
        std::string error = why;
        if (const std::string note = slots_[i].job ? slots_[i].job->InterruptedNote() : ""; !note.empty())
          error += "\n" + note;
        // The status -1 leaves "exit" out of the record, since the job never returned one.
        PrintRecord(i, Record(i, false, -1, clock.NowMs() - slots_[i].startMs, nullptr, error));
      }
    }
    // Done by hand because _exit runs no destructors; the guarded lines must be restored first.
    if (guard_) guard_->Close();
    ClearProgress();
    // The shell's convention for a signal: SIGINT (2) gives 130.
    const int status = outcome.end == RunEnd::TimedOut ? EXIT_PRINTER : 128 + outcome.signal;
    Summarise(status);
    // _exit does not flush stdio buffers, so whatever is still held there would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);  // the cut printers' threads may still be in an exchange
  }

 private:
  static constexpr int64_t STOP_GRACE_MS = 1000;

  bool Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_ == printers_.size();
  }
  // Empties the wake-up descriptor so that the next wait sleeps again. The loop ends only when a
  // read returns nothing or fails, so the descriptor has to be non-blocking.
  void DrainWake() {
    uint64_t n = 0;
    while (::read(wake_.Fd(), &n, sizeof n) > 0) {
    }
  }

  // A worker's loop. Claiming the index, marking the slot and raising running_ share one lock, so
  // two workers cannot take the same printer and the supervisor never sees a claimed one
  // uncounted. The wake-up is sent after RunPrinter has released the lock, when done_ is already
  // up to date.
  void Work() {
    for (;;) {
      size_t index;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_ || next_ >= printers_.size()) return;
        index = next_++;
        slots_[index].state = Slot::Running;
        slots_[index].startMs = SystemClock().NowMs();
        ++running_;
      }
      RunPrinter(index);
      wake_.Signal();
    }
  }

  void RunPrinter(size_t index) {
    const FleetPrinter& printer = printers_[index];
    UsageError error;
    // Parsed anew for each printer, so each has a Job of its own that ForPrinter can name and that
    // shares no members with the others.
    std::unique_ptr<Job> job = subcommand_.parse(arguments_, error);
    std::string out, messages;
    int status = EXIT_USAGE;
    if (!job) {
      messages = error.message;
    } else {
      job->ForPrinter(printer.stem);
      job->SetJsonOutput();
      // The plain pointer stays valid after the move: the slot keeps the job for as long as the
      // Fleet lives.
      Job* jobView = job.get();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[index].job = std::move(job);
      }
      // Separate from mutex_, so that collecting one printer's output does not hold up the other
      // workers or the progress line.
      std::mutex ioMutex;
      JobIo io;
      io.out = [&](const std::string& bytes) {
        std::lock_guard<std::mutex> lock(ioMutex);
        out += bytes;
      };
      io.message = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(ioMutex);
        messages += (messages.empty() ? "" : "\n") + text;
      };
      io.stopRequested = [this] { return stop_.load(); };
      // A refused job never opens the port; status keeps its starting value, EXIT_USAGE.
      const std::string refusal = jobView->EthernetRefusal();
      if (!refusal.empty() && printer.target.connection.kind == PortKind::Ethernet) {
        messages = refusal;
      } else {
        status = RunOnPrinter(printer.target, *jobView, guard_.get(), trace_.get(), io);
      }
      if (status == EXIT_INTERRUPTED) messages = "interrupted" + (messages.empty() ? "" : "\n" + messages);
    }
    const bool ok = status == EXIT_OK;
    nlohmann::ordered_json result;
    bool hasResult = false;
    if (!out.empty()) {
      hasResult = true;
      Job* j = nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        j = slots_[index].job.get();
      }
      // Parsing without exceptions gives a discarded value for broken JSON. That, a null and the
      // output of a job without JSON are all carried as {"output": text} instead, so odd output
      // cannot end the worker thread.
      const nlohmann::ordered_json parsed =
          j && j->JsonOutput() ? nlohmann::ordered_json::parse(out, nullptr, false) : nlohmann::ordered_json();
      result =
          !parsed.is_discarded() && !parsed.is_null() ? parsed : nlohmann::ordered_json{{"output", Latin1ToUtf8(out)}};
    }
    // State, counters and record change under one lock, so Finished cannot report the end before
    // the last record is written.
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t ms = SystemClock().NowMs() - slots_[index].startMs;
    slots_[index].state = Slot::Done;
    slots_[index].ok = ok;
    --running_;
    ++done_;
    if (!ok) ++failed_;
    if (closed_) return;
    PrintRecord(index, Record(index, ok, status == EXIT_INTERRUPTED ? -1 : status, ms, hasResult ? &result : nullptr,
                              ok ? std::string() : messages));
  }

  std::string Record(size_t index, bool ok, int status, int64_t ms, const nlohmann::ordered_json* result,
                     const std::string& error) const {
    nlohmann::ordered_json r;
    r["printer"] = Latin1ToUtf8(printers_[index].line);
    r["ok"] = ok;
    if (status >= 0) r["exit"] = status;
    r["ms"] = ms;
    if (result) r["result"] = *result;
    if (!ok) r["error"] = Latin1ToUtf8(error.empty() ? "failed" : error);
    return r.dump() + "\n";
  }

  // Under mutex_.
  void PrintRecord(size_t index, const std::string& record) {
    slots_[index].record = record;
    // The progress line is wiped first, or the record would land on the same row when both streams
    // show on one terminal.
    ClearProgressLocked();
    std::fwrite(record.data(), 1, record.size(), stdout);
    std::fflush(stdout);
    ++printed_;
    if (record.find("\"ok\":true") == std::string::npos) ++printedFailed_;
  }

  // Failed is the total less the successes: with 10 printers, 7 records and 2 failures among them,
  // it says 5 ok and 5 failed, the 3 unreported ones included. A status other than EXIT_OK is
  // returned as given.
  int Summarise(int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (options_.summary) {
      nlohmann::ordered_json s;
      s["summary"] = {{"printers", printers_.size()},
                      {"ok", printed_ - printedFailed_},
                      {"failed", printers_.size() - (printed_ - printedFailed_)}};
      const std::string line = s.dump() + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    if (status != EXIT_OK) return status;
    return printedFailed_ == 0 && printed_ == printers_.size() ? EXIT_OK : EXIT_PRINTER;
  }

  void DrawProgress() {
    if (!progress_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = SystemClock().NowMs();
    // The slot count stands for "none running", being no valid index.
    size_t slowest = slots_.size();
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].state == Slot::Running && (slowest == slots_.size() || slots_[i].startMs < slots_[slowest].startMs))
        slowest = i;
    std::string line = std::to_string(done_) + " of " + std::to_string(printers_.size()) + " done, " +
                       std::to_string(failed_) + " failed, " + std::to_string(running_) + " running";
    if (slowest < slots_.size())
      line += "; slowest " + printers_[slowest].line + " (" + std::to_string((now - slots_[slowest].startMs) / 1000) +
              " s)";
    // The blanks cover the rest of a longer earlier line: 52 characters after 60 get 8 blanks. The
    // padded width is remembered, so it does not shrink until the line is cleared.
    if (line.size() < progressWidth_) line += std::string(progressWidth_ - line.size(), ' ');
    progressWidth_ = line.size();
    const std::string text = "\r" + line;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  void ClearProgressLocked() {
    if (!progress_ || progressWidth_ == 0) return;
    const std::string text = "\r" + std::string(progressWidth_, ' ') + "\r";
    std::fwrite(text.data(), 1, text.size(), stderr);
    progressWidth_ = 0;
  }
  // Takes mutex_, which is not recursive; code that already holds it calls ClearProgressLocked.
  void ClearProgress() {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearProgressLocked();
  }

  // These three are references, so the caller's objects must outlive the Fleet and its threads.
  const GlobalOptions& options_;
  const Subcommand& subcommand_;
  const std::vector<std::string>& arguments_;
  // Declared before slots_, whose size is taken from it during construction. Neither vector
  // changes size afterwards, so workers may keep references into them without the lock.
  std::vector<FleetPrinter> printers_;
  std::vector<Slot> slots_;
  std::unique_ptr<RunSpoolerGuard> guard_;
  std::FILE* traceFile_ = nullptr;
  std::unique_ptr<JsonLineTrace> trace_;
  linux_platform::WakeUp wake_;
  std::mutex mutex_;
  // Atomic because jobs poll it through stopRequested without taking mutex_.
  std::atomic<bool> stop_{false};
  bool closed_ = false;
  // Under mutex_, next_ equals running_ plus done_. printed_ and printedFailed_ count records
  // instead, which differ from done_ and failed_ once a run is cut.
  size_t next_ = 0, running_ = 0, done_ = 0, failed_ = 0, printed_ = 0, printedFailed_ = 0;
  bool progress_ = false;
  size_t progressWidth_ = 0;
};

}  // namespace

int RunFleet(const GlobalOptions& options, const Subcommand& subcommand, const std::vector<std::string>& arguments) {
  std::vector<FleetPrinter> printers;
  std::string error;
  if (!ReadPrintersFile(options.printersFile, printers, error)) {
    MessageLine(UsageErrorLine({error, subcommand.name}));
    return EXIT_USAGE;
  }
  Fleet fleet(options, subcommand, arguments, std::move(printers));
  return fleet.Run();
}

}  // namespace tagwright::cli
