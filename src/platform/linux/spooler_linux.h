#pragma once
// The print spooler on Linux: CUPS through libcups, the guard's journal
// under the user's state folder, and the signals that end the program.
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/spooler.h"

namespace tagwright::linux_platform {

class PortNameMap;

// The local CUPS scheduler, as libcups finds it (CUPS_SERVER, client.conf,
// else the scheduler's socket). Only a scheduler on a domain socket or a
// loopback address is talked to: a remote one's queues name that machine's
// devices. One session is one connection, and every call on it shares one
// time bound; libcups never prompts for a password.
class CupsSpooler : public Spooler {
 public:
  static constexpr int TIME_BOUND_MS = 2000;
  // How long libcups waits on its own for a first answer to each request,
  // before the wait that the time-out governs.
  static constexpr int LIBCUPS_FIRST_WAIT_MS = 1000;
  explicit CupsSpooler(Clock& clock, int boundMs = TIME_BOUND_MS);
  std::unique_ptr<SpoolerSession> Open() override;
  std::string Identity() override;

 private:
  Clock& clock_;
  int boundMs_;
};

// Whether a server name as libcups gives it (a socket path, a host name or
// an address) is this machine.
bool IsLocalSpoolerServer(const std::string& server);

// Port names lead where the port name map says; paths resolve with
// realpath.
class LinuxPortDeviceNames : public PortDeviceNames {
 public:
  explicit LinuxPortDeviceNames(PortNameMap& names) : names_(names) {}
  std::string DeviceFor(const std::string& portName) override;
  std::string Resolve(const std::string& path) override;
  bool IsCharacterDevice(const std::string& path) override;

 private:
  PortNameMap& names_;
};

// The journals live in one private folder as spooler-guard-PID.json. A run
// holds an exclusive flock on its journal from the first write until it
// removes it, so a journal whose lock is free belongs to a run that is
// gone. Written through a temporary file and a rename, mode 0600.
class FileSpoolerJournal : public SpoolerJournal {
 public:
  // $XDG_STATE_HOME/tagwright, else ~/.local/state/tagwright.
  static std::string DefaultFolder();
  explicit FileSpoolerJournal(std::string folder);
  ~FileSpoolerJournal() override;
  FileSpoolerJournal(const FileSpoolerJournal&) = delete;
  FileSpoolerJournal& operator=(const FileSpoolerJournal&) = delete;

  int Save(const JournalRecord& record) override;
  void Discard() override;
  void ReadOthers(std::vector<OtherJournal>& journals) override;
  void FinishOther(const std::string& id, bool remove) override;

  const std::string& Path() const { return path_; }
  // The text of a journal; ParseJournal is its inverse and refuses
  // anything that is not that shape. An entry that is not an entry's
  // shape is skipped (counted in skipped) while the others are read; a
  // journal none of whose entries can be read is refused.
  static std::string Format(const JournalRecord& record);
  static bool ParseJournal(const std::string& text, JournalRecord& record, size_t* skipped = nullptr);

 private:
  std::string folder_;
  std::string path_;
  int fd_ = -1;                                        // this run's journal, locked
  std::vector<std::pair<std::string, int>> reserved_;  // other runs' journals, locked by us
};

// SIGINT, SIGTERM and SIGHUP no longer end the process at once: each puts
// its number into a pipe whose read end the event loop watches. Returns the
// read end, -1 when the handlers cannot be installed.
int InstallQuitSignals();
// The signal waiting in the pipe, 0 when there is none.
int TakeQuitSignal(int fd);

}  // namespace tagwright::linux_platform
