// Writing an output file as cp and editors do: a regular file replaced at
// once with its modes, a link followed, a read-only file refused, a device
// written in place, and never a temporary file left behind.
#include "pack/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_files.h"
#include "support/unprivileged.h"

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(WriteOutputFile, WritesNewAndReplacesOld) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/vyx!!!.TXT";
  const mode_t mask = umask(022);
  ASSERT_TRUE(pack::WriteOutputFile(path, std::string("a\0b", 3)));
  EXPECT_EQ(ReadBytes(path), std::string("a\0b", 3));
  EXPECT_EQ(ModeOf(path), 0644u);  // as open(2) would make it, not mkstemp's 0600

  chmod(path.c_str(), 0600);
  ASSERT_TRUE(pack::WriteOutputFile(path, "new"));
  chmod(path.c_str(), 02751);
  ASSERT_TRUE(pack::WriteOutputFile(path, "newer"));
  umask(mask);
  EXPECT_EQ(ReadBytes(path), "newer");
  EXPECT_EQ(ModeOf(path), 02751u);  // a replaced file keeps its modes
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"vyx!!!.TXT"});
}

TEST(WriteOutputFile, ReplacedFileKeepsItsOwnerWhereThatMayBeGiven) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/owned";
  WriteBytes(path, "old");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(pack::WriteOutputFile(path, "new"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(ReadBytes(path), "new");
}

TEST(WriteOutputFile, FailureLeavesTheOldStateAndNoTemporary) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/keep", "old");
  std::filesystem::create_directory(dir + "/folder");
  WriteBytes(dir + "/folder/inside", "x");

  errno = 0;
  EXPECT_FALSE(pack::WriteOutputFile(dir + "/folder", "new"));  // a folder is no file
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(pack::WriteOutputFile(dir + "/missing/file", "new"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(pack::WriteOutputFile(dir + "/new/", "new"));
  EXPECT_FALSE(pack::WriteOutputFile("", "new"));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder", "keep"}));
  EXPECT_EQ(Entries(dir + "/folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadBytes(dir + "/keep"), "old");
}

TEST(WriteOutputFile, NameWithoutFolderIsInTheCurrentOne) {
  const std::string dir = MakeTempDir();
  testing_support::CurrentDir here(dir);
  ASSERT_TRUE(pack::WriteOutputFile("plain.txt", "x"));
  EXPECT_EQ(ReadBytes(dir + "/plain.txt"), "x");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"plain.txt"});
}

// Root may write any file; the refusal holds for root as for anyone.
TEST(WriteOutputFile, ReadOnlyFileIsRefusedAndUntouched) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/locked";
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(symlink("locked", (dir + "/link").c_str()), 0);
  for (const std::string& name : {path, dir + "/link"}) {
    errno = 0;
    EXPECT_FALSE(pack::WriteOutputFile(name, "new")) << name;
    EXPECT_EQ(errno, EACCES) << name;
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(ModeOf(path), 0444u);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"link", "locked"}));
}

TEST(WriteOutputFile, LinkIsFollowedAndStays) {
  const std::string dir = MakeTempDir();
  std::filesystem::create_directory(dir + "/real");
  WriteBytes(dir + "/real/file", "old");
  ASSERT_EQ(chmod((dir + "/real/file").c_str(), 0640), 0);
  // A chain of links, relative to the folder each stands in.
  ASSERT_EQ(symlink("real/file", (dir + "/first").c_str()), 0);
  ASSERT_EQ(symlink("../first", (dir + "/real/second").c_str()), 0);
  ASSERT_EQ(symlink("nothing-yet", (dir + "/real/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);

  ASSERT_TRUE(pack::WriteOutputFile(dir + "/real/second", "new"));
  EXPECT_EQ(ReadBytes(dir + "/real/file"), "new");
  EXPECT_EQ(ModeOf(dir + "/real/file"), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/first"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/real/second"));
  // A link to nothing is not written through, as cp refuses to: the file
  // it names is not made.
  errno = 0;
  EXPECT_FALSE(pack::WriteOutputFile(dir + "/real/dangling", "made"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(pack::IsDanglingLink(dir + "/real/dangling"));
  EXPECT_FALSE(pack::IsDanglingLink(dir + "/real/second"));
  EXPECT_FALSE(pack::IsDanglingLink(dir + "/real/file"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/real/dangling"));
  EXPECT_FALSE(pack::WriteOutputFile(dir + "/loop", "x"));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"first", "loop", "real"}));
  EXPECT_EQ(Entries(dir + "/real"), (std::vector<std::string>{"dangling", "file", "second"}));
}

// A file with another hard link is written in place: both names show the
// new bytes, still one file with its modes. A write abandoned on the way
// leaves it as it was, and nothing beside it.
TEST(WriteOutputFile, HardLinksAllSeeTheNewFile) {
  const std::string dir = MakeTempDir();
  const std::string one = dir + "/one", two = dir + "/two";
  WriteBytes(one, "the old, longer contents");
  ASSERT_EQ(chmod(one.c_str(), 0640), 0);
  ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(one.c_str(), &before), 0);

  ASSERT_TRUE(pack::WriteOutputFile(two, "new"));
  EXPECT_EQ(ReadBytes(one), "new");
  EXPECT_EQ(ReadBytes(two), "new");
  struct stat after;
  ASSERT_EQ(stat(two.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(ModeOf(one), 0640u);
  const std::string large(300 * 1024, 'x');  // several blocks of the copy
  ASSERT_TRUE(pack::WriteOutputFile(one, large));
  EXPECT_TRUE(ReadBytes(two) == large) << "the other name sees the larger file";
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"one", "two"}));

  pack::OutputFile out;
  ASSERT_TRUE(pack::OpenOutputFile(one, out));
  ASSERT_TRUE(pack::WriteOutput(out, "dropped"));
  pack::AbandonOutputFile(out);
  EXPECT_TRUE(ReadBytes(two) == large) << "an abandoned write left it as it was";
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"one", "two"}));

  // Bytes that cannot all be written (here past a file size limit) leave
  // the file as it was: they never reach it in part.
  WriteBytes(one, "old");
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    const rlimit limit = {64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(!pack::WriteOutputFile(one, large) && errno == EFBIG ? 0 : 1);
  }
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed with EFBIG";
  EXPECT_EQ(ReadBytes(one), "old");
  EXPECT_EQ(ReadBytes(two), "old");
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"one", "two"}));
}

