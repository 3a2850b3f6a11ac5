/*
 * Checks that print queues on the same device as a port of the program are parked on the null
 * device and later given back. Guard lists the queues, reads a matching one again, journals it,
 * stops it and only then changes its device; Restore sets the device back before it starts the
 * queue. RecoverSpoolerJournals does the same for journals of runs that are gone. The fakes hold
 * spooler, journal and device names in memory, and spooler and journal write to one log, so the
 * order across both can be compared. The end covers RestoreAtExit in child processes.
 */
#include "app/core/spooler_port_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/restore_at_exit.h"

namespace tagwright {
namespace {

// A spooler in memory. Every call is logged; reads and changes can be made
// to fail by queue name.
struct FakeSpoolerState {
  std::vector<SpoolerQueue> queues;
  bool reachable = true;
  bool listFails = false;
  // A name in failingReads makes the read fail, which is not the same answer as a missing queue. A
  // refused change or stop returns 0 and leaves the queue as it was.
  std::set<std::string> failingReads, refusedChanges, refusedStops;
  std::map<std::string, std::string> changedBeforeRead;  // somebody changes these between list and read
  std::vector<std::string> log;
  // Counts attempts, also those made while the spooler is unreachable, so 0 means that nobody
  // asked.
  int opens = 0;
  // The pointer leads into the vector, so it holds only until queues is assigned anew or changes
  // its size.
  SpoolerQueue* Find(const std::string& name) {
    for (SpoolerQueue& q : queues)
      if (q.name == name) return &q;
    return nullptr;
  }
  // Returns a copy, so a snapshot taken before a run is not changed by it.
  std::map<std::string, std::string> Uris() const {
    std::map<std::string, std::string> m;
    for (const SpoolerQueue& q : queues) m[q.name] = q.deviceUri;
    return m;
  }
  std::map<std::string, bool> Stopped() const {
    std::map<std::string, bool> m;
    for (const SpoolerQueue& q : queues) m[q.name] = q.stopped;
    return m;
  }
};

// Works on the shared state by reference: what one session changes, the next one sees.
class FakeSession : public SpoolerSession {
 public:
  explicit FakeSession(FakeSpoolerState& s) : s_(s) {}
  int ListQueues(std::vector<SpoolerQueue>& queues) override {
    s_.log.push_back("list");
    if (s_.listFails) return 0;
    queues = s_.queues;
    return 1;
  }
  // The failure is checked before the lookup, so a name in failingReads answers Failed even when
  // the queue is gone. Restore depends on the difference: it forgets a queue that no longer exists
  // but keeps one it could not read.
  QueueRead ReadQueue(const std::string& name, SpoolerQueue& queue) override {
    s_.log.push_back("read " + name);
    if (s_.failingReads.count(name)) return QueueRead::Failed;
    SpoolerQueue* q = s_.Find(name);
    if (!q) return QueueRead::NoSuchQueue;
    // Changes the queue itself and not just the answer, so Uris() shows the new device afterwards.
    if (auto it = s_.changedBeforeRead.find(name); it != s_.changedBeforeRead.end()) q->deviceUri = it->second;
    queue = *q;
    return QueueRead::Read;
  }
  // Logs before it checks, so a refused change appears in the log as well.
  int SetDeviceUri(const std::string& name, const std::string& uri) override {
    s_.log.push_back("set " + name + " " + uri);
    SpoolerQueue* q = s_.Find(name);
    if (!q || s_.refusedChanges.count(name)) return 0;
    q->deviceUri = uri;
    return 1;
  }
  int StopQueue(const std::string& name) override {
    s_.log.push_back("stop " + name);
    SpoolerQueue* q = s_.Find(name);
    if (!q || s_.refusedStops.count(name)) return 0;
    q->stopped = true;
    return 1;
  }
  int StartQueue(const std::string& name) override {
    s_.log.push_back("start " + name);
    SpoolerQueue* q = s_.Find(name);
    if (!q) return 0;
    q->stopped = false;
    return 1;
  }

