// send FILE... / send -: each file's bytes unchanged, as "File Transfer
// Manager" sends them.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "cli/arguments.h"
#include "cli/job.h"
#include "cli/transfer_io.h"
#include "download/core/file_transfer.h"
#include "download/core/image_commands.h"
#include "platform/command_file.h"

namespace tagwright::cli {

namespace {

constexpr const char* STANDARD_INPUT = "-";

// Sends the files in order and stops at the first failure. InterruptedNote may be asked while a
// transfer is running: mutex_ guards current_ and size_, and sent_ is atomic because the progress
// callback updates it without the lock.
class SendJob : public Job {
 public:
  explicit SendJob(std::vector<std::string> files) : files_(std::move(files)) {}

  // Standard input can be read only once, so it could not supply the same bytes to several
  // printers.
  std::string FleetRefusal() const override {
    for (const std::string& f : files_)
      if (f == STANDARD_INPUT) return "with --printers, send takes FILEs, not standard input";
    return {};
  }

  int Run(JobContext& context) override {
    for (const std::string& name : files_) {
      // Asked before each file, so a stop that arrives between two files leaves the next one
      // unsent.
      if (context.io.stopRequested()) return EXIT_INTERRUPTED;
      const bool stream = name == STANDARD_INPUT;
      // A plain file only: a device or a pipe given by name could keep the
      // read waiting without end. Standard input is streamed as it comes.
      OpenedFile opened;
      if (!stream) {
        // Opened again here, as parse closed its own descriptor; the file may have gone or changed
        // since then, so the fault is tested once more.
        opened = OpenPlainFile(name);
        if (opened.fault != FileFault::None) {
          context.io.message("tagwright-cli: cannot read " + name);
          return EXIT_USAGE;
        }
      }
      // The size now is what goes, as in the window.
      const int64_t size = stream ? -1 : opened.size;
      FdPieceReader reader(stream ? STDIN_FILENO : opened.fd, !stream);
      {
        // Name, size and count change under one lock, so that InterruptedNote cannot pair a new
        // file's name with the previous file's numbers. The lock is released before the transfer,
        // which may take long.
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = name;
        size_ = size;
        sent_ = 0;
      }
      JobWatch watch(context.io, size, [this](int64_t sent) { sent_ = sent; });
      const TransferOutcome outcome = TransferFile(context.Port(), reader, size, watch);
      // progress may be null. When there is one, it is finished before any message about this file
      // is written.
      if (context.io.progress) context.io.progress->Done();
      // The outcome's count replaces whatever the callback stored last.
      sent_ = outcome.sent;
      if (!outcome.completed) {
        // A stream has no size known beforehand, so the bytes taken from it so far stand as the
        // total.
        context.io.message(FailureLine(name, outcome.sent, stream ? reader.Taken() : size));
        // A requested stop can also be what ended the transfer, so it is told apart here from a
        // failure of the printer.
        if (context.io.stopRequested()) return EXIT_INTERRUPTED;
        return EXIT_PRINTER;
      }
      context.io.message(name + ": Binary file download is completed.");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Emptied once every file has gone, so InterruptedNote has nothing to report from then on.
    current_.clear();
    return EXIT_OK;
  }

  std::string InterruptedNote() override {
    std::lock_guard<std::mutex> lock(mutex_);
    // No file has been started yet, or all are done.
    if (current_.empty()) return {};
    return FailureLine(current_, sent_, size_);
  }

 private:
  // A negative size marks a stream whose total is unknown, so only the bytes sent are named; with
  // a size, the line gives both numbers.
  static std::string FailureLine(const std::string& name, int64_t sent, int64_t size) {
    const std::string shown = name == STANDARD_INPUT ? "standard input" : name;
    if (size < 0) return shown + ": Binary file download failed: " + std::to_string(sent) + " bytes were sent.";
    return shown + ": " + FileTransferFailureText(sent, size);
  }

  std::vector<std::string> files_;
  std::mutex mutex_;
  std::string current_;
  int64_t size_ = 0;
  std::atomic<int64_t> sent_{0};
};

}  // namespace

Subcommand SendSubcommand() {
  Subcommand s;
  s.name = "send";
  s.summary = "send FILE... | send -                     send files (or standard input) unchanged";
  s.help =
      "Usage: tagwright-cli CONNECTION send FILE...\n"
      "       tagwright-cli CONNECTION send -\n"
      "\n"
      "Sends the bytes of each FILE unchanged, one after the other, as File\n"
      "Transfer sends them: 4096-byte pieces on Ethernet (with its pause after\n"
      "each), 5120 on the other kinds, the port kept open for the whole file.\n"
      "- sends standard input as it comes, in the same pieces.\n"
      "\n"
      "Exit status 0 only when every byte of every file was delivered. On a\n"
      "failure standard error names the file and says \"N of M bytes were\n"
      "sent\", and nothing more is sent. A progress bar goes to standard error\n"
      "when it is a terminal (not with --quiet).\n"
      "Example: tagwright-cli --serial /dev/ttyUSB0 send labels.prn\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {});
    if (!reader.Read(arguments, error)) return nullptr;
    const std::vector<std::string>& files = reader.Positional();
    if (files.empty()) {
      error.message = "send wants one FILE or more, or - for standard input";
      return nullptr;
    }
    // Every file is opened once before the job exists, so an unreadable third file is reported
    // before the first one is sent.
    int stdinCount = 0;
    for (const std::string& f : files) {
      if (f == STANDARD_INPUT) {
        ++stdinCount;
        continue;
      }
      const OpenedFile opened = OpenPlainFile(f);
      if (opened.fault != FileFault::None) {
        error.message = "cannot read " + f + " (send takes plain files, or - for standard input)";
        return nullptr;
      }
      ::close(opened.fd);
    }
    // A second "-" would find the stream already at its end. One "-" among named files is accepted
    // and is sent in its place in the order.
    if (stdinCount > 1) {
      error.message = "send reads standard input (-) once at most";
      return nullptr;
    }
    return std::make_unique<SendJob>(files);
  };
  return s;
}

}  // namespace tagwright::cli
