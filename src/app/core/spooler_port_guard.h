#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "platform/spooler_guard.h"

namespace tagwright {

// Where a queue sends its jobs while the program holds its port.
inline constexpr const char* NULL_DEVICE_URI = "file:/dev/null";

// The device path that a device URI names when it is a local serial,
// parallel or file device ("serial:/dev/ttyUSB0?baud=9600" ->
// "/dev/ttyUSB0"); empty for every other kind and for the null device.
std::string UriDevicePath(const std::string& deviceUri);

// Whether a queue with this device URI prints to device. Paths compare
// after their links are followed when both resolve, else as written.
bool QueueUsesDevice(const std::string& deviceUri, const std::string& device, PortDeviceNames& names);

// Keeps the local spooler's queues off the serial or parallel port in use:
// Guard moves each queue that prints to the port's device to the null
// device, stopped, so that its jobs wait; Restore gives every recorded
// queue its device back and starts the ones it stopped. Neither shows a
// message. Before a queue is moved, its record goes to the journal, so a
// later start can give it back if this run ends without its restore.
class SpoolerPortGuard : public SpoolerGuard {
 public:
  struct Record {
    std::string deviceUri;        // as it was before the guard changed it
    bool stoppedByGuard = false;  // the queue was running and the guard stopped it
    bool operator==(const Record&) const = default;
  };

  SpoolerPortGuard(Spooler& spooler, SpoolerJournal& journal, PortDeviceNames& names);
  void Guard(const std::string& portName) override;
  void Restore() override;

  // Queue name -> record; a later record for a name replaces the earlier.
  // Emptied by each restore.
  const std::map<std::string, Record>& Records() const { return records_; }
  // Records whose restore has not been done yet (what the journal holds).
  const std::map<std::string, Record>& Pending() const { return pending_; }

 private:
  int SaveJournal();
  void MoveOffDevice(SpoolerSession& session, const std::string& name, const std::string& device, bool& failed);

  Spooler& spooler_;
  SpoolerJournal& journal_;
  PortDeviceNames& names_;
  std::map<std::string, Record> records_;
  std::map<std::string, Record> pending_;
};

// Whether the guard could have written this device URI into a journal: a
// serial or parallel device of this machine, or a file: URI that names a
// character device (the only kind of file the guard moves a queue off).
bool IsGuardedDeviceUri(const std::string& deviceUri, PortDeviceNames& names);

// Gives back the queues that runs which are gone left on the null device
// (a queue somebody has moved since keeps its device). Only device URIs
// the guard could have written are given back; an entry with any other is
// skipped, and the journal's other entries are given back all the same.
// Journals of runs still alive are left alone, and so are their queues.
// The spooler is only asked when there is something to give back.
void RecoverSpoolerJournals(Spooler& spooler, SpoolerJournal& journal, PortDeviceNames& names);

}  // namespace tagwright
