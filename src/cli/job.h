#pragma once
// A subcommand once its arguments are taken: the job it runs on one
// printer, and where it puts its results and messages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "port/notices.h"
#include "port/printer_port.h"
#include "port/trace_sink.h"

namespace tagwright::cli {

// A progress bar's view of a long job.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // done of total bytes (total < 0: not known ahead, as for standard input).
  virtual void Update(int64_t done, int64_t total) = 0;
  // The bar is finished with (cleared from the line).
  virtual void Done() = 0;
};

// Whether the run has been asked to stop (a signal): a job that loops over
// steps looks at it between steps.
using StopRequested = std::function<bool()>;

struct JobIo {
  // The results: bytes for standard output, unchanged.
  std::function<void(const std::string&)> out;
  // One message for standard error (the windows' message texts, warnings).
  std::function<void(const std::string&)> message;
  ProgressSink* progress = nullptr;  // null: no bar
  StopRequested stopRequested = [] { return false; };
};

// The windows' message texts as lines: CR LF and lone CRs become LF.
std::string AsLines(const std::string& text);

// The jobs' notices as messages on standard error, with the windows'
// texts. Jobs that run many exchanges in one go (the whole settings) pass
// on only what went wrong; the successes of each step are left out.
class MessageNotices : public Notices {
 public:
  MessageNotices(JobIo& io, bool successesToo) : io_(io), successesToo_(successesToo) {}
  void Notify(NoticeKind kind, const std::string& text) override {
    if (kind == NoticeKind::Information && !successesToo_) return;
    io_.message(AsLines(text));
  }

 private:
  JobIo& io_;
  bool successesToo_;
};

// What connecting and the job need to know about the printer line.
struct JobContext {
  PrinterPort* port;            // null for a job that uses no printer
  const PrinterTarget* target;  // likewise
  JobIo& io;
  PrinterPort& Port() { return *port; }
};

class Job {
 public:
  virtual ~Job() = default;
  // False for jobs that need no printer (render).
  virtual bool UsesPrinter() const { return true; }
  // The text of the window's refusal when the job cannot run over
  // Ethernet; empty when it can.
  virtual std::string EthernetRefusal() const { return {}; }
  // Whether standard output is a JSON document (--json), which a fleet
  // record then carries as its result.
  virtual bool JsonOutput() const { return false; }
  // Makes a job that offers --json write it (a fleet's records carry it).
  virtual void SetJsonOutput() {}
  // Runs on the open port; returns the exit status.
  virtual int Run(JobContext& context) = 0;
  // In a fleet: the printer's own name for files the job writes (the
  // backup of each printer into the --output folder).
  virtual void ForPrinter(const std::string& fileStem) { (void)fileStem; }
  // Whether the job takes what a fleet cannot give each printer
  // (standard input); the reason, or empty.
  virtual std::string FleetRefusal() const { return {}; }
  // Whether the job needs a fleet (a folder of files per printer); the
  // reason when it is run on one printer, or empty.
  virtual std::string SingleRunRefusal() const { return {}; }
  // What the job had done when the run was cut short (a time-out, a
  // signal), from another thread; empty when there is nothing to say.
  virtual std::string InterruptedNote() { return {}; }
};

// The status of a job that saw the stop and ended at a safe point.
inline constexpr int EXIT_INTERRUPTED = -2;

// Connects to the printer (guard, open, as the main window's Connect), runs
// the job and disconnects; the job's status, or 1 when the port would not
// open (the message already given).
class RunSpoolerGuard;
int RunOnPrinter(const PrinterTarget& target, Job& job, RunSpoolerGuard* guard, TraceSink* trace, JobIo& io);

// One subcommand of the table: its words ("settings backup"), a line for
// the program's help, its own help, and the parser of its arguments (the
// words after its name). A parser that fails sets error.message.
struct Subcommand {
  std::string name;
  std::string summary;
  std::string help;
  std::function<std::unique_ptr<Job>(const std::vector<std::string>& arguments, UsageError& error)> parse;
};

const std::vector<Subcommand>& Subcommands();

// Finds the subcommand that rest starts with (the longest match of its
// words). nullptr with an error when there is none; consumed tells how many
// words its name took.
const Subcommand* FindSubcommand(const std::vector<std::string>& rest, size_t& consumed, UsageError& error);

// Each subcommand's table entry, from its own file.
Subcommand QuerySubcommand();
Subcommand SendSubcommand();
Subcommand RenderSubcommand();
Subcommand SettingsBackupSubcommand();
Subcommand SettingsRestoreSubcommand();
Subcommand StatusSubcommand();
Subcommand CalibrateMeasureSubcommand();
Subcommand CalibrateSaveSubcommand();
Subcommand CalibrateCancelSubcommand();
Subcommand RfidConfigGetSubcommand();
Subcommand RfidReadSubcommand();
Subcommand ImageStoreSubcommand();
Subcommand ImageDeleteSubcommand();
Subcommand ImageRecallSubcommand();

}  // namespace tagwright::cli
