// rfid config get / rfid read: the RFID configuration window's Get and the
// read window's Read.
#include <nlohmann/json.hpp>

#include "cli/arguments.h"
#include "cli/escapes.h"
#include "cli/job.h"
#include "rfid/core/rfid_operations.h"

namespace tagwright::cli {

namespace {

// Looks up a list's text by position, giving an empty text when the position is outside the list.
// With three entries, 2 gives the last one, while 3 and -1 give "", so an odd value from the
// printer cannot read past the list.
std::string Entry(const std::vector<std::string>& entries, int index) {
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(index)] : "";
}

// Takes its own copy and strips CR and LF from the end only: "12\r\n" becomes "12", and a line end
// inside the text stays.
std::string WithoutLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// Builds one list of caption and value pairs and prints it in either form, so the text and the
// JSON output cannot differ in their fields or order.
class ConfigGetJob : public Job {
 public:
  explicit ConfigGetJob(bool json) : json_(json) {}
  bool JsonOutput() const override { return json_; }
  // Lets the caller switch to JSON after parsing, which is why json_ is not fixed at construction.
  void SetJsonOutput() override { json_ = true; }
  int Run(JobContext& context) override {
    MessageNotices notices(context.io, false);
    // The values are printed even when read.ok is false; that flag decides only the exit status at
    // the end of Run.
    const RfidConfigRead read = GetRfidConfig(context.Port(), notices);
    const RfidConfigValues& v = read.values;
    // The window's captions, without their colons.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Tag Type", Entry(RfidTagTypeEntries(), v.tagType)},
        {"Writing Power", Entry(RfidPowerEntries(), v.powerPosition)},
        {"Transponder Position", v.transponderPosition},
        {"Number of retry", Entry(RfidRetryEntries(), v.retryPosition)},
        {"Number of Label", Entry(RfidLabelEntries(), v.labelPosition)},
        {"RFID Valid", WithoutLineEnds(v.validCount)},
        {"RFID Void", WithoutLineEnds(v.voidCount)}};
    if (json_) {
      // ordered_json keeps the order of insertion, so the keys come out in the order of rows; the
      // plain json type would sort them by name.
      nlohmann::ordered_json doc = nlohmann::ordered_json::object();
      // dump() throws on text that is not valid UTF-8, and a reply may hold bytes above 0x7F. The
      // conversion makes each such byte a proper character: 0xE9 becomes the two bytes C3 A9.
      for (const auto& [name, value] : rows) doc[name] = Latin1ToUtf8(value);
      context.io.out(doc.dump() + "\n");
    } else {
      std::string lines;
      // The text form writes the values' bytes without that conversion.
      for (const auto& [name, value] : rows) lines += name + ": " + value + "\n";
      context.io.out(lines);
    }
    return read.ok ? EXIT_OK : EXIT_PRINTER;
  }

 private:
  bool json_;
};

// Carries a request whose ranges the parse lambda has checked, which the box indexing in Run
// relies on.
class ReadJob : public Job {
 public:
  explicit ReadJob(RfidReadRequest request) : request_(request) {}
  int Run(JobContext& context) override {
    MessageNotices notices(context.io, false);
    const std::optional<RfidTagRead> read = ReadRfidTag(context.Port(), request_, notices);
    // Without a reply nothing is printed, not even an empty line.
    if (!read) return EXIT_PRINTER;
    // Hex: the boxes of the range, two digits each, as the window shows
    // them. ASCII: the reply's bytes (a box would end at a zero byte).
    std::string shown;
    if (request_.dataFormat == RFID_ASCII) {
      // The length expected for the byte count is an upper limit: a longer reply is cut to it, and
      // a shorter one is shown as far as it goes.
      const size_t length = static_cast<size_t>(RfidReplyLength(request_.byteCount, RFID_ASCII));
      shown = HexPairs(read->reply.substr(0, std::min(length, read->reply.size())));
    } else {
      const RfidBoxRange range = RfidBoxesOfRange(request_.startBlock, request_.byteCount, RFID_WINDOW_BOXES);
      // Boxes are numbered from 1 and both ends of the range are included, while the vector starts
      // at 0. Boxes 5 to 7 are therefore entries 4 to 6, printed with a space before each but the
      // first.
      for (int box = range.first; box <= range.last; ++box)
        shown += (shown.empty() ? "" : " ") + read->boxes[static_cast<size_t>(box - 1)];
    }
    context.io.out(shown + "\n");
    return EXIT_OK;
  }

 private:
  RfidReadRequest request_;
};

}  // namespace

