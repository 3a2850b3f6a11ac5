/*
 * Starts the program as a child process and gathers its exit status, standard output and standard
 * error. A single poll loop feeds the input and drains both outputs, so neither side can stall on
 * a full pipe. It ends when both outputs are closed or the time limit is reached, and the child is
 * reaped after that. A caller can name a text whose first appearance in either output triggers a
 * callback with the child's process id.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace tagwright::test {

std::string CliPath() { return TAGWRIGHT_CLI; }

CliResult RunCli(const CliRun& run) {
  CliResult result;
  int in[2], out[2], err[2] = {-1, -1};
  int master = -1, slave = -1;
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return result;
  if (run.stderrOnTerminal) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return result;
  } else if (::pipe2(err, O_CLOEXEC) != 0) {
    return result;
  }
  std::vector<std::string> args{CliPath()};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Copied because execve takes pointers to non-const characters.
  std::vector<std::string> env = run.env;
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(run.stderrOnTerminal ? slave : err[1], 2);
    ::setpgid(0, 0);
    ::execve(argv[0], argv.data(), run.env.empty() ? environ : envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (run.stderrOnTerminal)
    ::close(slave);
  else
    ::close(err[1]);
  const int errFd = run.stderrOnTerminal ? master : err[0];
  // Standard input in one go from a thread-free loop: written as the pipe takes it.
  size_t inputDone = 0;
  int inFd = in[1];
  ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  // With no input the pipe is closed at once, so a program that reads standard input sees its end
  // instead of waiting.
  if (run.input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true, triggered = run.when.empty();
  const auto start = std::chrono::steady_clock::now();
  while (outOpen || errOpen) {
    const int elapsed = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    // The child leads its own process group, so the negative id also kills whatever it has
    // started.
    if (elapsed >= run.limitMs) {
      ::kill(-pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {{out[0], static_cast<short>(outOpen ? POLLIN : 0), 0},
                     {errFd, static_cast<short>(errOpen ? POLLIN : 0), 0},
                     {inFd, POLLOUT, 0}};
    // Wakes at least every 100 ms to look at the limit again; an interrupted poll just goes round.
    if (::poll(fds, inFd >= 0 ? 3 : 2, std::min(100, run.limitMs - elapsed)) < 0) continue;
    char buffer[65536];
    if (fds[0].revents) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n > 0)
        result.out.append(buffer, static_cast<size_t>(n));
      else
        outOpen = false;
    }
    if (fds[1].revents) {
      const ssize_t n = ::read(errFd, buffer, sizeof buffer);
      if (n > 0)
        result.err.append(buffer, static_cast<size_t>(n));
      else
        errOpen = false;  // a pty reads EIO once the program has gone
    }
    if (inFd >= 0 && fds[2].revents) {
      const ssize_t n = ::write(inFd, run.input.data() + inputDone, run.input.size() - inputDone);
      if (n > 0) inputDone += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN) inputDone = run.input.size();
      if (inputDone == run.input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    // Searches all the text so far, since the awaited words can arrive split over two reads.
    if (!triggered &&
        (result.out.find(run.when) != std::string::npos || result.err.find(run.when) != std::string::npos)) {
      triggered = true;
      if (run.then) run.then(pid);
    }
  }
  if (inFd >= 0) ::close(inFd);
  ::close(out[0]);
  ::close(errFd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal reads as a shell reports it, SIGTERM (15) as 143, but SIGKILL gives -1, the
  // mark of a run that hit the limit.
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.status = WTERMSIG(status) == SIGKILL ? -1 : 128 + WTERMSIG(status);
  return result;
}

}  // namespace tagwright::test
