// settings backup FILE / settings restore FILE: the User Setting Manager's
// Gets and Sets, every field in one pass.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "cli/arguments.h"
#include "cli/job.h"
#include "cli/settings_document.h"

namespace tagwright::cli {

namespace {

// 1,048,576 bytes. The file test below uses "greater than", so a backup of exactly this size is
// accepted.
constexpr int64_t BACKUP_FILE_LIMIT = 1 << 20;

std::string FieldLabel(const SettingField& field) { return std::string(field.page) + " / " + FieldName(field); }

// Writes the file whole or not at all: a new file beside it, renamed over it.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
  // Standard output has no path to rename over, so the text goes straight to it.
  if (path == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
  }
  // The new file lies in the target's folder because a rename cannot cross file systems. The
  // process number keeps two runs that write the same path apart: a.json is first written as, say,
  // a.json.tmp-4711.
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered bytes may reach the disk only now; a full disk
    // would otherwise go unnoticed and a cut file would be renamed into place.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary);
      error = "cannot write " + path;
      return false;
    }
  }
  std::error_code code;
  // On Linux the rename replaces an existing file in one step, so a reader finds the old backup or
  // the new one, never a part. The form with an error code does not throw.
  std::filesystem::rename(temporary, path, code);
  if (code) {
    std::filesystem::remove(temporary);
    error = "cannot write " + path + ": " + code.message();
    return false;
  }
  return true;
}

// Whether a file can be made at path (its folder exists and takes files).
bool CanMake(const std::string& path) {
  if (path == "-") return true;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as printer1.json has an empty parent path, which stands for the current
  // folder.
  if (folder.empty()) folder = ".";
  std::error_code code;
  // A rename cannot put a file in the place of a folder.
  if (std::filesystem::is_directory(path, code)) return false;
  // The folder's write permission is what counts, as WriteWhole creates and renames files in it
  // and does not open the existing target for writing.
  return std::filesystem::is_directory(folder, code) && ::access(folder.c_str(), W_OK) == 0;
}

// parse sets either file_ or folder_. In the folder form file_ is empty until ForPrinter names it,
// so ForPrinter has to come before Run.
class BackupJob : public Job {
 public:
  BackupJob(std::string file, std::string folder, bool partial)
      : file_(std::move(file)), folder_(std::move(folder)), partial_(partial) {}
  // With "-" the document itself goes to standard output, so that stream carries JSON.
  bool JsonOutput() const override { return file_ == "-"; }
  // Folder out and stem p1 give out/p1.json. A job made with a plain FILE keeps its name.
  void ForPrinter(const std::string& stem) override {
    if (!folder_.empty()) file_ = (std::filesystem::path(folder_) / (stem + ".json")).string();
  }
  // This and SingleRunRefusal are opposites: without a folder only the fleet is refused, with one
  // only the single run, so each job suits exactly one of the two.
  std::string FleetRefusal() const override {
    return folder_.empty() ? "with --printers, settings backup writes one file per printer: give --output DIR" : "";
  }
  std::string SingleRunRefusal() const override {
    return folder_.empty() ? "" : "settings backup --output DIR goes with --printers; give one FILE";
  }

  int Run(JobContext& context) override {
    MessageNotices notices(context.io, false);
    SettingsDocument doc;
    // A value that could not be read is left without a value and does not end the pass, so a
    // backup may be incomplete. The tests below sort that out.
    doc.values = ReadSettings(context.Port(), notices);
    doc.connection = context.target->text;
    doc.time = IsoTimeNow();
    // Copied only when the field was read, since the entry may be empty. RestoreJob later compares
    // this model with the printer's.
    if (doc.values[INFO_MODEL_NAME]) doc.model = doc.values[INFO_MODEL_NAME]->text;
    if (doc.values[INFO_FIRMWARE_VERSION]) doc.firmware = doc.values[INFO_FIRMWARE_VERSION]->text;
    std::string error;
    // Written before the missing values are counted, so an incomplete backup is still saved when
    // the exit status reports a failure.
    if (!WriteWhole(file_, FormatSettingsDocument(doc), error)) {
      context.io.message("tagwright-cli: " + error);
      return EXIT_PRINTER;
    }
    std::string missing;
    // Fields that cannot be read by design are not counted as missing.
    for (const SettingField& field : SettingFields())
      if (field.readable && !doc.values[field.id]) missing += "\n  " + FieldLabel(field);
    if (missing.empty()) return EXIT_OK;
    context.io.message("tagwright-cli: these values could not be read (null in the backup):" + missing);
    // --partial changes the exit status only; the list of missing values is reported either way.
    return partial_ ? EXIT_OK : EXIT_PRINTER;
  }

