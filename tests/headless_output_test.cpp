// The files a headless run writes are replaced at once: a write that fails
// (here: the file-size limit) leaves the old file as it was and nothing
// beside it; a device is written as it is, and a link keeps pointing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_files.h"
#include "support/headless_run.h"

namespace {

using testing_support::DirWithBundledDocument;
using testing_support::ReadBytes;
using testing_support::RunProgramIn;
using testing_support::WriteBytes;

// The names in `dir` but those a test run itself leaves (.script, .stdout ...).
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != ".script" && name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HeadlessOutput, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* name;
    std::string args;  // after vyx --headless, in the shell's words
    std::string script;
  };
  const Case cases[] = {
      {"--dump", "--dump out", "wait 100\n"},
      {"--png", "--png out", "wait 100\n"},
      {"dump step", "", "wait 100\ndump out\n"},
      {"png step", "", "wait 100\npng out\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = DirWithBundledDocument();
    WriteBytes(dir + "/out", "old");
    WriteBytes(dir + "/.script", c.script);
    // 512 bytes at most per file, and the signal of a longer write ignored:
    // write() fails with EFBIG.
    const auto run = RunProgramIn(
        dir, "/bin/sh",
        {"-c",
         "ulimit -f 1; trap '' XFSZ; exec \"$0\" --headless --limit 200 --script .script " + c.args,
         VYX_BINARY});
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "vyx: cannot write out: File too large\n") << c.name;
    EXPECT_EQ(ReadBytes(dir + "/out"), "old") << c.name;
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"out", "vyx!!!.TXT"})) << c.name;
  }
}

// A full disk: a folder on a tmpfs of 16 KiB, in a mount namespace of the
// test's own (skipped where the test may not make one: without the right
// to, or in a chroot whose root is no mount point, which unshare cannot
// make private).
TEST(HeadlessOutput, AFullFolderLeavesTheOldFileAndNoTemporary) {
  const std::string dir = DirWithBundledDocument();
  const auto probe = RunProgramIn(dir, "/usr/bin/unshare", {"-m", "true"});
  if (probe.status != 0) GTEST_SKIP() << "no mount namespace: " << probe.err;
  std::filesystem::create_directory(dir + "/full");
  const auto run =
      RunProgramIn(dir, "/usr/bin/unshare",
                   {"-m", "/bin/sh", "-c",
                    "mount -t tmpfs -o size=16k tmpfs full || exit 77; printf old > full/out;"
                    " \"$0\" --headless --limit 200 --dump full/out 2>&1; echo \" $?\"; ls -A "
                    "full; cat full/out",
                    VYX_BINARY});
  if (run.status == 77) GTEST_SKIP() << "no tmpfs: " << run.err;
  EXPECT_EQ(run.out, "vyx: cannot write full/out: No space left on device\n 1\nout\nold");
}

TEST(HeadlessOutput, ADeviceIsWrittenAndALinkKeptPointing) {
  const std::string dir = DirWithBundledDocument();
  WriteBytes(dir + "/target.json", "old");
  ASSERT_EQ(symlink("target.json", (dir + "/link.json").c_str()), 0);
  const auto run = testing_support::RunVyxArgs(
      dir, {"--headless", "--limit", "100", "--dump", "/dev/stdout", "--png", "link.json"});
  EXPECT_EQ(run.status, 124) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["time_ms"], 100.0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.json"));
  EXPECT_EQ(ReadBytes(dir + "/target.json").substr(1, 3), "PNG");
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"link.json", "target.json", "vyx!!!.TXT"}));
}

// A device of the test's own is written as it is and stays a device; a full
// one fails the run; a read-only file is refused and kept, even for root.
TEST(HeadlessOutput, DevicesInPlaceAndReadOnlyFilesRefused) {
  const std::string dir = DirWithBundledDocument();
  if (mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
  }
  WriteBytes(dir + "/locked", "old");
  chmod((dir + "/locked").c_str(), 0444);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--dump", "null", "--png", "null"}, 124, ""},
      {{"--dump", "full"}, 1, "vyx: cannot write full: No space left on device\n"},
      {{"--png", "full"}, 1, "vyx: cannot write full: No space left on device\n"},
      {{"--dump", "locked"}, 1, "vyx: cannot write locked: Permission denied\n"},
      {{"--png", "locked"}, 1, "vyx: cannot write locked: Permission denied\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--limit", "100"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = testing_support::RunVyxArgs(dir, args);
    EXPECT_EQ(run.status, c.status) << c.args[1] << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.args[1];
  }
  for (const char* node : {"null", "full"}) {
    struct stat st;
    ASSERT_EQ(lstat((dir + "/" + node).c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << node;
  }
  EXPECT_EQ(ReadBytes(dir + "/locked"), "old");
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"full", "locked", "null", "vyx!!!.TXT"}));
}

}  // namespace
