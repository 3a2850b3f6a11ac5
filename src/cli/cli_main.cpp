#include "cli/cli_main.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "cli/cli_options.h"
#include "cli/fleet.h"
#include "cli/job.h"
#include "cli/printer_session.h"
#include "cli/run_supervisor.h"
#include "cli/terminal_progress.h"
#include "platform/linux/command_line_linux.h"
#include "port/byte_trace.h"
#include "version.h"

namespace tagwright::cli {

namespace {

void WriteErr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
void MessageLine(const std::string& text) { WriteErr(text + "\n"); }

// Ends the process at once: the job's thread may still be inside a
// blocking exchange, which the time-out or the signal cut short.
[[noreturn]] void EndNow(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

class PollWaiter : public RunWaiter {
 public:
  PollWaiter(int wakeFd, int quitFd) : wakeFd_(wakeFd), quitFd_(quitFd) {}
  int Wait(int64_t ms) override {
    std::vector<int> fds{wakeFd_};
    if (quitFd_ >= 0) fds.push_back(quitFd_);
    const int ready = linux_platform::WaitReadable(fds, ms < 0 ? -1 : static_cast<int>(std::min<int64_t>(ms, 1 << 30)));
    if (ready == 1) return linux_platform::TakeQuitSignal(quitFd_);
    return 0;
  }

 private:
  int wakeFd_, quitFd_;
};

std::string GroupHelp(const std::string& group) {
  std::string text = "Usage: tagwright-cli CONNECTION " + group + " ACTION ...\n\n";
  for (const Subcommand& s : Subcommands())
    if (s.name.rfind(group + " ", 0) == 0) text += "  " + s.summary + "\n";
  return text + "\nSee tagwright-cli " + group + " ACTION --help for each.\n";
}

bool AsksForHelp(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--") return false;
    if (w == "--help" || w == "-h") return true;
  }
  return false;
}

int Usage(const UsageError& error) {
  MessageLine(UsageErrorLine(error));
  return EXIT_USAGE;
}

// One printer, one job, supervised from this thread.
int RunSingle(const GlobalOptions& options, Job& job) {
  const bool usesPrinter = job.UsesPrinter();
  std::FILE* traceFile = nullptr;
  if (usesPrinter && !options.traceFile.empty()) {
    traceFile = options.traceFile == "-" ? stderr : linux_platform::OpenPrivateFile(options.traceFile);
    if (!traceFile) {
      MessageLine("tagwright-cli: cannot write the trace to " + options.traceFile + ": " + std::strerror(errno));
      return EXIT_USAGE;
    }
  }
  if (usesPrinter && !linux_platform::PrepareProcessForSockets()) {
    MessageLine("tagwright-cli: cannot prepare the network connections");
    return EXIT_PRINTER;
  }
  Clock& clock = SystemClock();
  const int64_t start = clock.NowMs();
  const int quitFd = linux_platform::InstallQuitSignals();

  std::unique_ptr<RunSpoolerGuard> guard;
  const PortKind kind = usesPrinter ? options.printer->connection.kind : PortKind::Ethernet;
  if (usesPrinter && (kind == PortKind::Serial || kind == PortKind::Parallel))
    guard = std::make_unique<RunSpoolerGuard>();
  std::unique_ptr<JsonLineTrace> trace;
  if (traceFile) trace = std::make_unique<JsonLineTrace>(traceFile, clock);

  std::unique_ptr<TerminalProgress> progress;
  if (!options.quiet && linux_platform::IsTerminal(STDERR_FILENO))
    progress = std::make_unique<TerminalProgress>(clock, WriteErr);

  linux_platform::WakeUp wake;
  std::atomic<bool> finished{false};
  std::atomic<bool> stop{false};
  int status = EXIT_PRINTER;
  std::thread worker([&] {
    JobIo io;
    io.out = [](const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); };
    io.message = MessageLine;
    io.progress = progress.get();
    io.stopRequested = [&stop] { return stop.load(); };
    if (!usesPrinter) {
      JobContext context{nullptr, nullptr, io};
      status = job.Run(context);
    } else {
      status = RunOnPrinter(*options.printer, job, guard.get(), trace.get(), io);
    }
    std::fflush(stdout);
    finished = true;
    wake.Signal();
  });
  PollWaiter waiter(wake.Fd(), quitFd);
  const RunOutcome outcome = Supervise(
      clock, waiter, [&] { return finished.load(); }, options.timeoutMs, start);
  if (outcome.end == RunEnd::Finished) {
    worker.join();
    if (guard) guard->Close();
    return status;
  }
  stop = true;
  if (progress) progress->Done();
  if (guard) guard->Close();
  if (const std::string note = job.InterruptedNote(); !note.empty()) MessageLine(note);
  if (outcome.end == RunEnd::TimedOut) {
    MessageLine("tagwright-cli: " + TimedOutText(*options.timeoutMs));
    EndNow(EXIT_PRINTER);
  }
  MessageLine("tagwright-cli: interrupted");
  EndNow(128 + outcome.signal);
}

}  // namespace