Subcommand RfidConfigGetSubcommand() {
  Subcommand s;
  s.name = "rfid config get";
  s.summary = "rfid config get [--json]                  the RFID encoder's configuration";
  s.help =
      "Usage: tagwright-cli CONNECTION rfid config get [--json]\n"
      "\n"
      "The Get of RFID Cofiguration: the seven information queries, shown as the\n"
      "window shows them, one \"CAPTION: VALUE\" line each (Tag Type, Writing Power,\n"
      "Transponder Position, Number of retry, Number of Label, RFID Valid, RFID\n"
      "Void); --json as one object of the same. Exit status 1 when the last query\n"
      "got no reply.\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 rfid config get --json\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--json"}, {});
    if (!reader.Read(arguments, error)) return nullptr;
    if (!reader.Positional().empty()) {
      error.message = "rfid config get takes no argument '" + reader.Positional()[0] + "'";
      return nullptr;
    }
    return std::make_unique<ConfigGetJob>(reader.Has("--json"));
  };
  return s;
}

Subcommand RfidReadSubcommand() {
  Subcommand s;
  s.name = "rfid read";
  s.summary = "rfid read [--tag label|metal] [--memory epc|user] [--format hex|ascii] [--start N] [--bytes N]";
  s.help =
      "Usage: tagwright-cli CONNECTION rfid read [--tag label|metal] [--memory epc|user]\n"
      "                     [--format hex|ascii] [--start N] [--bytes N]\n"
      "\n"
      "The Read of RFID Read: the read command, the encoder's wait and the reads\n"
      "the connection needs; prints the bytes of the range as hexadecimal pairs\n"
      "on one line.\n"
      "\n"
      "  --tag label|metal     (label)\n"
      "  --memory epc|user     (epc)\n"
      "  --format hex|ascii    how the tag's data is read (hex)\n"
      "  --start N             the start block, 0 to 16 (4)\n"
      "  --bytes N             the number of bytes, 2 to 64 (12); start + bytes at most 69\n"
      "\n"
      "Exit status 1 when no reply came.\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 rfid read --start 4 --bytes 12\n";
  // The request starts with its own default values, and each option that is given replaces one of
  // them.
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {"--tag", "--memory", "--format", "--start", "--bytes"});
    if (!reader.Read(arguments, error)) return nullptr;
    if (!reader.Positional().empty()) {
      error.message = "rfid read takes no argument '" + reader.Positional()[0] + "'";
      return nullptr;
    }
    RfidReadRequest request;
    // Maps a two-word option to one of two constants. An absent option returns true and leaves the
    // target at its default; "--tag metal" stores RFID_METAL_TAG; any other word returns false
    // with the message set.
    auto choice = [&](const char* name, const char* a, const char* b, int& to, int valueA, int valueB) {
      if (!reader.Has(name)) return true;
      const std::string& v = reader.Value(name);
      if (v == a || v == b) {
        to = v == a ? valueA : valueB;
        return true;
      }
      error.message = std::string(name) + " wants " + a + " or " + b + ", not '" + v + "'";
      return false;
    };
    // The chain stops at the first option that fails, so the message names that one and is not
    // overwritten by a later one.
    if (!choice("--tag", "label", "metal", request.tagKind, RFID_LABEL_TAG, RFID_METAL_TAG) ||
        !choice("--memory", "epc", "user", request.memory, RFID_EPC_MEMORY, RFID_USER_MEMORY) ||
        !choice("--format", "hex", "ascii", request.dataFormat, RFID_HEX, RFID_ASCII))
      return nullptr;
    // NumberOption works on int64_t, so the defaults are copied out here and the results copied
    // back once the whole range has been checked.
    int64_t start = request.startBlock, bytes = request.byteCount;
    if (!NumberOption(reader, "--start", 0, 16, start, error) ||
        !NumberOption(reader, "--bytes", RFID_WINDOW_FIRST_BYTE_COUNT, 64, bytes, error))
      return nullptr;
    // Each number can be within its own limits and the pair still reach too far: start 16 with 64
    // bytes makes 80, over the 69 that the help allows, while start 5 with 64 bytes makes exactly
    // 69.
    if (!RfidWindowRangeValid(static_cast<int>(start), static_cast<int>(bytes))) {
      error.message = "--start and --bytes together may reach block 69 at most";
      return nullptr;
    }
    request.startBlock = static_cast<int>(start);
    request.byteCount = static_cast<int>(bytes);
    return std::make_unique<ReadJob>(request);
  };
  return s;
}

}  // namespace tagwright::cli