 private:
  std::string file_, folder_;
  bool partial_;
};

// Reads the printer, checks that the backup fits it, writes only what differs and then reads
// everything again to compare. Each refusal comes before the first write. mutex_ guards writing_,
// which InterruptedNote may read while Run is busy.
class RestoreJob : public Job {
 public:
  RestoreJob(std::string file, SettingsDocument doc, bool dryRun, bool force)
      : file_(std::move(file)), doc_(std::move(doc)), dryRun_(dryRun), force_(force) {}

  std::string FleetRefusal() const override {
    return file_ == "-" ? "with --printers, settings restore reads a FILE, not standard input" : "";
  }

  int Run(JobContext& context) override {
    MessageNotices notices(context.io, false);
    QuietNotices quiet;
    PrinterPort& port = context.Port();
    // Serves three purposes: the model and serial number checks, leaving out fields that already
    // hold the right value, and the old values that --dry-run shows.
    const SettingValues current = ReadSettings(port, notices);
    // Without the model there is nothing to compare with the backup, so this stops the restore
    // even with --force.
    if (!current[INFO_MODEL_NAME]) {
      context.io.message("tagwright-cli: the printer's model could not be read; nothing was written");
      return EXIT_PRINTER;
    }
    const std::string& model = current[INFO_MODEL_NAME]->text;
    if (model != doc_.model && !force_) {
      context.io.message("tagwright-cli: " + file_ + " is a backup of the model \"" + doc_.model +
                         "\", the printer is \"" + model + "\"; nothing was written (--force writes it all the same)");
      return EXIT_USAGE;
    }
    // The identity of another printer (its serial number, its ID) is not
    // this one's: it goes back only to the printer it came from.
    const std::optional<FieldValue>& theirs = doc_.values[HARDWARE_SERIAL_NUMBER];
    const std::optional<FieldValue>& ours = current[HARDWARE_SERIAL_NUMBER];
    // True only when both serial numbers are known and they differ.
    const bool otherPrinter = theirs && ours && !(*theirs == *ours);

    SettingValues toWrite;
    std::vector<SettingFieldId> checked;
    for (const SettingField& field : SettingFields()) {
      // Left out are fields that may not be written, fields whose result could not be read back,
      // and fields that are null in the backup.
      if (field.readOnly || !field.readable || !doc_.values[field.id]) continue;
      if (otherPrinter && field.page == std::string("Hardware Info")) continue;
      // Noted before the test for equality, so that a field needing no write is compared
      // afterwards too. Some fields share a memory-bank byte, and writing one could disturb its
      // neighbour.
      checked.push_back(field.id);
      // A field that already holds the backup's value costs no write: if both say 8 it is skipped,
      // if the printer says 6 it is put in toWrite.
      if (current[field.id] == doc_.values[field.id]) continue;
      toWrite[field.id] = doc_.values[field.id];
    }
    if (otherPrinter)
      context.io.message("tagwright-cli: " + file_ + " is of the printer with serial number " +
                         ShownValue(GetSettingField(HARDWARE_SERIAL_NUMBER), theirs) +
                         "; the Hardware Info fields are left as this printer has them");
    // Placed after the selection, so the list shows the same fields that a real run would write,
    // and before the first write.
    if (dryRun_) {
      std::string lines;
      for (const SettingField& field : SettingFields())
        if (toWrite[field.id])
          lines += FieldLabel(field) + ": " + ShownValue(field, current[field.id]) + " -> " +
                   ShownValue(field, toWrite[field.id]) + "\n";
      context.io.out(lines);
      return EXIT_OK;
    }
    // The last safe point: a stop from here on waits for the writes.
    if (context.io.stopRequested()) return EXIT_INTERRUPTED;
    {
      // Published before the first write, so InterruptedNote can name every field at risk. The
      // lock is not held during WriteSettings, so the note can be taken even while a write is
      // waiting on the printer.
      std::lock_guard<std::mutex> lock(mutex_);
      writing_ = toWrite;
    }
    const SettingsWriteResult written = WriteSettings(port, toWrite, notices);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // All writes have returned, so an interruption from here on has no half-written field to
      // report.
      writing_ = SettingValues{};
    }
    // The comparison uses fresh values from the printer and does not rely on the writes' own
    // reports alone.
    const SettingValues after = ReadSettings(port, quiet);
    std::string differ;
    for (SettingFieldId id : checked) {
      const SettingField& field = GetSettingField(id);
      // A write that did not succeed is listed with its problem and not compared further, so each
      // field appears at most once in the list.
      if (toWrite[id] && written.outcome[id] != FieldWrite::Written) {
        differ += "\n  " + FieldLabel(field) + ": not written (" + written.problem[id] + ")";
      } else if (after[id] != doc_.values[id]) {
        // Covers a written field that did not take (8 written, 6 read back) and an untouched one
        // that changed. Every checked field has a value in the backup, so one that could not be
        // read back also counts as different.
        differ += "\n  " + FieldLabel(field) + ": wrote " + ShownValue(field, doc_.values[id]) + ", read back " +
                  ShownValue(field, after[id]);
      }
    }
    if (differ.empty()) return EXIT_OK;
    context.io.message("tagwright-cli: these fields do not hold the backup's values:" + differ);
    return EXIT_PRINTER;
  }

  // Gives an empty text except while WriteSettings is running. It lists all the fields of that
  // call, as writing_ does not record which of them are already done.
  std::string InterruptedNote() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string fields;
    for (const SettingField& field : SettingFields())
      if (writing_[field.id]) fields += "\n  " + FieldLabel(field);
    if (fields.empty()) return {};
    return "tagwright-cli: the restore was cut short while these fields were being written; any of them may "
           "hold its old or its new value:" +
           fields;
  }

 private:
  std::string file_;
  SettingsDocument doc_;
  bool dryRun_, force_;
  std::mutex mutex_;
  SettingValues writing_;
};

}  // namespace