 private:
  FakeSpoolerState& s_;
};

class FakeSpooler : public Spooler {
 public:
  // A null session means that the spooler cannot be reached.
  std::unique_ptr<SpoolerSession> Open() override {
    ++state.opens;
    if (!state.reachable) return nullptr;
    return std::make_unique<FakeSession>(state);
  }
  // Journal records carry this value, and recovery acts only on those that match the spooler it
  // talks to.
  std::string Identity() override { return identity; }
  FakeSpoolerState state;
  std::string identity = "/run/test/cups.sock";
};

class FakeJournal : public SpoolerJournal {
 public:
  // Replaces the whole record. A failed save leaves the former one in place but is still logged;
  // the number is the count of entries.
  int Save(const JournalRecord& record) override {
    log->push_back("journal " + std::to_string(record.entries.size()));
    if (!saveOk) return 0;
    saved = record;
    onDisk = true;
    return 1;
  }
  // Logs only when there was a journal, so a discard without one leaves no line behind.
  void Discard() override {
    if (onDisk) log->push_back("journal removed");
    onDisk = false;
    saved = {};
  }
  void ReadOthers(std::vector<OtherJournal>& journals) override { journals = others; }
  // Notes the decision for each id. An id that is missing from the map was never finished, which
  // is how the tests see that a live journal was left alone.
  void FinishOther(const std::string& id, bool remove) override { finished[id] = remove; }
  // The fixtures point this at the log of the spooler. It has to be set before the first Save,
  // which writes through it without a check.
  std::vector<std::string>* log = nullptr;
  bool saveOk = true;
  bool onDisk = false;
  JournalRecord saved;
  std::vector<OtherJournal> others;
  std::map<std::string, bool> finished;  // id -> removed
};

// "/dev/serial/by-id/adapter" is a link to /dev/ttyUSB0; /dev/ttyUSB9 is absent.
class FakeNames : public PortDeviceNames {
 public:
  // A port without a mapping, such as COM7:, gives an empty name.
  std::string DeviceFor(const std::string& portName) override {
    auto it = ports.find(portName);
    return it == ports.end() ? std::string() : it->second;
  }
  // Follows a link first, then returns a present path as it is. An absent one gives an empty
  // string, so /dev/ttyUSB9 can be matched by its name only.
  std::string Resolve(const std::string& path) override {
    auto it = links.find(path);
    if (it != links.end()) return it->second;
    return present.count(path) ? path : std::string();
  }
  bool IsCharacterDevice(const std::string& path) override { return present.count(Resolve(path)) != 0; }
  std::map<std::string, std::string> ports = {
      {"COM1:", "/dev/ttyUSB0"}, {"COM2:", "/dev/ttyS1"}, {"COM3:", "/dev/ttyUSB9"}, {"LPT1:", "/dev/lp0"}};
  std::map<std::string, std::string> links = {{"/dev/serial/by-id/adapter", "/dev/ttyUSB0"}};
  // /dev/ttyS10 exists beside /dev/ttyS1, so a comparison by prefix would take the wrong queue.
  std::set<std::string> present = {"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyS10", "/dev/lp0"};
};

class GuardFixture {
 public:
  GuardFixture() { journal.log = &spooler.state.log; }
  FakeSpooler spooler;
  FakeJournal journal;
  FakeNames names;
  // Declared last because it is built from the three members above; they are constructed before it
  // and destroyed after it.
  SpoolerPortGuard guard{spooler, journal, names};
};

SpoolerQueue Q(const std::string& name, const std::string& uri, bool stopped = false) {
  return SpoolerQueue{name, uri, stopped};
}

struct GuardCase {
  const char* title;
  std::vector<SpoolerQueue> queues;
  std::string port;
  int guardRuns;
  std::set<std::string> failingReads;
  // Differs from recorded: a queue can be in the records without having been moved, as b and c are
  // after a failed read.
  std::map<std::string, std::string> whileGuarded;  // the queues whose device changed, as they are then
  std::set<std::string> recorded;                   // queues in the record after the runs
};

// gtest finds this by argument type and prints the title in place of the bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.title; }

// Has to stay above GUARD_CASES: objects in one file are initialised from top to bottom, and the
// table copies this string.
const std::string NUL = NULL_DEVICE_URI;

// Paths are compared whole: on COM2:, /dev/ttyS10 stays while /dev/ttyS1#x and /dev/ttyS1&x move,
// since those signs end the path. The by-id link counts as its target /dev/ttyUSB0. A usb or
// socket URI is left alone even when it contains the device path. When the read of b fails, a has
// already moved and c is no longer tried, yet all three are recorded.
const GuardCase GUARD_CASES[] = {
    {"NoQueueOnThePort", {Q("label", "serial:/dev/ttyS1?baud=9600")}, "COM1:", 1, {}, {}, {}},
    {"UriWithOptions",
     {Q("label", "serial:/dev/ttyUSB0?baud=9600+bits=8")},
     "COM1:",
     1,
     {},
     {{"label", NUL}},
     {"label"}},
    {"PathBoundary",
     {Q("ten", "serial:/dev/ttyS10?baud=9600"), Q("one", "serial:/dev/ttyS1#x"), Q("amp", "serial:/dev/ttyS1&x")},
     "COM2:",
     1,
     {},
     {{"one", NUL}, {"amp", NUL}},
     {"one", "amp"}},
    {"SymbolicLink",
     {Q("byid", "serial:/dev/serial/by-id/adapter?baud=115200")},
     "COM1:",
     1,
     {},
     {{"byid", NUL}},
     {"byid"}},
    {"AbsentDeviceByName", {Q("gone", "serial:/dev/ttyUSB9")}, "COM3:", 1, {}, {{"gone", NUL}}, {"gone"}},
    {"Parallel", {Q("lp", "parallel:/dev/lp0"), Q("lp1", "parallel:/dev/lp1")}, "LPT1:", 1, {}, {{"lp", NUL}}, {"lp"}},
    {"UsbAndSocketNeverMatch",
     {Q("usb", "usb://Maker/Model?serial=/dev/ttyUSB0"), Q("net", "socket://127.0.0.1:9100/dev/ttyUSB0")},
     "COM1:",
     1,
     {},
     {},
     {}},
    {"AlreadyOnNullDevice", {Q("parked", NUL)}, "COM1:", 1, {}, {}, {}},
    {"FailedReadStopsFurtherMoves",
     {Q("a", "serial:/dev/ttyUSB0"), Q("b", "serial:/dev/ttyUSB0"), Q("c", "serial:/dev/ttyUSB0")},
     "COM1:",
     1,
     {"b"},
     {{"a", NUL}},
     {"a", "b", "c"}},
    {"TwoRunsBeforeARestore",
     {Q("label", "serial:/dev/ttyUSB0?baud=9600"), Q("held", "serial:/dev/ttyUSB0", true)},
     "COM1:",
     2,
     {},
     {{"label", NUL}, {"held", NUL}},
     {"label", "held"}},
};

class GuardTable : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTable, MovesOnlyTheQueuesOnThePortAndRestoreGivesEverythingBack) {
  const GuardCase& c = GetParam();
  GuardFixture f;
  f.spooler.state.queues = c.queues;
  f.spooler.state.failingReads = c.failingReads;
  const auto urisBefore = f.spooler.state.Uris();
  const auto stoppedBefore = f.spooler.state.Stopped();

