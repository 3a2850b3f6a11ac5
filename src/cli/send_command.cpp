// send FILE... / send -: each file's bytes unchanged, as "File Transfer
// Manager" sends them.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "cli/arguments.h"
#include "cli/job.h"
#include "download/core/file_transfer.h"
#include "download/core/image_commands.h"

namespace tagwright::cli {

namespace {

class StdioPieceReader : public PieceReader {
 public:
  explicit StdioPieceReader(std::FILE* file) : file_(file) {}
  int64_t Read(char* buffer, int64_t count) override {
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(count), file_);
    if (n == 0 && std::ferror(file_)) return -1;
    taken_ += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
  }
  int64_t Taken() const { return taken_; }

 private:
  std::FILE* file_;
  int64_t taken_ = 0;
};

constexpr const char* STANDARD_INPUT = "-";

class SendJob : public Job {
 public:
  explicit SendJob(std::vector<std::string> files) : files_(std::move(files)) {}

  std::string FleetRefusal() const override {
    for (const std::string& f : files_)
      if (f == STANDARD_INPUT) return "with --printers, send takes FILEs, not standard input";
    return {};
  }

  int Run(JobContext& context) override {
    for (const std::string& name : files_) {
      if (context.io.stopRequested()) return EXIT_INTERRUPTED;
      const bool stream = name == STANDARD_INPUT;
      std::FILE* file = stream ? stdin : std::fopen(name.c_str(), "rb");
      if (!file) {
        context.io.message("tagwright-cli: cannot open " + name);
        return EXIT_USAGE;
      }
      // The size now is what goes, as in the window.
      std::error_code error;
      const int64_t size = stream ? -1 : static_cast<int64_t>(std::filesystem::file_size(name, error));
      StdioPieceReader reader(file);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = name;
        size_ = size;
        sent_ = 0;
      }
      const TransferOutcome outcome = TransferFile(context.Port(), reader, error ? 0 : size, [&](int64_t sent) {
        sent_ = sent;
        if (context.io.progress) context.io.progress->Update(sent, size);
      });
      if (context.io.progress) context.io.progress->Done();
      if (!stream) std::fclose(file);
      sent_ = outcome.sent;
      if (!outcome.completed) {
        context.io.message(FailureLine(name, outcome.sent, stream ? reader.Taken() : size));
        return EXIT_PRINTER;
      }
      context.io.message(name + ": Binary file download is completed.");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    current_.clear();
    return EXIT_OK;
  }

  std::string InterruptedNote() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_.empty()) return {};
    return FailureLine(current_, sent_, size_);
  }

 private:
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
    int stdinCount = 0;
    for (const std::string& f : files) {
      if (f == STANDARD_INPUT) {
        ++stdinCount;
        continue;
      }
      std::error_code code;
      const auto status = std::filesystem::status(f, code);
      std::FILE* probe = nullptr;
      if (code || std::filesystem::is_directory(status) || !(probe = std::fopen(f.c_str(), "rb"))) {
        error.message = "cannot read " + f;
        return nullptr;
      }
      std::fclose(probe);
    }
    if (stdinCount > 1) {
      error.message = "send reads standard input (-) once at most";
      return nullptr;
    }
    return std::make_unique<SendJob>(files);
  };
  return s;
}

}  // namespace tagwright::cli
