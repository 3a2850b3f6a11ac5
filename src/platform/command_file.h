#pragma once
// Opening and reading the files a user names: command files for the tester
// and the label drawing, files and pictures for a download. Only plain files
// are taken: a pipe, a terminal or another device could keep the read waiting
// without end, and the kernel's own files (procfs, sysfs and their kin) say
// they are empty and are made as they are read; some, such as /proc/kmsg,
// wait for data that may never come. Each caller words its own message from
// the cause.
#include <cstdint>
#include <string>

namespace tagwright {

enum class FileFault {
  None,
  Missing,                  // nothing by that name
  NotPlainFile,             // a folder, pipe, socket or device
  KernelFileOfUnknownSize,  // a file of the kernel's that reports a size of 0
  TooLarge,                 // more bytes than the reader takes
  CannotOpen,               // there, but opening it failed (error says why)
  CannotRead,               // opened, but a read failed (error says why)
};

// The largest command file the tester loads and the label drawing reads.
inline constexpr int64_t COMMAND_FILE_MAX_BYTES = int64_t{16} * 1024 * 1024;

struct OpenedFile {
  FileFault fault = FileFault::None;
  int fd = -1;       // open for reading when fault is None; the caller closes it
  int64_t size = 0;  // the size the file reports
  int error = 0;     // errno of CannotOpen
};

// Opens path for reading when it is a plain file. Nothing else is opened:
// opening a device can act on it.
OpenedFile OpenPlainFile(const std::string& path);

struct CommandFileRead {
  FileFault fault = FileFault::None;
  // The bytes up to, not including, the first zero byte.
  std::string bytes;
  // The size the file reports; with TooLarge, -1 when the file reported a
  // size within the limit but held more when read.
  int64_t size = 0;
  int error = 0;  // errno of CannotOpen and CannotRead
};

// Reads a command file of at most limit bytes, up to its first zero byte. A
// file that grows while it is read still ends: at most limit + 1 bytes are
// read.
CommandFileRead ReadCommandFile(const std::string& path, int64_t limit = COMMAND_FILE_MAX_BYTES);

}  // namespace tagwright