  // On a second run the queues already stand on the null device; that must not replace the device
  // remembered from the first run, or the restore would have nothing to go back to.
  for (int run = 0; run < c.guardRuns; ++run) f.guard.Guard(c.port);

  // Starts from the state before the run, so a queue that the case does not name must be
  // unchanged.
  auto expected = urisBefore;
  for (const auto& [name, uri] : c.whileGuarded) expected[name] = uri;
  EXPECT_EQ(f.spooler.state.Uris(), expected);
  std::set<std::string> recorded;
  for (const auto& [name, record] : f.guard.Records()) {
    recorded.insert(name);
    // The record keeps the device as it was before the first run.
    EXPECT_EQ(record.deviceUri, urisBefore.at(name)) << name;
  }
  EXPECT_EQ(recorded, c.recorded);
  for (const auto& [name, uri] : c.whileGuarded) {
    EXPECT_TRUE(f.spooler.state.Find(name)->stopped) << name << ": jobs must wait, not go to the null device";
    // In the last case label was running, so the guard stopped it and will start it again; held
    // was stopped before, so it has to stay stopped after the restore.
    EXPECT_EQ(f.guard.Pending().at(name).stoppedByGuard, !stoppedBefore.at(name)) << name;
  }
  // The journal holds exactly the queues that were moved.
  std::set<std::string> journalled;
  for (const JournalEntry& e : f.journal.saved.entries) journalled.insert(e.queue);
  std::set<std::string> moved;
  for (const auto& [name, uri] : c.whileGuarded) moved.insert(name);
  EXPECT_EQ(journalled, moved);
  EXPECT_EQ(f.journal.onDisk, !moved.empty());

