// The spooler guard's journal files and the signals that end the program.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/linux/spooler_linux.h"

namespace tagwright::linux_platform {
namespace {

// Keeps one run's record of print queues on disk and finds the records that ended runs left
// behind. Save writes a new file under a temporary name, locks it and renames it into place, and
// the descriptor stays open because the lock lives as long as it does. ReadOthers tries the lock
// of each other journal: a free one is taken and held in reserved_ until FinishOther removes the
// file or lets it go. Discard removes this run's own journal. Apart from that, a signal handler
// and the event loop share quitPipe, which InstallQuitSignals must fill before TakeQuitSignal has
// anything to read.
constexpr const char* PREFIX = "spooler-guard-";
constexpr const char* SUFFIX = ".json";
// Far more than any real journal; a bigger file is not one of ours.
constexpr off_t MAX_JOURNAL_BYTES = 256 * 1024;
// Format nests three deep (the object, its entries array, each entry), so four leaves one level to
// spare.
constexpr int MAX_NESTING = 4;

void Report(const std::string& text) { std::fprintf(stderr, "tagwright: spooler journal: %s\n", text.c_str()); }

// Creates each missing parent in turn: "/a/b/c" tries "/a", "/a/b" and "/a/b/c". The search starts
// at 1 so that the leading slash does not give an empty first part.
bool MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST also comes back for a plain file of that name, so the last part must prove to be a
  // folder.
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from what was taken; a result of
    // zero counts as failure, or the loop could spin.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// "spooler-guard-123.json" and "spooler-guard-123-2.json" (set aside).
bool IsJournalName(const std::string& name) {
  // The name must be longer than both ends together, which keeps the length of the middle from
  // wrapping below zero. For "spooler-guard-123-2.json" the ends take 14 and 5 characters and
  // "123-2" is left; a name ending in ".json.tmp" fails on the suffix.
  const size_t p = std::strlen(PREFIX), s = std::strlen(SUFFIX);
  if (name.size() <= p + s || name.compare(0, p, PREFIX) != 0 || name.compare(name.size() - s, s, SUFFIX) != 0)
    return false;
  const std::string middle = name.substr(p, name.size() - p - s);
  return !middle.empty() && middle.size() <= 24 && std::isdigit(static_cast<unsigned char>(middle[0])) &&
         std::all_of(middle.begin(), middle.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

bool ReadSmallFile(int fd, std::string& text) {
  struct stat st {};
  // Checked on the open descriptor, not the path, so the answers belong to the very file that is
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_JOURNAL_BYTES || st.st_uid != ::geteuid())
    return false;
  text.clear();
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
    // Counted again while reading, because the file may have grown since fstat.
    if (text.size() > static_cast<size_t>(MAX_JOURNAL_BYTES)) return false;
  }
}

// True while the path still leads to the open file: device and inode must both match. lstat is
// used so that a link put in its place does not count as the file.
bool SameFile(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Read end, then write end; -1 means that no pipe has been made yet.
int quitPipe[2] = {-1, -1};

// Runs between any two instructions of the program, so it keeps to write, which is allowed in a
// handler, and puts errno back for the code it interrupted.
void OnQuitSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t n = ::write(quitPipe[1], &number, 1);
  errno = saved;
}

}  // namespace

// Relative values of either variable are passed over, since they would depend on the working
// directory. The result is empty when no absolute home is found, and Save then refuses to write.
std::string FileSpoolerJournal::DefaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/tagwright";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return home + "/.local/state/tagwright";
}

FileSpoolerJournal::FileSpoolerJournal(std::string folder) : folder_(std::move(folder)) {
  if (!folder_.empty()) path_ = folder_ + "/" + PREFIX + std::to_string(::getpid()) + SUFFIX;
}

// Closing the descriptors frees the locks, so a later start can take these journals over.
FileSpoolerJournal::~FileSpoolerJournal() {
  if (fd_ >= 0) ::close(fd_);  // the journal stays for the next start
  for (auto& [id, fd] : reserved_) ::close(fd);
}

std::string FileSpoolerJournal::Format(const JournalRecord& record) {
  nlohmann::json entries = nlohmann::json::array();
  for (const JournalEntry& e : record.entries)
    entries.push_back({{"queue", e.queue}, {"deviceUri", e.deviceUri}, {"stoppedByGuard", e.stoppedByGuard}});
  nlohmann::json j = {{"spooler", record.spooler}, {"entries", entries}};
  // Names that are not UTF-8 are replaced rather than refused.
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// On false, record and skipped are left as they were. An empty entries array is accepted, with
// nothing skipped.
bool FileSpoolerJournal::ParseJournal(const std::string& text, JournalRecord& record, size_t* skipped) {
  if (text.size() > static_cast<size_t>(MAX_JOURNAL_BYTES)) return false;
  // Deep nesting is never ours; refuse it before the parser sees it.
  int depth = 0;
  // Brackets inside a string must not count as nesting: a queue named "a[[[[[b" is still valid.
  // The escape flag keeps \" from ending the string early.
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_NESTING) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  auto spooler = j.find("spooler");
  auto entries = j.find("entries");
  if (spooler == j.end() || !spooler->is_string() || entries == j.end() || !entries->is_array()) return false;
  JournalRecord parsed;
  parsed.spooler = spooler->get<std::string>();
  // An entry that cannot be read is skipped; the others still count. A
  // journal of which no entry can be read is not one of ours.
  for (const nlohmann::json& e : *entries) {
    if (!e.is_object()) continue;
    auto queue = e.find("queue"), uri = e.find("deviceUri"), stopped = e.find("stoppedByGuard");
    if (queue == e.end() || !queue->is_string() || uri == e.end() || !uri->is_string() || stopped == e.end() ||
        !stopped->is_boolean())
      continue;
    parsed.entries.push_back({queue->get<std::string>(), uri->get<std::string>(), stopped->get<bool>()});
  }
  if (parsed.entries.empty() && !entries->empty()) return false;
  // With three entries of which one lacks its deviceUri, two are kept and skipped becomes 1.
  if (skipped) *skipped = entries->size() - parsed.entries.size();
  record = std::move(parsed);
  return true;
}

