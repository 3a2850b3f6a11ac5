#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tagwright {

// What the guard sees of one print queue of the local spooler.
struct SpoolerQueue {
  std::string name;
  std::string deviceUri;  // where the queue sends its jobs
  bool stopped = false;   // jobs wait in the queue
};

enum class QueueRead { Read, NoSuchQueue, Failed };

// One conversation with the local print spooler. Every call of a session
// shares one time bound: once it is spent, every further call fails.
class SpoolerSession {
 public:
  virtual ~SpoolerSession() = default;
  // 1 with every queue, in the spooler's order; 0 when they can't be read.
  virtual int ListQueues(std::vector<SpoolerQueue>& queues) = 0;
  // The queue's device and state as they are now.
  virtual QueueRead ReadQueue(const std::string& name, SpoolerQueue& queue) = 0;
  // 1 when the spooler took the change, 0 when it refused or can't be reached.
  virtual int SetDeviceUri(const std::string& name, const std::string& deviceUri) = 0;
  virtual int StopQueue(const std::string& name) = 0;
  virtual int StartQueue(const std::string& name) = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;
  // nullptr when there is no local spooler to talk to (none reachable, or
  // the configured one is another machine's, whose queues name its devices).
  virtual std::unique_ptr<SpoolerSession> Open() = 0;
  // Which spooler this is (its socket or address), so that a journal is
  // only ever played back against the spooler it was written for.
  virtual std::string Identity() = 0;
};

// Which device a port name leads to, and which device a path names.
class PortDeviceNames {
 public:
  virtual ~PortDeviceNames() = default;
  // Empty when the name stands for no device.
  virtual std::string DeviceFor(const std::string& portName) = 0;
  // The path with every symbolic link followed; empty when it does not resolve.
  virtual std::string Resolve(const std::string& path) = 0;
  // Whether the path names a character device (such as a port) now.
  virtual bool IsCharacterDevice(const std::string& path) = 0;
};

// One queue that a run has moved off its device.
struct JournalEntry {
  std::string queue;
  std::string deviceUri;        // the device to give back
  bool stoppedByGuard = false;  // the run stopped it, so the restore starts it
  bool operator==(const JournalEntry&) const = default;
};

struct JournalRecord {
  std::string spooler;  // Spooler::Identity of the queues' spooler
  std::vector<JournalEntry> entries;
};

// A journal of another run of the program.
struct OtherJournal {
  std::string id;
  bool live = false;  // its run still holds it
  JournalRecord record;
};

// This run's journal of re-pointed queues, kept on disk so that a later
// start can give them back when this run ends without its restore, and the
// journals that other runs left.
class SpoolerJournal {
 public:
  virtual ~SpoolerJournal() = default;
  // Replaces this run's journal; 1 once it is safely on disk.
  virtual int Save(const JournalRecord& record) = 0;
  virtual void Discard() = 0;
  // The journals of other runs that can be read. Those of runs that are
  // gone stay reserved for this run until FinishOther.
  virtual void ReadOthers(std::vector<OtherJournal>& journals) = 0;
  // Lets go of a journal of a run that is gone, removing it when settled.
  virtual void FinishOther(const std::string& id, bool remove) = 0;
};

}  // namespace tagwright