  // Reads work again from here, so the restore runs without a failure in its way.
  f.spooler.state.failingReads.clear();
  f.guard.Restore();
  EXPECT_EQ(f.spooler.state.Uris(), urisBefore);
  EXPECT_EQ(f.spooler.state.Stopped(), stoppedBefore);
  EXPECT_TRUE(f.guard.Records().empty());
  EXPECT_TRUE(f.guard.Pending().empty());
  EXPECT_FALSE(f.journal.onDisk);
}

// The titles become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Queues, GuardTable, ::testing::ValuesIn(GUARD_CASES),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(SpoolerPortGuard, JournalsAndStopsAQueueBeforeItMovesAndRestoresTheDeviceBeforeStarting) {
  GuardFixture f;
  f.spooler.state.queues = {Q("label", "serial:/dev/ttyUSB0")};
  f.guard.Guard("COM1:");
  f.guard.Restore();
  // The journal comes first, so a run that ends at a later step leaves a record for recovery. The
  // stop precedes the change because a running queue would print its jobs to the null device. The
  // second read is that of Restore, which checks that the queue is still where the guard put it.
  // Starting last sends waiting jobs to the real device.
  const std::vector<std::string> expected = {"list",
                                             "read label",
                                             "journal 1",
                                             "stop label",
                                             "set label file:/dev/null",
                                             "read label",
                                             "set label serial:/dev/ttyUSB0",
                                             "start label",
                                             "journal removed"};
  EXPECT_EQ(f.spooler.state.log, expected);
}

TEST(SpoolerPortGuard, TouchesNothingWhenTheSpoolerOrTheJournalFails) {
  struct Failure {
    const char* title;
    // A plain function pointer is enough, as the lambdas capture nothing and work on the fixture
    // they are given.
    void (*arrange)(GuardFixture&);
  };
  // A refused change comes latest: the journal is written and the queue stopped by then, so the
  // guard must start the queue again and remove the journal to pass the checks below.
  const Failure failures[] = {
      {"unreachable", [](GuardFixture& f) { f.spooler.state.reachable = false; }},
      {"list fails", [](GuardFixture& f) { f.spooler.state.listFails = true; }},
      {"journal cannot be written", [](GuardFixture& f) { f.journal.saveOk = false; }},
      {"stop refused",
       [](GuardFixture& f) {
         f.spooler.state.refusedStops = {"a", "b"};
       }},
      {"change refused",
       [](GuardFixture& f) {
         f.spooler.state.refusedChanges = {"a", "b"};
       }},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.title);
    GuardFixture f;
    f.spooler.state.queues = {Q("a", "serial:/dev/ttyUSB0"), Q("b", "serial:/dev/ttyUSB0")};
    const auto before = f.spooler.state.Uris();
    failure.arrange(f);
    f.guard.Guard("COM1:");
    EXPECT_EQ(f.spooler.state.Uris(), before);
    EXPECT_EQ(f.spooler.state.Stopped(), (std::map<std::string, bool>{{"a", false}, {"b", false}}));
    EXPECT_TRUE(f.guard.Pending().empty());
    EXPECT_FALSE(f.journal.onDisk);
  }
}

