// Serial, parallel and USB printer devices on Linux.
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {
namespace {

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Closes fd after a failed step, so that errno still tells that step's error.
void CloseKeepingErrno(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

// Opens a node for reading and writing without becoming its controlling
// terminal, and takes an exclusive lock so that a second program cannot
// share it. -1 on failure.
int OpenLocked(const std::string& path, bool exclusive) {
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    CloseKeepingErrno(fd);
    return -1;
  }
  return fd;
}

// Waits for the descriptor to become ready, at most waitMs (negative: not at all).
bool WaitFor(int fd, short events, int64_t waitMs) {
  if (waitMs < 0) waitMs = 0;
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, static_cast<int>(waitMs));
    if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// Reads up to maximum bytes, waiting at most totalMs for all of them.
long TimedRead(int fd, char* buffer, size_t maximum, int64_t totalMs) {
  const int64_t deadline = MonotonicMs() + totalMs;
  size_t got = 0;
  while (got < maximum) {
    int64_t left = deadline - MonotonicMs();
    if (!WaitFor(fd, POLLIN, left)) break;
    ssize_t n = ::read(fd, buffer + got, maximum - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) break;  // end of file: the other side went away
    if (errno == EAGAIN || errno == EINTR) continue;
    return got > 0 ? static_cast<long>(got) : -1;
  }
  return static_cast<long>(got);
}

long TimedWrite(int fd, const char* data, size_t count, int64_t totalMs) {
  const int64_t deadline = MonotonicMs() + totalMs;
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, data + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return done > 0 ? static_cast<long>(done) : -1;
    int64_t left = deadline - MonotonicMs();
    if (left <= 0 || !WaitFor(fd, POLLOUT, left)) break;
  }
  if (count == 0) {
    // A zero-byte write still proves the device can be written.
    if (::write(fd, data, 0) < 0 && errno != EAGAIN) return -1;
  }
  return static_cast<long>(done);
}

speed_t SpeedCode(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
  }
}

class LinuxSerialDevice : public SerialDevice {
 public:
  LinuxSerialDevice(int fd, ModemStatusSource& modem) : fd_(fd), modem_(modem) {}
  ~LinuxSerialDevice() override {
    ::tcflush(fd_, TCIOFLUSH);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  long Write(const char* data, size_t count) override {
    return TimedWrite(fd_, data, count,
                      static_cast<int64_t>(count) * timeouts_.writeTotalTimeoutMultiplier +
                          timeouts_.writeTotalTimeoutConstant);
  }
  long Read(char* buffer, size_t maximum) override {
    return TimedRead(fd_, buffer, maximum,
                     static_cast<int64_t>(maximum) * timeouts_.readTotalTimeoutMultiplier +
                         timeouts_.readTotalTimeoutConstant);
  }
  bool Purge() override { return ::tcflush(fd_, TCIOFLUSH) == 0; }
  bool GetModemStatus(bool& cts, bool& dsr) override { return modem_.Get(fd_, cts, dsr); }
  bool Configure(const SerialSettings& s) override {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return false;
    speed_t speed = SpeedCode(s.baudRate);
    if (speed == B0) return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    switch (s.dataBits) {
      case 7: tio.c_cflag |= CS7; break;
      case 8: tio.c_cflag |= CS8; break;
      default: return false;
    }
    switch (s.parity) {
      case 0: break;
      case 1: tio.c_cflag |= PARENB | PARODD; break;
      case 2: tio.c_cflag |= PARENB; break;
      default: return false;
    }
    switch (s.stopBits) {
      case 0: break;
      case 2: tio.c_cflag |= CSTOPB; break;
      default: return false;  // one and a half stop bits: not available here
    }
    // The printer paces the sender with CTS; no XON/XOFF either way.
    tio.c_cflag |= CRTSCTS | CREAD | CLOCAL;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    // Hold DTR and RTS on. A pseudo-terminal has no modem lines at all.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIS, &lines) != 0 && errno != ENOTTY && errno != EINVAL) return false;
    return true;
  }
  bool SetTimeouts(const CommTimeouts& timeouts) override {
    timeouts_ = timeouts;
    return true;
  }

 private:
  int fd_;
  ModemStatusSource& modem_;
  CommTimeouts timeouts_ = NORMAL_COMM_TIMEOUTS;
};

// A parallel port or a USB printer node: plain writes, and reads that
// return what came within a short wait (the connection repeats them).
class LinuxPrinterDevice : public ParallelDevice {
 public:
  explicit LinuxPrinterDevice(int fd) : fd_(fd) {}
  ~LinuxPrinterDevice() override { ::close(fd_); }
  long Write(const char* data, size_t count) override {
    return TimedWrite(fd_, data, count, static_cast<int64_t>(count) + 3000);
  }
  long Read(char* buffer, size_t maximum) override { return TimedRead(fd_, buffer, maximum, 50); }
  bool Purge() override { return true; }
  bool QueryStatus(uint8_t& status) override {
    int lp = 0;
    if (::ioctl(fd_, LPGETSTATUS, &lp) != 0) return false;
    status = ParallelStatusFromLp(lp);
    return true;
  }

 private:
  int fd_;
};

class TiocmModemStatus : public ModemStatusSource {
 public:
  bool Get(int fd, bool& cts, bool& dsr) override {
    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) != 0) return false;
    cts = (lines & TIOCM_CTS) != 0;
    dsr = (lines & TIOCM_DSR) != 0;
    return true;
  }
};

}  // namespace

ModemStatusSource& IoctlModemStatus() {
  static TiocmModemStatus source;
  return source;
}

uint8_t ParallelStatusFromLp(int lpStatus) {
  const bool notBusy = (lpStatus & LP_PBUSY) != 0;  // the busy line is inverted
  const bool paperOut = (lpStatus & LP_POUTPA) != 0;
  const bool selected = (lpStatus & LP_PSELECD) != 0;
  const bool noError = (lpStatus & LP_PERRORP) != 0;  // the error line is inverted
  return (selected && notBusy && !paperOut && noError) ? 0x80 : 0x00;
}

std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path, ModemStatusSource& modem) {
  int fd = OpenLocked(path, true);
  if (fd < 0) return nullptr;
  // Refuse further opens of the line, also by other programs that take no lock.
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
    CloseKeepingErrno(fd);
    return nullptr;
  }
  if (!::isatty(fd)) {
    CloseKeepingErrno(fd);  // isatty set ENOTTY
    return nullptr;
  }
  return std::make_unique<LinuxSerialDevice>(fd, modem);
}

std::unique_ptr<ParallelDevice> OpenParallelDevice(const std::string& path) {
  int fd = OpenLocked(path, true);
  if (fd < 0) return nullptr;
  return std::make_unique<LinuxPrinterDevice>(fd);
}

std::unique_ptr<PortDevice> OpenUsbPrinterDevice(const std::string& path) {
  int fd = OpenLocked(path, true);
  if (fd < 0) return nullptr;
  return std::make_unique<LinuxPrinterDevice>(fd);
}

}  // namespace tagwright::linux_platform
