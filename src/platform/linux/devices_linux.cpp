// Serial, parallel and USB printer devices on Linux.
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/linux/linux_platform.h"

namespace tagwright::linux_platform {
namespace {

int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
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

// The wait left until deadline, capped at one pacing step.
int StepUntil(Clock& clock, int64_t deadline) {
  const int64_t left = deadline - clock.NowMs();
  return static_cast<int>(left < DEVICE_PACE_MS ? (left > 0 ? left : 0) : DEVICE_PACE_MS);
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
  LinuxSerialDevice(int fd, ModemStatusSource& modem, OutputQueue& queue, Clock& clock)
      : fd_(fd), modem_(modem), queue_(queue), clock_(clock) {}
  ~LinuxSerialDevice() override {
    // Never flush output here: on a pty that throws away what the printer
    // has not read yet, even after a drain.
    Purge();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  // Counts only the bytes that left the output queue within the write's
  // time-out; what is still queued then is taken off the line, so that the
  // caller's retry sends it once.
  long Write(const char* data, size_t count) override {
    // No write time-out at all (both parts 0) would let a held line stop
    // the program for good: the normal one bounds it then.
    const CommTimeouts& t = (timeouts_.writeTotalTimeoutMultiplier | timeouts_.writeTotalTimeoutConstant) != 0
                                ? timeouts_
                                : NORMAL_COMM_TIMEOUTS;
    const int64_t deadline =
        clock_.NowMs() + static_cast<int64_t>(count) * t.writeTotalTimeoutMultiplier + t.writeTotalTimeoutConstant;
    size_t accepted = 0;
    bool refused = false;
    bool paced = false;  // waits go through the clock until bytes are taken
    while (accepted < count) {
      ssize_t n = ::write(fd_, data + accepted, count - accepted);
      if (n > 0) {
        accepted += static_cast<size_t>(n);
        paced = false;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        refused = true;
        break;
      }
      if (clock_.NowMs() >= deadline) break;
      // A full queue: wait for room, up to one pacing step, so that the
      // write goes on as soon as the other end has read. A device that says
      // there is room and still refuses, or that gave none for a whole step,
      // is paced through the clock until it takes bytes again.
      const int step = StepUntil(clock_, deadline);
      if (!paced) {
        const int64_t before = clock_.NowMs();
        if (WaitFor(fd_, POLLOUT, step)) {
          paced = true;  // if it still refuses, pace
          continue;
        }
        paced = true;
        const int64_t waited = clock_.NowMs() - before;
        if (waited < step) clock_.SleepMs(static_cast<int>(step - waited));
        continue;
      }
      clock_.SleepMs(step);
    }
    if (count == 0) {
      // A zero-byte write still proves the device can be written.
      if (::write(fd_, data, 0) < 0 && errno != EAGAIN) return -1;
    }
    if (refused && accepted == 0) return -1;
    if (!Drain(deadline)) {
      const long taken = queue_.Withdraw(fd_, static_cast<long>(accepted));
      accepted -= std::min(accepted, static_cast<size_t>(taken > 0 ? taken : 0));
    }
    return static_cast<long>(accepted);
  }
  long Read(char* buffer, size_t maximum) override {
    return TimedRead(
        fd_, buffer, maximum,
        static_cast<int64_t>(maximum) * timeouts_.readTotalTimeoutMultiplier + timeouts_.readTotalTimeoutConstant);
  }
  // Lets what is queued go out (within one write time-out), then drops
  // stale input only.
  bool Purge() override {
    Drain(clock_.NowMs() +
          std::max<int64_t>(timeouts_.writeTotalTimeoutConstant, NORMAL_COMM_TIMEOUTS.writeTotalTimeoutConstant));
    return ::tcflush(fd_, TCIFLUSH) == 0;
  }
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
      case Parity::None: break;
      case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
      case Parity::Even: tio.c_cflag |= PARENB; break;
      default: return false;
    }
    switch (s.stopBits) {
      case StopBits::One: break;
      case StopBits::Two: tio.c_cflag |= CSTOPB; break;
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
  // Waits until the output queue is empty; false when bytes are still
  // queued at the deadline.
  bool Drain(int64_t deadline) {
    while (queue_.Pending(fd_) > 0) {
      if (clock_.NowMs() >= deadline) return false;
      clock_.SleepMs(StepUntil(clock_, deadline));
    }
    return true;
  }

  int fd_;
  ModemStatusSource& modem_;
  OutputQueue& queue_;
  Clock& clock_;
  CommTimeouts timeouts_ = NORMAL_COMM_TIMEOUTS;
};

// The time-out of a parallel or USB write of n bytes, as a serial write's.
int64_t PrinterWriteTimeoutMs(size_t count) {
  return static_cast<int64_t>(count) * NORMAL_COMM_TIMEOUTS.writeTotalTimeoutMultiplier +
         NORMAL_COMM_TIMEOUTS.writeTotalTimeoutConstant;
}
// How long one device read of a printer node waits for its first byte; the
// connection repeats empty reads.
constexpr int PRINTER_READ_WAIT_MS = 50;

// A parallel port. /dev/lpN cannot be waited on (poll always says ready and
// the non-blocking calls give EAGAIN while the printer is busy), so the
// loops sleep between attempts instead of spinning. Its writes are done
// when the call returns: the driver hands the bytes to the port itself.
class LinuxParallelDevice : public ParallelDevice {
 public:
  LinuxParallelDevice(std::unique_ptr<PrinterNode> node, Clock& clock) : node_(std::move(node)), clock_(clock) {}
  long Write(const char* data, size_t count) override {
    const int64_t deadline = clock_.NowMs() + PrinterWriteTimeoutMs(count);
    size_t done = 0;
    while (done < count) {
      long n = node_->Write(data + done, count - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return done > 0 ? static_cast<long>(done) : -1;
      if (clock_.NowMs() >= deadline) break;
      clock_.SleepMs(StepUntil(clock_, deadline));
    }
    if (count == 0 && node_->Write(data, 0) < 0 && errno != EAGAIN) return -1;
    return static_cast<long>(done);
  }
  long Read(char* buffer, size_t maximum) override {
    const int64_t deadline = clock_.NowMs() + PRINTER_READ_WAIT_MS;
    size_t got = 0;
    while (got < maximum) {
      long n = node_->Read(buffer + got, maximum - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
        continue;
      }
      if (n == 0) break;
      if (errno != EAGAIN && errno != EINTR) return got > 0 ? static_cast<long>(got) : -1;
      if (got > 0 || clock_.NowMs() >= deadline) break;
      clock_.SleepMs(StepUntil(clock_, deadline));
    }
    return static_cast<long>(got);
  }
  bool Purge() override { return true; }
  bool QueryStatus(uint8_t& status) override {
    int lp = 0;
    if (!node_->QueryStatus(lp)) return false;
    status = ParallelStatusFromLp(lp);
    return true;
  }

 private:
  std::unique_ptr<PrinterNode> node_;
  Clock& clock_;
};

// A USB printer node. usblp takes a non-blocking write as soon as it has
// submitted the transfer (at most its buffer, 8 KiB, per call) and cancels
// whatever is still in flight when the node is closed. So each piece
// counts only once the node says the transfer completed (POLLOUT: usblp's
// "write complete"), within the write's time-out, and closing waits for it
// too. A transfer that does not complete in time is counted as not sent;
// the device then refuses further writes, since the transfer may still go
// out and a retry would send its bytes twice.
class LinuxUsbPrinterDevice : public PortDevice {
 public:
  LinuxUsbPrinterDevice(std::unique_ptr<PrinterNode> node, Clock& clock) : node_(std::move(node)), clock_(clock) {}
  ~LinuxUsbPrinterDevice() override { WaitForTransfer(clock_.NowMs() + PrinterWriteTimeoutMs(0)); }
  long Write(const char* data, size_t count) override {
    if (stuck_ || gone_) return -1;
    const int64_t deadline = clock_.NowMs() + PrinterWriteTimeoutMs(count);
    size_t done = 0;
    while (done < count) {
      long n = node_->Write(data + done, count - done);
      if (n > 0) {
        inFlight_ = static_cast<size_t>(n);
        if (!WaitForTransfer(deadline)) {
          if (!gone_) stuck_ = true;
          break;
        }
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return done > 0 ? static_cast<long>(done) : -1;
      if (clock_.NowMs() >= deadline) break;
      clock_.SleepMs(StepUntil(clock_, deadline));
    }
    if (count == 0 && node_->Write(data, 0) < 0 && errno != EAGAIN) return -1;
    if (done == 0 && gone_) return -1;
    return static_cast<long>(done);
  }
  long Read(char* buffer, size_t maximum) override {
    const int64_t deadline = clock_.NowMs() + PRINTER_READ_WAIT_MS;
    for (;;) {
      long n = node_->Read(buffer, maximum);
      if (n >= 0) return n;
      if (errno != EAGAIN && errno != EINTR) return -1;
      const int64_t left = deadline - clock_.NowMs();
      if (left <= 0) return 0;
      short ready = node_->Wait(POLLIN, static_cast<int>(left));
      if (ready & (POLLERR | POLLHUP | POLLNVAL)) return -1;
    }
  }
  bool Purge() override { return WaitForTransfer(clock_.NowMs() + PrinterWriteTimeoutMs(0)); }

 private:
  // Waits for the submitted transfer, if any, to complete. False when it is
  // still in flight at the deadline or the printer went away.
  bool WaitForTransfer(int64_t deadline) {
    while (inFlight_ > 0) {
      const int64_t left = deadline - clock_.NowMs();
      short ready = node_->Wait(POLLOUT, static_cast<int>(left > 0 ? left : 0));
      if (ready & (POLLERR | POLLHUP | POLLNVAL)) {
        gone_ = true;
        inFlight_ = 0;
      } else if (ready & POLLOUT) {
        inFlight_ = 0;
      } else if (left <= 0) {
        return false;
      }
    }
    return !gone_;
  }

  std::unique_ptr<PrinterNode> node_;
  Clock& clock_;
  size_t inFlight_ = 0;  // bytes of the submitted transfer not yet seen complete
  bool stuck_ = false;   // a transfer outlived its write's time-out
  bool gone_ = false;    // the printer was unplugged
};

class DescriptorPrinterNode : public PrinterNode {
 public:
  explicit DescriptorPrinterNode(int fd) : fd_(fd) {}
  ~DescriptorPrinterNode() override { ::close(fd_); }
  long Write(const char* data, size_t count) override { return static_cast<long>(::write(fd_, data, count)); }
  long Read(char* buffer, size_t maximum) override { return static_cast<long>(::read(fd_, buffer, maximum)); }
  short Wait(short events, int waitMs) override {
    pollfd p{fd_, events, 0};
    int r;
    do {
      r = ::poll(&p, 1, waitMs < 0 ? 0 : waitMs);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return POLLERR;
    return r == 0 ? 0 : p.revents;
  }
  bool QueryStatus(int& lpStatus) override { return ::ioctl(fd_, LPGETSTATUS, &lpStatus) == 0; }

 private:
  int fd_;
};

class TiocmModemStatus : public ModemStatusSource {
 public:
  bool Get(int fd, bool& cts, bool& dsr) override {
    int lines = 0;
    const int result = ::ioctl(fd, TIOCMGET, &lines);
    return ModemLinesFromIoctl(result, result == 0 ? 0 : errno, lines, cts, dsr);
  }
};

class TiocOutputQueue : public OutputQueue {
 public:
  long Pending(int fd) override {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
  }
  long Withdraw(int fd, long atMost) override {
    // Stop the line first, so that the count and the flush see the same bytes.
    ::tcflow(fd, TCOOFF);
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0) queued = 0;
    ::tcflush(fd, TCOFLUSH);
    ::tcflow(fd, TCOON);
    return std::min<long>(queued, atMost);
  }
};

}  // namespace

ModemStatusSource& IoctlModemStatus() {
  static TiocmModemStatus source;
  return source;
}

OutputQueue& IoctlOutputQueue() {
  static TiocOutputQueue queue;
  return queue;
}

bool ModemLinesFromIoctl(int result, int error, int lines, bool& cts, bool& dsr) {
  if (result == 0) {
    cts = (lines & TIOCM_CTS) != 0;
    dsr = (lines & TIOCM_DSR) != 0;
    return true;
  }
  if (error == ENOTTY || error == EINVAL) {
    // No modem-control lines to read: nothing says the printer is off.
    cts = dsr = true;
    return true;
  }
  return false;
}

uint8_t ParallelStatusFromLp(int lpStatus) {
  const bool notBusy = (lpStatus & LP_PBUSY) != 0;  // the busy line is inverted
  const bool paperOut = (lpStatus & LP_POUTPA) != 0;
  const bool selected = (lpStatus & LP_PSELECD) != 0;
  const bool noError = (lpStatus & LP_PERRORP) != 0;  // the error line is inverted
  return (selected && notBusy && !paperOut && noError) ? 0x80 : 0x00;
}

std::unique_ptr<SerialDevice> OpenSerialDevice(const std::string& path, ModemStatusSource& modem, OutputQueue& queue,
                                               Clock& clock) {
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
  return std::make_unique<LinuxSerialDevice>(fd, modem, queue, clock);
}

std::unique_ptr<ParallelDevice> ParallelDeviceOn(std::unique_ptr<PrinterNode> node, Clock& clock) {
  return std::make_unique<LinuxParallelDevice>(std::move(node), clock);
}

std::unique_ptr<PortDevice> UsbPrinterDeviceOn(std::unique_ptr<PrinterNode> node, Clock& clock) {
  return std::make_unique<LinuxUsbPrinterDevice>(std::move(node), clock);
}

std::unique_ptr<ParallelDevice> OpenParallelDevice(const std::string& path, Clock& clock) {
  int fd = OpenLocked(path, true);
  if (fd < 0) return nullptr;
  return ParallelDeviceOn(std::make_unique<DescriptorPrinterNode>(fd), clock);
}

// Opened non-blocking (the exclusive open must not wait), so writes are
// followed up for their completion, see LinuxUsbPrinterDevice.
std::unique_ptr<PortDevice> OpenUsbPrinterDevice(const std::string& path, Clock& clock) {
  int fd = OpenLocked(path, true);
  if (fd < 0) return nullptr;
  return UsbPrinterDeviceOn(std::make_unique<DescriptorPrinterNode>(fd), clock);
}

}  // namespace tagwright::linux_platform
