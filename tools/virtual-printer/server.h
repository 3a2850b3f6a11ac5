// The printer's interfaces: a TCP listener and a pseudo-terminal, served by
// one single-threaded event loop (epoll, signalfd, timers). Nothing here
// polls on a clock: a reply is written as soon as its query's last byte
// has been read, unless a fault delays it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "event_log.h"
#include "printer.h"
#include "printer_state.h"

namespace vp {

struct ServerOptions {
  std::string listenHost = "127.0.0.1";
  int listenPort = 9100;
  bool pty = false;
  std::string ptyLink;
  std::string dumpPath;
  int idleMs = 100;    // a stream quiet this long: a command that lacks only its line end is complete
  int staleMs = 2000;  // a half command or image left this long is given up
  int imageMs = 0;     // an unfinished image that gets none of its bytes this long is given up (0: staleMs)
  int dropIdleMs = 0;  // a TCP connection that carries nothing this long is closed (0: never)
};

using Clock = std::chrono::steady_clock;
// A reply piece that leaves as soon as the connection takes it.
inline constexpr Clock::time_point AT_ONCE = Clock::time_point::min();

class Timers {
 public:
  using Id = std::uint64_t;
  Id Add(Clock::time_point when, std::function<void()> fn);
  // Moves a pending timer to `when`, as a Cancel and an Add of the same
  // function would; false when `id` is no pending timer. A later time only
  // notes the new time: the timer, once due, waits on until then (a quiet
  // time that every read moves costs no more than a store).
  bool Postpone(Id id, Clock::time_point when);
  void Cancel(Id& id);
  // The earliest time a timer may be due (it may wait on from there).
  bool Next(Clock::time_point& when) const;
  void RunDue(Clock::time_point now);

 private:
  struct Entry {
    Clock::time_point at;   // its place in byTime_
    Clock::time_point due;  // when it runs: `at` or later
    std::function<void()> fn;
  };
  std::multimap<Clock::time_point, Id> byTime_;
  std::unordered_map<Id, Entry> byId_;
  Id next_ = 1;
};

class Server {
 public:
  Server(ServerOptions options, PrinterState& state, EventLog& log);
  ~Server();
  // Sets up the interfaces and prints the port (and pty path) on stdout.
  bool Start(std::string& error);
  // Runs until SIGINT or SIGTERM; writes the dump. Returns the exit code.
  int Run();

 private:
  struct PendingImage {
    bool active = false;
    std::string name;
    std::size_t size = 0;
    std::string data;
    int conn = 0;             // the connection of its IS
    int carrier = 0;          // the connection its bytes come on: its IS's, then the next one after that closed
    Timers::Id deadline = 0;  // given up when none of its bytes come by then
  };
  // What one input port (all TCP connections, or the pty) shares.
  struct Port {
    explicit Port(Transport t) : transport(t) {}
    Transport transport;
    LabelBuffer label;
    PendingImage image;
    std::string carry;  // the unfinished end of a closed connection
    int carryFrom = 0;
    Timers::Id staleTimer = 0;
    std::string imageJustStored;  // an image whose data has just ended: its CR should follow
    std::size_t imageJustStoredSize = 0;
  };
  struct Out {
    Clock::time_point due;  // AT_ONCE: no time to wait for
    std::string bytes;
    bool closeAfter = false;
    int gapMs = 0;  // at least this long after the piece before it has left
  };
  struct Conn {
    int id = 0;
    int fd = -1;
    Port* port = nullptr;
    std::string in;  // input; the bytes before `inPos` are consumed
    std::size_t inPos = 0;
    long long received = 0;
    std::deque<Out> out;
    std::size_t queued = 0;  // bytes in `out`
    bool moreWork = false;   // input left unprocessed to give other connections a turn
    bool moreAtEnd = false;
    std::uint64_t readTurn = 0;  // the loop turn of the last read
    std::string_view Pending() const { return std::string_view(in).substr(inPos); }
    bool waitingWritable = false;
    bool watched = false;             // in the epoll set
    std::uint32_t watchedEvents = 0;  // with these events
    bool peerClosed = false;
    bool closeWhenSent = false;
    bool dead = false;
    const char* closeBy = "peer";  // the "by" of its close when the peer's end is handled
    Timers::Id idleTimer = 0;
    Timers::Id outTimer = 0;
    Timers::Id dropTimer = 0;
  };

  bool Listen(std::string& error);
  bool StartListening();
  void StopListening();
  bool OpenPty(std::string& error);
  void Accept();
  void ReadFrom(Conn& c, std::size_t max);
  void ReadOnce(Conn& c, std::size_t max);
  void Process(Conn& c, bool atEnd, std::size_t budget);
  void ContinueWork();
  void FinishClosed(Conn& c);
  void StartImage(Conn& c, const Command& cmd);
  void AbandonImage(Port& port, const std::string& why);
  void ArmImageDeadline(Port& port, int ms, std::string why);
  bool TakesImageBytes(Conn& c);
  int ImageQuietMs() const;
  void ArmDrop(Conn& c, Clock::time_point now = Clock::now());
  void CarryOver(Port& port, int from, std::string_view bytes);
  void Push(Conn& c, Out out);
  void HardFlush(Conn& c, const char* reason);
  void OnPeerClosed(Conn& c);
  void ResolveStale(Port& port);
  void ArmStale(Port& port, Clock::time_point now = Clock::now());
  void SendReply(Conn& c, const std::string& key, std::string bytes);
  void FlushOut(Conn& c);
  // Writes what the connection takes of `bytes` now (0 when it takes none);
  // -1 when the write failed, and the connection is then closed.
  ssize_t WritePiece(Conn& c, std::string_view bytes);
  void CloseConn(Conn& c, const char* by);
  void SlowReadTick();
  void Shutdown();
  void WriteDump();
  bool IsPieceBoundary(const Conn& c) const;
  Conn* Find(int id);

  ServerOptions opt_;
  PrinterState& state_;
  EventLog& log_;
  Printer printer_;
  Timers timers_;
  int listenFd_ = -1;
  bool listening_ = false;
  bool refusing_ = false;  // refuseFrom reached: never listens again
  int signalFd_ = -1;
  int epollFd_ = -1;
  // The epoll keys of the signals and the listener; a connection's is its
  // address.
  static constexpr std::uint64_t SIGNAL_KEY = 0, LISTEN_KEY = 1;
  int ptySlave_ = -1;
  std::string ptyPath_;
  int port_ = 0;
  int nextConnId_ = 1;
  std::uint64_t turn_ = 1;
  Port tcpPort_{Transport::Tcp};
  Port ptyPort_{Transport::Pty};
  std::map<int, std::unique_ptr<Conn>> conns_;  // by id; the pty is id 0
  std::vector<Conn*> order_;                    // the same, in the order of their ids
  bool closedThisTurn_ = false;                 // a connection died: the loop lets it go
  // Some connection may hold unhandled input: exact at the start of a turn,
  // set during it by every read that leaves some. Without it, no earlier
  // connection needs a look before a later one's bytes.
  bool inputWaits_ = true;
  bool stop_ = false;
};

}  // namespace vp