// Device nodes of the test's own, in its scratch folder: the system's are
// never touched.
TEST(WriteOutputFile, DeviceIsWrittenInPlaceAndAFullOneFails) {
  const std::string dir = MakeTempDir();
  const std::string null = dir + "/null", full = dir + "/full";
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
  }
  EXPECT_TRUE(pack::WriteOutputFile(null, "bytes"));
  errno = 0;
  EXPECT_FALSE(pack::WriteOutputFile(full, "bytes"));
  EXPECT_EQ(errno, ENOSPC);
  for (const std::string& node : {null, full}) {
    struct stat st;
    ASSERT_EQ(lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << node;
  }
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"full", "null"}));
}

TEST(WriteOutputFile, FifoIsWrittenInPlace) {
  const std::string dir = MakeTempDir();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) _exit(pack::WriteOutputFile(fifo, "through") ? 0 : 1);
  const int fd = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string got;
  char buffer[64];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  close(fd);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, "through");
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// While the bytes are being written, the folder shows no new name: a kill
// at that moment leaves nothing behind.
TEST(OutputFile, TemporaryHasNoNameUntilComplete) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/out", "old");
  pack::OutputFile out;
  ASSERT_TRUE(pack::OpenOutputFile(dir + "/out", out));
  ASSERT_TRUE(pack::WriteOutput(out, "new bytes"));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
  EXPECT_EQ(ReadBytes(dir + "/out"), "old");
  ASSERT_TRUE(pack::FinishOutputFile(out));
  EXPECT_EQ(ReadBytes(dir + "/out"), "new bytes");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});

  ASSERT_TRUE(pack::OpenOutputFile(dir + "/out", out));
  ASSERT_TRUE(pack::WriteOutput(out, "dropped"));
  pack::AbandonOutputFile(out);
  EXPECT_EQ(ReadBytes(dir + "/out"), "new bytes");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
}

// Without root's privilege the unnamed temporary gets its name another
// way; a file that is not the user's to write is refused.
std::string unprivilegedDir;

TEST(OutputFile, ReplacesWithoutPrivilege) {
  unprivilegedDir = MakeTempDir();
  ASSERT_EQ(chmod(unprivilegedDir.c_str(), 0777), 0);
  WriteBytes(unprivilegedDir + "/roots", "root's");
  const int status = testing_support::RunUnprivileged([] {
    const std::string out = unprivilegedDir + "/out";
    if (!pack::WriteOutputFile(out, "one") || !pack::WriteOutputFile(out, "two")) return 1;
    if (ReadBytes(out) != "two") return 2;
    if (Entries(unprivilegedDir) != std::vector<std::string>{"out", "roots"}) return 3;
    errno = 0;
    if (pack::WriteOutputFile(unprivilegedDir + "/roots", "x") || errno != EACCES) return 4;
    return 0;
  });
  if (status == testing_support::kCannotDropRights) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(unprivilegedDir + "/roots"), "root's");
}

// Where a temporary had to have a name (a file system without unnamed
// files), a killed writer's is removed by the next write: only ours, by
// name and owner, and never one that a running writer holds.
TEST(OutputFile, NextWriteRemovesStaleTemporariesOfItsOwn) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/out", "old");
  WriteBytes(dir + "/.out.a1B2c3", "killed");  // stale
  WriteBytes(dir + "/.out.held00", "running");
  WriteBytes(dir + "/.out.toolong1", "not ours");
  WriteBytes(dir + "/.other.a1B2c3", "another file's");
  WriteBytes(dir + "/.out.a-b_c.", "not ours");
  const int held = open((dir + "/.out.held00").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_TRUE(pack::WriteOutputFile(dir + "/out", "new"));
  close(held);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{".other.a1B2c3", ".out.a-b_c.", ".out.held00",
                                                    ".out.toolong1", "out"}));
  EXPECT_EQ(ReadBytes(dir + "/out"), "new");
}

}  // namespace
