// image store / delete / recall: the PCX File Downloader's jobs.
#include <unistd.h>

#include <filesystem>

#include "cli/arguments.h"
#include "cli/job.h"
#include "cli/transfer_io.h"
#include "download/core/image_commands.h"
#include "download/core/image_jobs.h"
#include "download/core/piece_plan.h"
#include "platform/command_file.h"

namespace tagwright::cli {

namespace {

// Passes both kinds of notice to the job's message output, with line ends turned into LF. It keeps
// a reference to the JobIo, which must outlive it.
class MessageDownloadNotices : public DownloadNotices {
 public:
  explicit MessageDownloadNotices(JobIo& io) : io_(io) {}
  void Information(const std::string& text) override { io_.message(AsLines(text)); }
  void Warning(const std::string& text) override {
    io_.message(AsLines(text));
    warned = true;
  }
  bool warned = false;

 private:
  JobIo& io_;
};

// Tells whether a name can be used for a stored image: "logo" passes, "" and "a'b" do not. The
// bytes are read as unsigned because on platforms with a signed char those from 0x80 up would be
// negative and be refused as control characters.
bool NameUsable(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c == '\'' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// A missing name is the caller's mistake and gives the usage status; every other result but Sent
// counts as a printer failure.
int CommandStatus(ImageCommandResult result) {
  return result == ImageCommandResult::Sent     ? EXIT_OK
         : result == ImageCommandResult::NoName ? EXIT_USAGE
                                                : EXIT_PRINTER;
}

class StoreJob : public Job {
 public:
  StoreJob(std::string file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}
  int Run(JobContext& context) override {
    // The file is opened afresh here, since the parser closed the descriptor it checked with. It
    // may have gone or changed in between, so the fault is tested again and the size comes from
    // this opening.
    const OpenedFile opened = OpenPlainFile(file_);
    if (opened.fault != FileFault::None) {
      context.io.message("tagwright-cli: cannot read " + file_);
      return EXIT_USAGE;
    }
    FdPieceReader reader(opened.fd, true);
    MessageDownloadNotices notices(context.io);
    JobWatch watch(context.io, opened.size);
    const TransferOutcome outcome = StoreImage(context.Port(), reader, opened.size, name_, notices, &watch);
    // The bar is finished before the status is decided, so each outcome of the transfer leaves the
    // line clear. In a fleet there is no bar and the pointer is null.
    if (context.io.progress) context.io.progress->Done();
    // A stop counts only if it left the transfer incomplete; an image that went through in full is
    // a success even when the stop came during its last piece.
    if (!outcome.completed && context.io.stopRequested()) return EXIT_INTERRUPTED;
    return outcome.completed ? EXIT_OK : EXIT_PRINTER;
  }

 private:
  std::string file_, name_;
};

// Deletes one image or, with an empty name, all of them. The parser keeps the two apart: an empty
// NAME on the command line is refused by NameUsable, so it cannot turn into a deletion of
// everything.
class DeleteJob : public Job {
 public:
  explicit DeleteJob(std::string name) : name_(std::move(name)) {}
  int Run(JobContext& context) override {
    MessageDownloadNotices notices(context.io);
    return CommandStatus(name_.empty() ? DeleteAllImages(context.Port()) : DeleteImage(context.Port(), name_, notices));
  }

 private:
  std::string name_;  // empty: all
};

// Holds the position as decimal text, which the parser has already checked and written out from
// the parsed numbers.
class RecallJob : public Job {
 public:
  RecallJob(std::string name, std::string x, std::string y)
      : name_(std::move(name)), x_(std::move(x)), y_(std::move(y)) {}
  int Run(JobContext& context) override {
    MessageDownloadNotices notices(context.io);
    return CommandStatus(RecallImage(context.Port(), name_, x_, y_, notices));
  }

 private:
  std::string name_, x_, y_;
};

const char* NAME_RULE = "an image name is not empty and holds no quote (') and no control character";

}  // namespace

Subcommand ImageStoreSubcommand() {
  Subcommand s;
  s.name = "image store";
  s.summary = "image store FILE.pcx [--name NAME]        store a PCX image (and print it once)";
  s.help =
      "Usage: tagwright-cli CONNECTION image store FILE.pcx [--name NAME]\n"
      "\n"
      "The DownLoad of the PCX File Downloader: Image Store (IS) with the file's\n"
      "size and NAME (by default the file's name without its last four\n"
      "characters, \".pcx\"), the image in 5120-byte pieces, then the image\n"
      "recalled at 100,100 and one label printed. Exit status 0 only when every\n"
      "byte went; otherwise \"PCX file download failed: N of M bytes were sent.\"\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 image store logo.pcx\n";
  // Checks the arguments, the file and the name before any connection is made, so a mistake here
  // costs no printer traffic. In a fleet it runs once per printer, on the worker threads.
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {"--name"});
    if (!reader.Read(arguments, error)) return nullptr;
    if (reader.Positional().size() != 1) {
      error.message = "image store wants one FILE.pcx";
      return nullptr;
    }
    const std::string& file = reader.Positional()[0];
    // Opened just to learn whether it can be read and is a plain file, then closed; StoreJob opens
    // it again when it runs.
    const OpenedFile opened = OpenPlainFile(file);
    if (opened.fault != FileFault::None) {
      error.message = "cannot read " + file + " (an image is a plain file)";
      return nullptr;
    }
    ::close(opened.fd);
    // A given --name wins. Otherwise the folder is dropped first and the ending after it:
    // "art/logo.pcx" becomes "logo.pcx", then "logo".
    const std::string name = reader.Has("--name")
                                 ? reader.Value("--name")
                                 : ImageNameFromFileName(std::filesystem::path(file).filename().string());
    // Both sources of the name are tested, as a file name can also hold a quote or come out empty,
    // for instance when it is just ".pcx". The message says which of the two was at fault.
    if (!NameUsable(name)) {
      error.message =
          std::string(reader.Has("--name") ? "--name: " : "the file's name gives no image name (give --name): ") +
          NAME_RULE;
      return nullptr;
    }
    return std::make_unique<StoreJob>(file, name);
  };
  return s;
}

