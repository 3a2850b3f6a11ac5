#pragma once
// The command line's side of a transfer: bytes from a descriptor, and the
// progress bar and the stop, looked at between pieces.
#include <unistd.h>

#include <cerrno>

#include "cli/job.h"
#include "download/core/piece_transfer.h"

namespace tagwright::cli {

class FdPieceReader : public PieceReader {
 public:
  // owned: closed with the reader.
  FdPieceReader(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdPieceReader() override {
    if (owned_) ::close(fd_);
  }
  FdPieceReader(const FdPieceReader&) = delete;
  FdPieceReader& operator=(const FdPieceReader&) = delete;
  int64_t Read(char* buffer, int64_t count) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(count));
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) taken_ += n;
      return n;
    }
  }
  int64_t Taken() const { return taken_; }

 private:
  int fd_;
  bool owned_;
  int64_t taken_ = 0;
};

class JobWatch : public TransferWatch {
 public:
  JobWatch(JobIo& io, int64_t size, std::function<void(int64_t)> sent = {})
      : io_(io), size_(size), sent_(std::move(sent)) {}
  void Progress(int64_t sent) override {
    if (sent_) sent_(sent);
    if (io_.progress) io_.progress->Update(sent, size_);
  }
  bool CancelRequested() override { return io_.stopRequested(); }

 private:
  JobIo& io_;
  int64_t size_;
  std::function<void(int64_t)> sent_;
};

}  // namespace tagwright::cli