TEST(SpoolerPortGuard, AQueueChangedBetweenTheListingAndTheReadIsLeftAlone) {
  GuardFixture f;
  f.spooler.state.queues = {Q("elsewhere", "serial:/dev/ttyUSB0"), Q("parked", "serial:/dev/ttyUSB0")};
  // The listing shows both queues on the device of COM1:, but the read finds /dev/ttyS1 and the
  // null device, and the read decides. Were either one pending, a later restore would act on a
  // queue that the guard never parked.
  f.spooler.state.changedBeforeRead = {{"elsewhere", "serial:/dev/ttyS1"}, {"parked", NUL}};
  f.guard.Guard("COM1:");
  EXPECT_EQ(f.spooler.state.Uris(),
            (std::map<std::string, std::string>{{"elsewhere", "serial:/dev/ttyS1"}, {"parked", NUL}}));
  EXPECT_EQ(f.spooler.state.Stopped(), (std::map<std::string, bool>{{"elsewhere", false}, {"parked", false}}));
  EXPECT_TRUE(f.guard.Pending().empty());
  EXPECT_FALSE(f.journal.onDisk);
}

TEST(SpoolerPortGuard, APortWithNoDeviceAsksTheSpoolerNothing) {
  GuardFixture f;
  f.spooler.state.queues = {Q("a", "serial:/dev/ttyUSB0")};
  // FakeNames has no COM7:, so there is no path to compare; Restore has nothing pending and opens
  // no session either.
  f.guard.Guard("COM7:");
  f.guard.Restore();
  EXPECT_EQ(f.spooler.state.opens, 0);
}

TEST(SpoolerPortGuard, RestoreLeavesAQueueSomebodyMovedOrRemovedAndKeepsWhatItCouldNotGiveBack) {
  GuardFixture f;
  f.spooler.state.queues = {Q("moved", "serial:/dev/ttyUSB0"), Q("removed", "serial:/dev/ttyUSB0"),
                            Q("refused", "serial:/dev/ttyUSB0")};
  f.guard.Guard("COM1:");
  f.spooler.state.Find("moved")->deviceUri = "serial:/dev/ttyS1";
  // Takes out the queue named removed, the second of the three. Its entry has to vanish from the
  // journal, as there is nothing left to give back.
  f.spooler.state.queues.erase(f.spooler.state.queues.begin() + 1);
  f.spooler.state.refusedChanges = {"refused"};
  f.guard.Restore();
  EXPECT_EQ(f.spooler.state.Find("moved")->deviceUri, "serial:/dev/ttyS1");
  EXPECT_TRUE(f.spooler.state.Find("moved")->stopped);  // left exactly as somebody set it
  EXPECT_EQ(f.spooler.state.Find("refused")->deviceUri, NUL);
  // The records are emptied although refused is still parked; what remains to be done is kept in
  // the journal.
  EXPECT_TRUE(f.guard.Records().empty());
  ASSERT_EQ(f.journal.saved.entries.size(), 1u);
  // The last field says that the guard stopped the queue, so a later restore may start it again.
  EXPECT_EQ(f.journal.saved.entries[0], (JournalEntry{"refused", "serial:/dev/ttyUSB0", true}));

  // Once the spooler takes it, the next restore gives the queue back.
  f.spooler.state.refusedChanges.clear();
  // No Guard call is needed in between: the second restore works from what the first one kept.
  f.guard.Restore();
  EXPECT_EQ(f.spooler.state.Find("refused")->deviceUri, "serial:/dev/ttyUSB0");
  EXPECT_FALSE(f.spooler.state.Find("refused")->stopped);
  EXPECT_FALSE(f.journal.onDisk);
}

TEST(SpoolerPortGuard, AFailedReadDuringRestoreChangesNoFurtherQueue) {
  GuardFixture f;
  f.spooler.state.queues = {Q("a", "serial:/dev/ttyUSB0"), Q("b", "serial:/dev/ttyUSB0"),
                            Q("c", "serial:/dev/ttyUSB0")};
  f.guard.Guard("COM1:");
  f.spooler.state.failingReads = {"b"};
  f.guard.Restore();
  // The queue a was given back before the read of b failed. After that c is not tried, although
  // its own read would succeed, so two queues stay pending and the journal is kept.
  EXPECT_EQ(f.spooler.state.Uris(),
            (std::map<std::string, std::string>{{"a", "serial:/dev/ttyUSB0"}, {"b", NUL}, {"c", NUL}}));
  EXPECT_EQ(f.guard.Pending().size(), 2u);
  EXPECT_TRUE(f.journal.onDisk);
}