Subcommand ImageDeleteSubcommand() {
  Subcommand s;
  s.name = "image delete";
  s.summary = "image delete NAME | image delete --all    delete one stored image, or all";
  s.help =
      "Usage: tagwright-cli CONNECTION image delete NAME\n"
      "       tagwright-cli CONNECTION image delete --all\n"
      "\n"
      "Image Delete (ID) of the image NAME, or of every image, then the image\n"
      "information (the printer prints its list).\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 image delete logo\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--all"}, {});
    if (!reader.Read(arguments, error)) return nullptr;
    const bool all = reader.Has("--all");
    // The first test refuses --all together with one NAME, and no --all without exactly one. It
    // lets --all with two or more names through (true against false), which the second test
    // catches.
    if (all == (reader.Positional().size() == 1) || reader.Positional().size() > 1) {
      error.message = "image delete wants one NAME or --all";
      return nullptr;
    }
    if (!all && !NameUsable(reader.Positional()[0])) {
      error.message = NAME_RULE;
      return nullptr;
    }
    // The empty string is DeleteJob's sign for all images.
    return std::make_unique<DeleteJob>(all ? "" : reader.Positional()[0]);
  };
  return s;
}

Subcommand ImageRecallSubcommand() {
  Subcommand s;
  s.name = "image recall";
  s.summary = "image recall NAME --at X,Y                print a stored image at X,Y dots";
  s.help =
      "Usage: tagwright-cli CONNECTION image recall NAME --at X,Y\n"
      "\n"
      "Image Recall (IR) of the image NAME at X,Y (dots), and one label printed.\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 image recall logo --at 100,100\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {"--at"});
    if (!reader.Read(arguments, error)) return nullptr;
    if (reader.Positional().size() != 1 || !reader.Has("--at")) {
      error.message = "image recall wants NAME and --at X,Y";
      return nullptr;
    }
    if (!NameUsable(reader.Positional()[0])) {
      error.message = NAME_RULE;
      return nullptr;
    }
    const std::string& at = reader.Value("--at");
    // Split at the first comma: "100,200" gives 100 and 200. In "1,2,3" the second part is "2,3",
    // which is no whole number and is refused.
    const size_t comma = at.find(',');
    int64_t x = 0, y = 0;
    // The missing comma is tested first, since the position is used for both substr calls. Each
    // number must lie from 0 to 99999, so negative positions are refused.
    if (comma == std::string::npos || !ParseNumber(at.substr(0, comma), 0, 99999, x) ||
        !ParseNumber(at.substr(comma + 1), 0, 99999, y)) {
      error.message = "--at wants X,Y in dots, two whole numbers (100,100), not '" + at + "'";
      return nullptr;
    }
    return std::make_unique<RecallJob>(reader.Positional()[0], std::to_string(x), std::to_string(y));
  };
  return s;
}

}  // namespace tagwright::cli
