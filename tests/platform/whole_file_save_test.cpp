// Saving a user's file: the old file stays the same file (owner, group,
// mode, hard links, the link that leads to it), and a save that fails leaves
// the old content and no piece of the new one.
#include "platform/whole_file_save.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace tagwright {
namespace {

namespace fs = std::filesystem;

class WholeFileSaveTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    ASSERT_EQ(::chmod(Path(name).c_str(), mode), 0);
  }
  static struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  test::TempFolder temp_{"tagwright-save"};
  std::string dir_ = temp_.Path();
};

TEST_F(WholeFileSaveTest, AnExistingFileStaysTheSameFile) {
  const std::string text = "SW812\r\nT20,20,3,1,1,0,0,N,N,'new'\r\n";
  // One name, mode of its own.
  Write("plain.txt", "old", 0640);
  ASSERT_EQ(SaveWholeFile(Path("plain.txt"), text).fault, SaveFault::None);
  EXPECT_EQ(Read(Path("plain.txt")), text);
  EXPECT_EQ(Stat(Path("plain.txt")).st_mode & 07777, 0640u);

  // Two names: both see the new content, it is still one file.
  Write("linked.txt", "old content that is longer", 0604);
  ASSERT_EQ(::link(Path("linked.txt").c_str(), Path("other-name.txt").c_str()), 0);
  const ino_t inode = Stat(Path("linked.txt")).st_ino;
  ASSERT_EQ(SaveWholeFile(Path("linked.txt"), text).fault, SaveFault::None);
  EXPECT_EQ(Read(Path("linked.txt")), text);
  EXPECT_EQ(Read(Path("other-name.txt")), text);
  EXPECT_EQ(Stat(Path("other-name.txt")).st_ino, inode);
  EXPECT_EQ(Stat(Path("linked.txt")).st_mode & 07777, 0604u);
  EXPECT_EQ(Stat(Path("linked.txt")).st_nlink, 2u);

  // A symbolic link stays one; what it leads to takes the content.
  Write("target.txt", "old", 0600);
  fs::create_symlink(Path("target.txt"), Path("link.txt"));
  ASSERT_EQ(SaveWholeFile(Path("link.txt"), text).fault, SaveFault::None);
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(Read(Path("target.txt")), text);
  EXPECT_EQ(Stat(Path("target.txt")).st_mode & 07777, 0600u);

  EXPECT_EQ(Names(), (std::set<std::string>{"plain.txt", "linked.txt", "other-name.txt", "target.txt", "link.txt"}));
}

TEST_F(WholeFileSaveTest, ANewFileTakesTheUsersMask) {
  const mode_t old = ::umask(027);
  const WholeFileSave saved = SaveWholeFile(Path("new.txt"), "abc");
  ::umask(old);
  ASSERT_EQ(saved.fault, SaveFault::None);
  EXPECT_EQ(Read(Path("new.txt")), "abc");
  EXPECT_EQ(Stat(Path("new.txt")).st_mode & 07777, 0640u);
  EXPECT_EQ(SaveWholeFile(Path("no/such/folder/new.txt"), "abc").fault, SaveFault::CannotCreate);
}

TEST_F(WholeFileSaveTest, AFolderOrAPipeIsRefusedUntouched) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  // Opening the pipe to write would wait for a reader for good.
  EXPECT_EQ(SaveWholeFile(Path("pipe"), "abc").fault, SaveFault::NotPlainFile);
  EXPECT_EQ(SaveWholeFile(Path("folder"), "abc").fault, SaveFault::NotPlainFile);
  EXPECT_EQ(Names(), (std::set<std::string>{"pipe", "folder"}));
}

// Files may grow to 4 KB only, root or not: the write of 64 KB fails part
// way, for a file with one name (written as a copy) and with two (in place).
TEST_F(WholeFileSaveTest, AWriteThatFailsLeavesTheOldContentAndNoPiece) {
  Write("one.txt", "the old content");
  Write("two.txt", std::string(1000, 'o'));
  ASSERT_EQ(::link(Path("two.txt").c_str(), Path("two-other.txt").c_str()), 0);
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const WholeFileSave one = SaveWholeFile(Path("one.txt"), std::string(64 * 1024, 'x'));
  const WholeFileSave two = SaveWholeFile(Path("two.txt"), std::string(64 * 1024, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(one.fault, SaveFault::CannotWrite);
  EXPECT_EQ(two.fault, SaveFault::CannotWrite);
  EXPECT_EQ(two.error, EFBIG);
  EXPECT_EQ(Read(Path("one.txt")), "the old content");
  EXPECT_EQ(Read(Path("two.txt")), std::string(1000, 'o'));
  EXPECT_EQ(Names(), (std::set<std::string>{"one.txt", "two.txt", "two-other.txt"}));
}

// Another user's file that this user may write: a copy could not be given
// its owner, so it is written in place and stays theirs.
TEST_F(WholeFileSaveTest, AnotherUsersFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  Write("theirs.txt", "old", 0666);
  ASSERT_EQ(::chown(Path("theirs.txt").c_str(), 4242, 4242), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(4343) != 0 || ::setuid(4343) != 0) ::_exit(2);
    ::_exit(SaveWholeFile(Path("theirs.txt"), "new content").fault == SaveFault::None ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(Path("theirs.txt")), "new content");
  EXPECT_EQ(Stat(Path("theirs.txt")).st_uid, 4242u);
  EXPECT_EQ(Stat(Path("theirs.txt")).st_gid, 4242u);
  EXPECT_EQ(Names(), (std::set<std::string>{"theirs.txt"}));

  // As root the owner can be given to a copy.
  ASSERT_EQ(SaveWholeFile(Path("theirs.txt"), "root's").fault, SaveFault::None);
  EXPECT_EQ(Stat(Path("theirs.txt")).st_uid, 4242u);
  EXPECT_EQ(Stat(Path("theirs.txt")).st_mode & 07777, 0666u);
}

}  // namespace
}  // namespace tagwright