// Returns 1 once the record stands under the journal's name, else 0. A failed later save leaves
// the previous journal and its lock in place, because fd_ and the named file change only after
// everything before has worked.
int FileSpoolerJournal::Save(const JournalRecord& record) {
  if (path_.empty() || !MakeFolders(folder_)) {
    Report("no folder for the journal" + (folder_.empty() ? std::string() : " " + folder_));
    return 0;
  }
  if (fd_ < 0) {
    // A journal with this name is left from an earlier run that had the
    // same process number: set it aside for the next start.
    struct stat st {};
    // Ends as soon as the name is free. For process 123 with "-1" already taken, the first round
    // moves nothing and the second renames the old file to "spooler-guard-123-2.json".
    for (int n = 1; ::lstat(path_.c_str(), &st) == 0 && n < 100; ++n) {
      std::string aside = folder_ + "/" + PREFIX + std::to_string(::getpid()) + "-" + std::to_string(n) + SUFFIX;
      if (::lstat(aside.c_str(), &st) != 0) ::rename(path_.c_str(), aside.c_str());
    }
  }
  const std::string temporary = path_ + ".tmp";
  ::unlink(temporary.c_str());
  // O_EXCL insists on a new file, and O_NOFOLLOW refuses a link under that name.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    Report("cannot write " + temporary + ": " + std::strerror(errno));
    return 0;
  }
  // Locked before it takes the journal's name, so the name never shows a
  // free lock while this run lives.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, Format(record)) || ::fsync(fd) != 0 ||
      ::rename(temporary.c_str(), path_.c_str()) != 0) {
    Report("cannot write " + path_ + ": " + std::strerror(errno));
    ::close(fd);
    ::unlink(temporary.c_str());
    return 0;
  }
  // Syncing the folder makes the rename itself last through a crash; the save still counts if this
  // cannot be done.
  if (int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // The old descriptor locks the file that the rename just replaced. It is closed only now, when
  // the new file already holds its own lock.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return 1;
}

// Does nothing before the first Save. Afterwards fd_ is -1 again, so the next Save behaves like a
// first one.
void FileSpoolerJournal::Discard() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());  // removed while still locked
  ::close(fd_);
  fd_ = -1;
}

void FileSpoolerJournal::ReadOthers(std::vector<OtherJournal>& journals) {
  journals.clear();
  if (folder_.empty()) return;
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (IsJournalName(name)) names.push_back(name);
  }
  ::closedir(dir);
  // readdir gives no fixed order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder_ + "/" + name;
    if (path == path_ && fd_ >= 0) continue;  // this run's own
    // A lock taken through a second open conflicts with the one already held, so a journal
    // reserved earlier would look live if it were tried again.
    if (std::any_of(reserved_.begin(), reserved_.end(), [&](const auto& r) { return r.first == name; })) continue;
    // Neither a link nor a pipe or device can make the start wait or read
    // somewhere else.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    OtherJournal other;
    other.id = name;
    // Getting the lock means that its owner is gone; any failure to get it is read as a living
    // run.
    other.live = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    std::string text;
    // A journal replaced or removed meanwhile belongs to a run that lives.
    if (!other.live && !SameFile(fd, path)) other.live = true;
    size_t skipped = 0;
    if (!ReadSmallFile(fd, text) || !ParseJournal(text, other.record, &skipped)) {
      if (!other.live) Report("ignoring " + path + ": not a journal of this program");
      ::close(fd);
      continue;
    }
    if (skipped && !other.live)
      Report("skipping " + std::to_string(skipped) + " unreadable entries of " + path + "; its others are used");
    if (other.live) {
      ::close(fd);
    } else {
      // The descriptor stays open to keep other starts away from this journal until FinishOther.
      reserved_.emplace_back(name, fd);
    }
    journals.push_back(std::move(other));
  }
}

// An id that is not reserved is ignored. Removal comes before the close, so no other run can lock
// the file in between; without remove, the journal stays for a later ReadOthers.
void FileSpoolerJournal::FinishOther(const std::string& id, bool remove) {
  auto it = std::find_if(reserved_.begin(), reserved_.end(), [&](const auto& r) { return r.first == id; });
  if (it == reserved_.end()) return;
  if (remove) ::unlink((folder_ + "/" + id).c_str());
  ::close(it->second);
  reserved_.erase(it);
}

int InstallQuitSignals() {
  if (quitPipe[0] >= 0) return quitPipe[0];
  // The pipe exists before any handler can write to it. Being non-blocking, it lets the handler
  // return even when full and TakeQuitSignal return when empty.
  if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    if (::sigaction(signal, &action, nullptr) != 0) return -1;
  return quitPipe[0];
}

// Takes one byte a call, so two waiting signals need two calls.
int TakeQuitSignal(int fd) {
  unsigned char number = 0;
  for (;;) {
    ssize_t n = ::read(fd, &number, 1);
    if (n == 1) return number;
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

}  // namespace tagwright::linux_platform