TEST(SpoolerPortGuard, UriDevicePaths) {
  const std::pair<const char*, const char*> table[] = {
      {"serial:/dev/ttyUSB0?baud=9600", "/dev/ttyUSB0"},
      {"SERIAL:/dev/ttyS1", "/dev/ttyS1"},
      {"serial:///dev/ttyS1?baud=9600", "/dev/ttyS1"},
      {"parallel:/dev/lp0", "/dev/lp0"},
      {"file:/dev/ttyS2", "/dev/ttyS2"},
      {"file:/dev/null", ""},
      {"usb://Maker/Model", ""},
      {"socket://127.0.0.1:9100", ""},
      {"ipp://localhost/printers/x", ""},
      {"serial:ttyS1", ""},
      {"serial://host/dev/ttyS1", ""},
      {"", ""},
      {":/dev/ttyS1", ""},
  };
  for (const auto& [uri, path] : table) EXPECT_EQ(UriDevicePath(uri), path) << uri;
}

TEST(SpoolerPortGuard, OnlyUrisTheGuardCouldHaveWrittenCountAsGuarded) {
  FakeNames names;
  // A serial or parallel URI passes without the device being present. A file URI passes here only
  // for a name that FakeNames resolves to a character device, as the by-id link does by way of
  // /dev/ttyUSB0.
  const std::pair<const char*, bool> table[] = {
      {"serial:/dev/ttyUSB0?baud=9600", true},
      {"parallel:/dev/lp0", true},
      {"serial:/dev/gone", true},  // an adapter that is unplugged now still gets its queue back
      {"file:/dev/ttyUSB0", true},
      {"FILE:/dev/serial/by-id/adapter", true},
      {"file:///dev/ttyS1", true},
      {"file:/home/user/.bashrc", false},  // a plain file: never a port
      {"file:/dev/ttyUSB0?x", false},      // the file backend would write to another name
      {"file:/dev/null", false},
      {"socket://127.0.0.1:9100", false},
      {"ipp://elsewhere.example/printers/x", false},
  };
  for (const auto& [uri, guarded] : table) EXPECT_EQ(IsGuardedDeviceUri(uri, names), guarded) << uri;
}

// Recovery of the journals that earlier runs left.
struct RecoveryFixture {
  RecoveryFixture() { journal.log = &spooler.state.log; }
  FakeSpooler spooler;
  FakeJournal journal;
  FakeNames names;
  // The default identity equals that of FakeSpooler, so a journal belongs to this spooler unless a
  // test names another.
  OtherJournal Other(const std::string& id, bool live, std::vector<JournalEntry> entries,
                     const std::string& identity = "/run/test/cups.sock") {
    return OtherJournal{id, live, JournalRecord{identity, std::move(entries)}};
  }
};

