// Opening and reading the files a user names: only plain files, never a
// pipe, a device or a kernel file that never ends; at most the limit, up to
// the first zero byte.
#include "platform/command_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace tagwright {
namespace {

// Tests put their files in a folder of their own, pass a path to ReadCommandFile or OpenPlainFile
// and compare the returned fault, bytes and size with fixed values. WriteFile uses binary mode, so
// CR LF pairs and zero bytes reach the disk unchanged, and its temporary stream closes at the end
// of the statement, before the reader opens the file. ReadCommandFile hands back the content
// itself, while a successful OpenPlainFile leaves the caller a descriptor to close.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class CommandFileTest : public ::testing::Test {
 protected:
  test::TempFolder dir{"tagwright-command-file"};
};

TEST_F(CommandFileTest, ThingsThatAreNoPlainFileAreRefusedWithoutWaiting) {
  // Opening a pipe with nobody on the other end would block for good, and
  // /proc/kmsg waits for kernel messages when it can be read.
  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
  const struct {
    std::string path;
    FileFault fault;
  } cases[] = {{dir.Path("missing.txt"), FileFault::Missing},
               {dir.Path("missing/below.txt"), FileFault::Missing},
               {"", FileFault::Missing},
               {dir.Path(), FileFault::NotPlainFile},
               {dir.Path("pipe"), FileFault::NotPlainFile},
               {"/dev/null", FileFault::NotPlainFile},
               {"/proc/self/status", FileFault::KernelFileOfUnknownSize},
               {"/proc/kmsg", FileFault::KernelFileOfUnknownSize}};
  for (const auto& c : cases) {
    // Only the kernel rows may be skipped, for a machine without that /proc entry. F_OK asks
    // whether the file exists, not whether it is readable, so a /proc/kmsg closed to this user is
    // still tested and must count as a kernel file, not as CannotOpen.
    if (c.fault == FileFault::KernelFileOfUnknownSize && ::access(c.path.c_str(), F_OK) != 0) continue;
    SCOPED_TRACE(c.path);
    const CommandFileRead read = ReadCommandFile(c.path);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_TRUE(read.bytes.empty());
    const OpenedFile opened = OpenPlainFile(c.path);
    EXPECT_EQ(opened.fault, c.fault);
    // A refusal leaves no descriptor behind, so this loop has nothing to close.
    EXPECT_EQ(opened.fd, -1);
  }
}

TEST_F(CommandFileTest, ReadsUpToTheFirstZeroByteAndAtMostTheLimit) {
  const struct {
    const char* name;
    // Content with a zero byte is built with an explicit length; from the bare literal,
    // std::string would stop at the zero and the case would be lost.
    std::string bytes;
    int64_t limit;
    FileFault fault;
    std::string read;
    // The size on disk, whatever was read: StopsAtZero returns 2 bytes but reports 5, and
    // ZeroWithinButLarger reports 3 + 200 = 203 with nothing read.
    int64_t size;
  } cases[] = {
      {"Whole", "SW400\r\nP1\r\n", 100, FileFault::None, "SW400\r\nP1\r\n", 11},
      {"Empty", "", 100, FileFault::None, "", 0},
      {"StopsAtZero", std::string("AB\0CD", 5), 100, FileFault::None, "AB", 5},
      {"ExactlyTheLimit", std::string(100, 'x'), 100, FileFault::None, std::string(100, 'x'), 100},
      {"OneOverTheLimit", std::string(101, 'x'), 100, FileFault::TooLarge, "", 101},
      // Past the limit, but the zero byte comes first: the size decides.
      {"ZeroWithinButLarger", std::string("AB\0", 3) + std::string(200, 'x'), 100, FileFault::TooLarge, "", 203},
      // Reads longer than one piece of the reader.
      {"ManyPieces", std::string(200000, 'y'), 300000, FileFault::None, std::string(200000, 'y'), 200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    WriteFile(path, c.bytes);
    const CommandFileRead read = ReadCommandFile(path, c.limit);
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(read.bytes, c.read);
    EXPECT_EQ(read.size, c.size);
  }
}

TEST_F(CommandFileTest, ASparseFileOverSixteenMegabytesIsRefusedUnreadWithItsSize) {
  const std::string path = dir.Path("big.txt");
  WriteFile(path, "AB");
  // Growing by truncate writes no data, so 4 GiB cost almost no disk space. The shift needs
  // int64_t, and a size cut to 32 bits would come out as 0 and pass as an empty file.
  ASSERT_EQ(::truncate(path.c_str(), int64_t{1} << 32), 0);
  const CommandFileRead read = ReadCommandFile(path);
  EXPECT_EQ(read.fault, FileFault::TooLarge);
  EXPECT_EQ(read.size, int64_t{1} << 32);
  // Exactly the limit is still accepted. The bytes after "AB" are zeros from the extension, so
  // reading ends after two.
  ASSERT_EQ(::truncate(path.c_str(), COMMAND_FILE_MAX_BYTES), 0);
  EXPECT_EQ(ReadCommandFile(path).fault, FileFault::None);
  EXPECT_EQ(ReadCommandFile(path).bytes, "AB");
}

TEST_F(CommandFileTest, AFileThatCannotBeOpenedGivesTheSystemsReason) {
  const std::string path = dir.Path("locked.txt");
  WriteFile(path, "secret");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Mode 0 does not stop root; the open would succeed and EACCES would never come.
  if (::access(path.c_str(), R_OK) == 0) GTEST_SKIP() << "root reads every file";
  const CommandFileRead read = ReadCommandFile(path);
  EXPECT_EQ(read.fault, FileFault::CannotOpen);
  EXPECT_EQ(read.error, EACCES);
  EXPECT_TRUE(read.bytes.empty());
}

TEST_F(CommandFileTest, APlainFileOpensForReadingFromItsStart) {
  const std::string path = dir.Path("image.pcx");
  WriteFile(path, "0123456789");
  const OpenedFile opened = OpenPlainFile(path);
  ASSERT_EQ(opened.fault, FileFault::None);
  ASSERT_GE(opened.fd, 0);
  EXPECT_EQ(opened.size, 10);
  char buffer[16] = {};
  // The buffer has room for 16, so a result of 10 shows that the descriptor stands at offset 0 and
  // the file ends there.
  EXPECT_EQ(::read(opened.fd, buffer, sizeof buffer), 10);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  ::close(opened.fd);
}

}  // namespace
}  // namespace tagwright
