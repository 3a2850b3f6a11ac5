#include "app/core/spooler_port_guard.h"

#include <algorithm>
#include <memory>
#include <set>

namespace tagwright {

namespace {

// The scheme of a URI in lower case; empty when it has none.
std::string UriScheme(const std::string& uri) {
  const size_t colon = uri.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = uri.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return scheme;
}

}  // namespace

std::string UriDevicePath(const std::string& deviceUri) {
  const std::string scheme = UriScheme(deviceUri);
  if (scheme.empty()) return {};
  const size_t colon = scheme.size();
  // Only these print to a device node of this machine; usb:, socket:,
  // ipp: and the rest reach their printer some other way.
  if (scheme != "serial" && scheme != "parallel" && scheme != "file") return {};
  std::string rest = deviceUri.substr(colon + 1);
  if (rest.compare(0, 3, "///") == 0)
    rest.erase(0, 2);  // an empty authority
  else if (rest.compare(0, 2, "//") == 0)
    return {};  // a host: not a device of this machine
  if (rest.empty() || rest[0] != '/') return {};
  // The path ends where the backend's options begin.
  std::string path = rest.substr(0, rest.find_first_of("?#&"));
  if (scheme == "file" && path == "/dev/null") return {};
  return path;
}

bool QueueUsesDevice(const std::string& deviceUri, const std::string& device, PortDeviceNames& names) {
  if (device.empty()) return false;
  const std::string path = UriDevicePath(deviceUri);
  if (path.empty()) return false;
  // A queue set up on an alias (/dev/serial/by-id/...) prints to the same
  // port; a queue on a device that is absent now still counts by its name.
  const std::string resolvedPath = names.Resolve(path);
  const std::string resolvedDevice = names.Resolve(device);
  if (!resolvedPath.empty() && !resolvedDevice.empty()) return resolvedPath == resolvedDevice;
  return path == device;
}

SpoolerPortGuard::SpoolerPortGuard(Spooler& spooler, SpoolerJournal& journal, PortDeviceNames& names)
    : spooler_(spooler), journal_(journal), names_(names) {}

int SpoolerPortGuard::SaveJournal() {
  if (pending_.empty()) {
    journal_.Discard();
    return 1;
  }
  JournalRecord record;
  record.spooler = spooler_.Identity();
  for (const auto& [name, r] : pending_) record.entries.push_back({name, r.deviceUri, r.stoppedByGuard});
  return journal_.Save(record);
}

void SpoolerPortGuard::Guard(const std::string& portName) {
  const std::string device = names_.DeviceFor(portName);
  if (device.empty()) return;  // a port name with no device: no queue can print to it
  std::unique_ptr<SpoolerSession> session = spooler_.Open();
  if (!session) return;
  std::vector<SpoolerQueue> queues;
  if (!session->ListQueues(queues)) return;
  bool failed = false;
  for (const SpoolerQueue& queue : queues) {
    if (!QueueUsesDevice(queue.deviceUri, device, names_)) continue;
    records_[queue.name] = Record{queue.deviceUri, false};
    // After the first failure to read a queue, the rest are recorded only.
    if (!failed) MoveOffDevice(*session, queue.name, device, failed);
  }
}

void SpoolerPortGuard::MoveOffDevice(SpoolerSession& session, const std::string& name, const std::string& device,
                                     bool& failed) {
  SpoolerQueue now;
  switch (session.ReadQueue(name, now)) {
    case QueueRead::NoSuchQueue: return;
    case QueueRead::Failed: failed = true; return;
    case QueueRead::Read: break;
  }
  // Changed since the listing (by somebody, or by another run that moved it
  // first): no longer ours to move.
  if (!QueueUsesDevice(now.deviceUri, device, names_)) return;
  Record& record = records_[name];
  record.deviceUri = now.deviceUri;
  record.stoppedByGuard = !now.stopped;
  // The journal knows the queue before it is touched, so that a run that
  // is killed halfway still leaves what it takes to give the queue back.
  pending_[name] = record;
  if (!SaveJournal()) {
    pending_.erase(name);
    record.stoppedByGuard = false;
    failed = true;
    return;
  }
  auto undo = [&] {
    record.stoppedByGuard = false;
    pending_.erase(name);
    SaveJournal();
  };
  // Stopped first: a job that reached the null device would be lost while
  // reported printed; in a stopped queue it waits.
  if (record.stoppedByGuard && !session.StopQueue(name)) {
    undo();
    return;
  }
  if (!session.SetDeviceUri(name, NULL_DEVICE_URI)) {
    if (record.stoppedByGuard) session.StartQueue(name);
    undo();
  }
}

void SpoolerPortGuard::Restore() {
  records_.clear();
  if (pending_.empty()) return;
  std::unique_ptr<SpoolerSession> session = spooler_.Open();
  if (session) {
    const std::map<std::string, Record> todo = pending_;
    for (const auto& [name, record] : todo) {
      SpoolerQueue now;
      const QueueRead read = session->ReadQueue(name, now);
      if (read == QueueRead::Failed) break;  // this run changes no further queue
      // A queue that is gone, or that somebody has moved since, is left as it is.
      if (read == QueueRead::NoSuchQueue || now.deviceUri != NULL_DEVICE_URI) {
        pending_.erase(name);
        continue;
      }
      if (!session->SetDeviceUri(name, record.deviceUri)) continue;
      if (record.stoppedByGuard) session->StartQueue(name);
      pending_.erase(name);
    }
  }
  // What could not be given back stays in the journal for the next start.
  SaveJournal();
}

bool IsGuardedDeviceUri(const std::string& deviceUri, PortDeviceNames& names) {
  const std::string path = UriDevicePath(deviceUri);
  if (path.empty()) return false;
  if (UriScheme(deviceUri) != "file") return true;
  // The file backend writes to the path as written, options and all.
  if (deviceUri.find_first_of("?#&") != std::string::npos) return false;
  return names.IsCharacterDevice(path);
}

void RecoverSpoolerJournals(Spooler& spooler, SpoolerJournal& journal, PortDeviceNames& names) {
  std::vector<OtherJournal> others;
  journal.ReadOthers(others);
  if (others.empty()) return;
  const std::string identity = spooler.Identity();
  std::set<std::string> held;  // queues that a live run has moved
  bool anyToRecover = false;
  for (const OtherJournal& other : others) {
    if (other.record.spooler != identity) continue;
    if (other.live) {
      for (const JournalEntry& e : other.record.entries) held.insert(e.queue);
    } else if (!other.record.entries.empty()) {
      anyToRecover = true;
    }
  }
  std::unique_ptr<SpoolerSession> session;
  std::map<std::string, SpoolerQueue> queues;
  bool listed = false;
  if (anyToRecover && (session = spooler.Open())) {
    std::vector<SpoolerQueue> list;
    listed = session->ListQueues(list) != 0;
    for (SpoolerQueue& q : list) queues[q.name] = q;
  }
  for (const OtherJournal& other : others) {
    if (other.live) continue;
    if (other.record.spooler != identity) {
      journal.FinishOther(other.id, false);  // for another spooler: kept for a run against it
      continue;
    }
    bool settled = true;
    for (const JournalEntry& e : other.record.entries) {
      if (!listed || held.count(e.queue)) {
        settled = false;
        continue;
      }
      // The guard only ever moves queues off a local device; an entry that
      // names anything else is not one it wrote.
      if (!IsGuardedDeviceUri(e.deviceUri, names)) continue;
      auto it = queues.find(e.queue);
      if (it == queues.end() || it->second.deviceUri != NULL_DEVICE_URI) continue;  // gone, or moved since
      if (!session->SetDeviceUri(e.queue, e.deviceUri)) {
        settled = false;
        continue;
      }
      if (e.stoppedByGuard) session->StartQueue(e.queue);
      it->second.deviceUri = e.deviceUri;
    }
    journal.FinishOther(other.id, settled);
  }
}

}  // namespace tagwright
