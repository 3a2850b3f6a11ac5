#pragma once
// A CUPS scheduler of the test's own: its own folder, a unix socket only,
// nothing on the network and never the machine's scheduler or queues. It
// runs as root, so tests that need it skip elsewhere with the reason.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tagwright::test {

class PrivateCupsd {
 public:
  PrivateCupsd() = default;
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Starts it and waits until it answers. False with the reason when this
  // machine cannot run one (not root, packages missing) or it did not start.
  bool Start(std::string* whyNot);
  void Stop();

  const std::string& Folder() const { return folder_; }
  const std::string& Socket() const { return socket_; }
  // CUPS_SERVER, CUPS_STATEDIR and CUPS_SERVERROOT of this scheduler.
  std::vector<std::string> ClientEnvironment() const;
  // Points this process's libcups at it; call before the test's first use
  // of libcups.
  void UseInThisProcess() const;

  // Queues through the scheduler's own tools (never a shell).
  bool AddQueue(const std::string& name, const std::string& deviceUri, bool stopped = false);
  // As lpstat shows it, file: URIs with their scheme; empty when unknown.
  std::string DeviceUri(const std::string& name);
  bool Stopped(const std::string& name);
  // Runs a client tool with this scheduler's environment; its output, and
  // *ok whether it exited with 0.
  std::string Run(const std::vector<std::string>& argv, bool* ok = nullptr);

 private:
  std::string folder_;
  std::string socket_;
  pid_t pid_ = -1;
};

// The environment a test gives the program so that it talks to nothing but
// what the test set up: the scheduler's variables, a state folder, Qt's.
std::vector<std::string> ProgramEnvironment(const PrivateCupsd& cupsd, const std::string& stateHome);

}  // namespace tagwright::test
