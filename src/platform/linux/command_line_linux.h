#pragma once
// What the command-line front end asks of the system beyond the printer
// connection: terminals, the programs installed beside it, and a wait on a
// few descriptors.
#include <string>
#include <vector>

namespace tagwright::linux_platform {

// Whether the descriptor is a terminal (progress is drawn only there).
bool IsTerminal(int fd);

// The path of the program called name in the folder of the running
// program, when it is there and executable; else the first executable of
// that name on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// Runs the program with these arguments (arguments[0] is its name) with the
// same standard streams, no shell between, and waits for it. Its exit
// status; 128 + N when signal N ended it; -1 when it could not start.
int RunProgram(const std::string& path, const std::vector<std::string>& arguments);

// A descriptor that another thread can wake (an eventfd).
class WakeUp {
 public:
  WakeUp();
  ~WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;
  void Signal();
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Waits at most waitMs (negative: without a bound) for one of the
// descriptors to be readable. The index of the first one that is, -1 when
// none became readable in time.
int WaitReadable(const std::vector<int>& fds, int waitMs);

}  // namespace tagwright::linux_platform
