// query TEXT: one write, the settings exchange's pause, one read; the reply
// goes to standard output exactly as it came.
#include "cli/arguments.h"
#include "cli/escapes.h"
#include "cli/job.h"
#include "port/query.h"

namespace tagwright::cli {

namespace {

// The pause and reply size of the settings windows' queries.
constexpr int DEFAULT_WAIT_MS = 10;
// Passed to NumberOption as the starting value of --bytes and kept when the option is not given.
constexpr int DEFAULT_REPLY_BYTES = 32;

// Holds arguments that the parse lambda below has already checked and converted, so Run does one
// exchange and its only failure is a missing reply.
class QueryJob : public Job {
 public:
  QueryJob(std::string command, int waitMs, int bytes, bool hex)
      : command_(std::move(command)), waitMs_(waitMs), bytes_(bytes), hex_(hex) {}

  int Run(JobContext& context) override {
    const QueryReply reply = Query(context.Port(), command_, waitMs_, bytes_);
    // The exit status rests on whether a reply came, not on what it says; nothing goes to standard
    // output on this path, so a script sees empty output together with EXIT_PRINTER.
    if (!reply.Ok()) {
      context.io.message("tagwright-cli: no reply from the printer");
      return EXIT_PRINTER;
    }
    // Only the --hex form gets a line end. The raw form goes out without one, so that a pipe or a
    // file receives the printer's bytes and nothing else.
    context.io.out(hex_ ? HexPairs(reply.Bytes()) + "\n" : reply.Bytes());
    return EXIT_OK;
  }

 private:
  std::string command_;
  int waitMs_, bytes_;
  bool hex_;
};

}  // namespace

Subcommand QuerySubcommand() {
  Subcommand s;
  s.name = "query";
  s.summary = "query TEXT [--hex] [--wait MS] [--bytes N]   write TEXT, print the one reply";
  s.help =
      "Usage: tagwright-cli CONNECTION query TEXT [--hex] [--wait MS] [--bytes N] [--code-page NAME]\n"
      "\n"
      "Writes TEXT to the printer, waits, reads one reply and prints its bytes\n"
      "exactly as they came, nothing added. TEXT is sent as written, with the\n"
      "escapes \\r (CR), \\n (LF), \\xHH (the byte HH) and \\\\ (a backslash); no\n"
      "line end is added.\n"
      "\n"
      "  --hex       print the reply as hexadecimal pairs on one line (5E 50 0D 0A)\n"
      "  --wait MS   the pause between the write and the read (default 10)\n"
      "  --bytes N   the most bytes to read (default 32; Ethernet reads at most 32)\n"
      "  --code-page NAME   TEXT is UTF-8 (as a terminal types it): write its\n"
      "              characters in that code page (PC437, WPC1252, BIG5, or a name\n"
      "              of the printer's list such as \"PC850 - Multilingual\"); without\n"
      "              it the argument's bytes go as given\n"
      "\n"
      "Exit status 1 when no reply came.\n"
      "Example: tagwright-cli --ethernet 127.0.0.1 query '^PI5,0\\r\\n'\n";
  // Builds the job or returns null with the reason in error. No port is used here, so a mistake in
  // the arguments is found before anything is written to the printer.
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--hex"}, {"--wait", "--bytes", "--code-page"});
    if (!reader.Read(arguments, error)) return nullptr;
    if (reader.Positional().size() != 1) {
      error.message = reader.Positional().empty() ? "query wants the TEXT to write" : "query takes one TEXT";
      return nullptr;
    }
    std::string command;
    const std::string& text = reader.Positional()[0];
    // Exactly one of the two converters runs, chosen by --code-page. Each returns false and leaves
    // its reason in error.message, so one return serves both.
    if (reader.Has("--code-page") ? !EncodeTextIn(reader.Value("--code-page"), text, command, error.message)
                                  : !DecodeEscapes(text, command, error.message)) {
      return nullptr;
    }
    // Tested after the conversion, because the converted bytes are what would be written.
    if (command.empty()) {
      error.message = "query wants a TEXT that is not empty";
      return nullptr;
    }
    int64_t wait = DEFAULT_WAIT_MS, bytes = DEFAULT_REPLY_BYTES;
    // The bounds also make the casts to int below lossless: at most 600000 ms (ten minutes) here
    // and 4096 bytes on the next line.
    if (!NumberOption(reader, "--wait", 0, 600000, wait, error)) return nullptr;
    if (!NumberOption(reader, "--bytes", 1, 4096, bytes, error)) return nullptr;
    return std::make_unique<QueryJob>(command, static_cast<int>(wait), static_cast<int>(bytes), reader.Has("--hex"));
  };
  return s;
}

}  // namespace tagwright::cli