TEST(RecoverSpoolerJournals, GivesBackWhatRunsThatAreGoneLeftOnTheNullDevice) {
  RecoveryFixture f;
  f.spooler.state.queues = {
      Q("parked", NUL, true),  Q("wasStopped", NUL, true), Q("changed", "serial:/dev/ttyS3", true),
      Q("live", NUL, true),    Q("forged", NUL, true),     Q("plainFile", NUL, true),
      Q("portFile", NUL, true)};
  // Run 101 is gone: parked gets its device back and is started, while wasStopped, whose flag is
  // false, stays stopped. The queue changed is on /dev/ttyS3 by now and is left there, and forged
  // and plainFile name devices that no guard would have recorded. These entries count as settled,
  // so 101 can go. Run 103 still holds live, so 102 has to wait. Journal 104 belongs to another
  // spooler and must not send parked to /dev/other.
  f.journal.others = {
      f.Other("101", false,
              {{"parked", "serial:/dev/ttyUSB0?baud=9600", true},
               {"forged", "ipp://elsewhere.example/printers/x", true},
               {"plainFile", "file:/home/user/.bashrc", true},
               {"wasStopped", "parallel:/dev/lp0", false},
               {"changed", "serial:/dev/ttyUSB0", true},
               {"deleted", "serial:/dev/ttyUSB0", true},
               {"portFile", "file:/dev/ttyS1", true}}),
      f.Other("102", false, {{"live", "serial:/dev/ttyS1", true}}),  // a live run holds it now
      f.Other("103", true, {{"live", "serial:/dev/ttyS1", true}}),
      f.Other("104", false, {{"parked", "serial:/dev/other", true}}, "other.example:631"),
  };
  RecoverSpoolerJournals(f.spooler, f.journal, f.names);
  EXPECT_EQ(f.spooler.state.Uris(), (std::map<std::string, std::string>{{"parked", "serial:/dev/ttyUSB0?baud=9600"},
                                                                        {"wasStopped", "parallel:/dev/lp0"},
                                                                        {"changed", "serial:/dev/ttyS3"},
                                                                        {"live", NUL},
                                                                        {"forged", NUL},
                                                                        {"plainFile", NUL},
                                                                        {"portFile", "file:/dev/ttyS1"}}));
  EXPECT_EQ(f.spooler.state.Stopped(), (std::map<std::string, bool>{{"parked", false},
                                                                    {"wasStopped", true},
                                                                    {"changed", true},
                                                                    {"live", true},
                                                                    {"forged", true},
                                                                    {"plainFile", true},
                                                                    {"portFile", false}}));
  // Settled journals go; those with work left, of live runs or other spoolers stay.
  EXPECT_EQ(f.journal.finished, (std::map<std::string, bool>{{"101", true}, {"102", false}, {"104", false}}));
}

TEST(RecoverSpoolerJournals, KeepsTheJournalsWhileTheSpoolerCannotBeReachedAndAsksNothingWithoutWork) {
  RecoveryFixture f;
  f.spooler.state.reachable = false;
  // The entry could be given back, but without a session nothing is settled, so the journal is
  // released and not removed.
  f.journal.others = {f.Other("7", false, {{"parked", "serial:/dev/ttyUSB0", true}})};
  RecoverSpoolerJournals(f.spooler, f.journal, f.names);
  EXPECT_EQ(f.journal.finished, (std::map<std::string, bool>{{"7", false}}));

  RecoveryFixture idle;
  // Journal 8 is of a live run and is not touched. Journal 9 has no entries, so it can be removed
  // without asking the spooler.
  idle.journal.others = {idle.Other("8", true, {{"parked", "serial:/dev/ttyUSB0", true}}), idle.Other("9", false, {})};
  RecoverSpoolerJournals(idle.spooler, idle.journal, idle.names);
  EXPECT_EQ(idle.spooler.state.opens, 0);
  EXPECT_EQ(idle.journal.finished, (std::map<std::string, bool>{{"9", true}}));
}

// Writes to standard error because that is the stream of the child process that EXPECT_EXIT
// compares with its pattern.
struct SayingGuard : SpoolerGuard {
  void Guard(const std::string&) override {}
  void Restore() override { std::fputs("restored\n", stderr); }
};

TEST(RestoreAtExit, AnExitFromAnywhereRestoresFirstButNotOnceTheProgramHasLetGo) {
  // The block runs in a child process, so the exit does not end the test program. std::exit does
  // not destroy local objects, so the text cannot come from a destructor in this block; it has to
  // come from work done at exit, while guard still exists.
  EXPECT_EXIT(
      {
        SayingGuard guard;
        RestoreAtExit restore(guard);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "restored");
  // The inner braces end restore before the exit. The pattern is anchored at both ends, so the
  // output must be this one line, with no restore before or after it.
  EXPECT_EXIT(
      {
        SayingGuard guard;
        { RestoreAtExit restore(guard); }
        std::fputs("let go\n", stderr);
        std::exit(4);
      },
      ::testing::ExitedWithCode(4), "^let go\n$");
}

}  // namespace
}  // namespace tagwright
