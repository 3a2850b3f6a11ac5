// render FILE --output DIR: the label preview's drawing, by the desktop
// program's own --render, so that this program carries no drawing code and
// no graphics library and starts as fast as a plain client.
#include <sys/stat.h>

#include "cli/arguments.h"
#include "cli/job.h"
#include "platform/linux/command_line_linux.h"

namespace tagwright::cli {

namespace {

// Starts the desktop program and turns its result into this program's exit statuses. The parse
// lambda has checked that the file is a plain one; the folder was only checked for being
// non-empty.
class RenderJob : public Job {
 public:
  RenderJob(std::string file, std::string folder) : file_(std::move(file)), folder_(std::move(folder)) {}
  // Run never asks the context for a port, so the command works without a connection.
  bool UsesPrinter() const override { return false; }
  int Run(JobContext& context) override {
    const std::string program = linux_platform::FindProgram("tagwright");
    if (program.empty()) {
      context.io.message(
          "tagwright-cli: render needs the tagwright program, beside tagwright-cli or on PATH, and found none");
      return EXIT_PRINTER;
    }
    // The list begins with the program's own name, as argv does, so the real arguments start at
    // --render.
    const int status = linux_platform::RunProgram(program, {"tagwright", "--render", file_, "--output", folder_});
    // A negative status means the program could not be run at all. It gets its own message, since
    // in that case nothing else has told the user why.
    if (status < 0) {
      context.io.message("tagwright-cli: cannot run " + program);
      return EXIT_PRINTER;
    }
    // Every non-zero status of the program becomes EXIT_PRINTER, so its own numbers do not reach
    // the caller: a 3 is reported just as a 1 is.
    return status == 0 ? EXIT_OK : EXIT_PRINTER;
  }

 private:
  std::string file_, folder_;
};

}  // namespace

Subcommand RenderSubcommand() {
  Subcommand s;
  s.name = "render";
  s.summary = "render FILE --output DIR                  draw the labels of a command file to PNG files";
  s.help =
      "Usage: tagwright-cli render FILE --output DIR\n"
      "\n"
      "Draws the labels of the command file FILE as the label preview does, to\n"
      "DIR/label-1.png, DIR/label-2.png, ... (one pixel a dot). Needs no printer\n"
      "and no display; runs 'tagwright --render' (beside tagwright-cli or on PATH).\n"
      "A line that cannot be drawn is named on standard error as FILE:LINE: why,\n"
      "and the exit status is 1.\n"
      "Example: tagwright-cli render labels.txt --output out/\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {"--output"});
    if (!reader.Read(arguments, error)) return nullptr;
    // An --output given with an empty value counts as missing.
    if (reader.Positional().size() != 1 || !reader.Has("--output") || reader.Value("--output").empty()) {
      error.message = "render wants one FILE and --output DIR";
      return nullptr;
    }
    const std::string& file = reader.Positional()[0];
    struct stat info {};
    // stat follows symbolic links, so a link to a plain file is accepted, while a folder, a device
    // or a pipe is refused with the same message as a missing file.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error.message = "cannot read " + file + ": not a file";
      return nullptr;
    }
    return std::make_unique<RenderJob>(file, reader.Value("--output"));
  };
  return s;
}

}  // namespace tagwright::cli