std::string ProgramHelp() {
  std::string text =
      "Usage: tagwright-cli [CONNECTION] [RUN OPTIONS] SUBCOMMAND [ARGUMENTS]\n"
      "\n"
      "Runs one job of the Tagwright windows on a printer, from a script.\n"
      "\n"
      "Connection (one of):\n"
      "  --ethernet ADDRESS[:PORT]   raw TCP to an IP address or host name (port 9100 by default;\n"
      "                              IPv6 as [ADDRESS]:PORT)\n"
      "  --serial DEVICE             a serial device (/dev/ttyUSB0) or COM1: to COM10:, with\n"
      "      --baud 9600|19200|38400|57600|115200 (115200)   --data-bits 7|8 (8)\n"
      "      --parity none|odd|even (none)   --stop-bits 1|2 (1)   --flow hardware\n"
      "  --parallel DEVICE           a parallel port (/dev/lp0) or LPT1: to LPT4:\n"
      "  --usb [DEVICE]              the first supported USB printer, or that node (/dev/usb/lp0)\n"
      "\n"
      "Run options:\n"
      "  --trace FILE      every byte sent and received, one JSON line per transfer (- : standard error);\n"
      "                    the trace holds whatever was sent, RFID passwords included\n"
      "  --timeout MS      end the run after MS milliseconds (\"timed out after MS ms\", status 1)\n"
      "  --quiet           no progress bar\n"
      "  --printers FILE   run the subcommand on every printer of FILE (one connection a line, - : standard\n"
      "                    input), one JSON line per printer; --jobs N at a time (32), --summary for a last line\n"
      "  --help, --version\n"
      "\n"
      "Subcommands:\n";
  for (const Subcommand& s : Subcommands()) text += "  " + s.summary + "\n";
  text +=
      "\n"
      "tagwright-cli SUBCOMMAND --help tells more about each.\n"
      "Exit status: 0 success, 1 the printer exchange failed, 2 a usage error.\n";
  return text;
}

int RunCommandLine(const std::vector<std::string>& arguments) {
  GlobalOptions options;
  UsageError error;
  if (!ParseGlobalOptions(arguments, options, error)) return Usage(error);
  if (options.version) {
    std::printf("tagwright-cli %s\n", PROGRAM_VERSION);
    return EXIT_OK;
  }
  if (options.help || (options.rest.empty() && !options.printer && options.printersFile.empty())) {
    if (!options.help) {
      MessageLine(UsageErrorLine({"no subcommand given", ""}));
      return EXIT_USAGE;
    }
    std::fputs(ProgramHelp().c_str(), stdout);
    return EXIT_OK;
  }
  size_t consumed = 0;
  const Subcommand* subcommand = FindSubcommand(options.rest, consumed, error);
  if (!subcommand) {
    if (!error.subcommand.empty() && AsksForHelp(options.rest)) {
      std::fputs(GroupHelp(error.subcommand).c_str(), stdout);
      return EXIT_OK;
    }
    return Usage(error);
  }
  const std::vector<std::string> own(options.rest.begin() + static_cast<std::ptrdiff_t>(consumed), options.rest.end());
  if (AsksForHelp(own)) {
    std::fputs(subcommand->help.c_str(), stdout);
    return EXIT_OK;
  }
  error.subcommand = subcommand->name;
  std::unique_ptr<Job> job = subcommand->parse(own, error);
  if (!job) return Usage(error);
  if (!options.printersFile.empty()) {
    if (const std::string refusal = job->FleetRefusal(); !refusal.empty()) {
      error.message = refusal;
      return Usage(error);
    }
    return RunFleet(options, *subcommand, own);
  }
  if (const std::string refusal = job->SingleRunRefusal(); !refusal.empty()) {
    error.message = refusal;
    return Usage(error);
  }
  if (job->UsesPrinter()) {
    if (!options.printer) {
      error.message =
          "no connection: give one of --ethernet, --serial, --parallel and --usb before " + subcommand->name;
      return Usage(error);
    }
    if (const std::string refusal = job->EthernetRefusal();
        !refusal.empty() && options.printer->connection.kind == PortKind::Ethernet) {
      MessageLine(refusal);
      return EXIT_USAGE;
    }
  }
  return RunSingle(options, *job);
}

}  // namespace tagwright::cli