Subcommand SettingsBackupSubcommand() {
  Subcommand s;
  s.name = "settings backup";
  s.summary = "settings backup FILE [--partial]          every setting the window can Get, to a JSON file";
  s.help =
      "Usage: tagwright-cli CONNECTION settings backup FILE [--partial]\n"
      "\n"
      "Reads every value that User Setting Manager can Get, with the same\n"
      "exchanges, and writes them to FILE (- : standard output) as one JSON\n"
      "document: format, format_version, program, connection, time, model,\n"
      "firmware and settings (page -> field -> the value as the window shows it:\n"
      "a list's item text, a number, a text; null when it could not be read).\n"
      "\n"
      "  --partial   exit 0 even when some values could not be read\n"
      "\n"
      "The file is written either way; without --partial a null value gives\n"
      "exit status 1. With --printers, --output DIR writes one file per printer.\n"
      "Example: tagwright-cli --ethernet 192.168.100.185 settings backup printer1.json\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--partial"}, {"--output"});
    if (!reader.Read(arguments, error)) return nullptr;
    if (reader.Has("--output")) {
      // The fleet's form: one file per printer in the folder.
      std::error_code code;
      // A FILE beside --output is refused, as the names come from the printers. The folder is not
      // created here.
      if (!reader.Positional().empty() || !std::filesystem::is_directory(reader.Value("--output"), code)) {
        error.message = "settings backup --output wants an existing folder and no FILE";
        return nullptr;
      }
      return std::make_unique<BackupJob>("", reader.Value("--output"), reader.Has("--partial"));
    }
    if (reader.Positional().size() != 1) {
      error.message = "settings backup wants one FILE";
      return nullptr;
    }
    // Checked while parsing, so an unusable path is reported before the printer's settings are
    // read.
    if (!CanMake(reader.Positional()[0])) {
      error.message = "cannot write " + reader.Positional()[0];
      return nullptr;
    }
    return std::make_unique<BackupJob>(reader.Positional()[0], "", reader.Has("--partial"));
  };
  return s;
}

Subcommand SettingsRestoreSubcommand() {
  Subcommand s;
  s.name = "settings restore";
  s.summary = "settings restore FILE [--dry-run] [--force]  write a backup's values back, then read them back";
  s.help =
      "Usage: tagwright-cli CONNECTION settings restore FILE [--dry-run] [--force]\n"
      "\n"
      "Writes the values of a settings backup that differ from what the printer\n"
      "holds, through the window's Set exchanges, then reads every value back\n"
      "and compares. Fields that share one memory-bank byte are written in one\n"
      "write of that byte built from both values. Read-only values (model,\n"
      "firmware, temperature) are never written; the Hardware Info fields\n"
      "(serial number, printer ID) only go back to the printer the backup came\n"
      "from.\n"
      "\n"
      "  --dry-run   print \"PAGE / FIELD: CURRENT -> NEW\" for each field that would\n"
      "              change, write nothing, exit 0\n"
      "  --force     write a backup of another model all the same\n"
      "\n"
      "Exit status 0 when every value reads back equal; 1 with the fields that\n"
      "differ listed; 2 for a file that is not such a backup (format,\n"
      "format_version, a value) or of another model, with nothing written.\n"
      "Example: tagwright-cli --serial /dev/ttyUSB0 settings restore printer1.json\n";
  // Reads and parses the whole backup before the job is made, so a bad document is refused with
  // nothing sent to the printer.
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--dry-run", "--force"}, {});
    if (!reader.Read(arguments, error)) return nullptr;
    if (reader.Positional().size() != 1) {
      error.message = "settings restore wants one FILE";
      return nullptr;
    }
    const std::string& file = reader.Positional()[0];
    std::error_code code;
    const bool stream = file == "-";
    // The kind of file is tested first, so the size is asked of plain files only. If the size
    // cannot be had, file_size returns the largest possible value, which is over the limit and is
    // refused as well.
    if (!stream && (!std::filesystem::is_regular_file(file, code) ||
                    std::filesystem::file_size(file, code) > static_cast<uintmax_t>(BACKUP_FILE_LIMIT))) {
      error.message = "cannot read " + file + " (a settings backup is a plain file of at most 1 MB)";
      return nullptr;
    }
    std::string text;
    if (stream) {
      std::ostringstream all;
      all << std::cin.rdbuf();
      // Input is read to its end and at most 1,048,577 characters of it go on to the parser.
      text = all.str().substr(0, BACKUP_FILE_LIMIT + 1);
    } else {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // A file that could not be opened sets the fail state without the end-of-file state and is
      // refused here; an empty file passes and is left to the parser.
      if (!in && !in.eof()) {
        error.message = "cannot read " + file;
        return nullptr;
      }
    }
    SettingsDocument doc;
    std::string why;
    if (!ParseSettingsDocument(text, doc, why)) {
      error.message = file + " is refused: " + why;
      return nullptr;
    }
    return std::make_unique<RestoreJob>(file, std::move(doc), reader.Has("--dry-run"), reader.Has("--force"));
  };
  return s;
}

}  // namespace tagwright::cli
