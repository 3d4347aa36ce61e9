// The data file format, the existence test and the limits of the store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/loaded_text.h"
#include "support/unprivileged.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

namespace {

using testing_support::CurrentDir;
using testing_support::MakeTempDir;
using testing_support::NumberedLines;
using testing_support::StoredLines;
using testing_support::WriteBytes;

// Loads `bytes` as the data file on a freshly powered PC.
std::vector<std::string> Load(const std::string& bytes) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", bytes);
  CurrentDir here(dir);
  pc::PowerOn({});
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
  std::vector<std::string> lines = StoredLines();
  textstore::ReleaseText();
  return lines;
}

// This process's descriptor open on `path`, or -1.
int DescriptorOn(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target == path) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// A data file on a disk that fails under DOS: at the first fill of DOS's
// cache, the file's descriptor is replaced by one end of a socket pair that
// holds the file's first `goodBytes` bytes. Its peer is closed with a byte of
// ours still unread, so once those bytes are read the next read fails with
// ECONNRESET: a real read error, from the kernel.
struct FailingDisk : pc::Host {
  std::string dir;   // the folder that holds the data file
  std::string path;  // the data file, as /proc/self/fd names it
  std::string good;  // what the disk gives before it fails
  bool failed = false;

  FailingDisk(const std::string& bytes, std::size_t goodBytes)
      : dir(std::filesystem::canonical(MakeTempDir()).string()),
        path(dir + "/vyx!!!.TXT"),
        good(bytes.substr(0, goodBytes)) {
    WriteBytes(path, bytes);
  }

  void Busy() override {
    if (failed) return;
    failed = true;
    const int fd = DescriptorOn(path);
    int ends[2];
    ASSERT_GE(fd, 0) << "DOS holds no descriptor on " << path;
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ASSERT_EQ(write(ends[1], good.data(), good.size()), static_cast<ssize_t>(good.size()));
    ASSERT_EQ(write(ends[0], "x", 1), 1);
    close(ends[1]);
    ASSERT_EQ(dup2(ends[0], fd), fd);
    close(ends[0]);
  }
};

// The PC on, in the disk's folder, with the disk as the host in charge.
struct OnFailingDisk {
  CurrentDir here;
  explicit OnFailingDisk(FailingDisk& disk) : here(disk.dir) {
    pc::PowerOn({});
    pc::host = &disk;
  }
  ~OnFailingDisk() { pc::host = nullptr; }
};

const std::string kFaultedBytes =
    std::string(60, 'a') + "\r\n" + std::string(100, 'b') + "\r\ntail\r\n";

struct FormatCase {
  const char* what;
  // A std::string rather than a C string, because some rows contain a zero byte.
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(DataFileFormat, LinesAsTheLoadCountsThem) {
  const std::string s100(100, 'x'), s73(73, 'y');
  // Where text follows \x1A the literal is split, since a letter such as a or c would be taken as
  // another digit of the hex escape. Explicit lengths, 5 and 6 bytes, are given where the string
  // is built straight from a literal; the row with \0 would otherwise stop at its first zero. An
  // empty file gives one empty line, but a line end at the end of the data does not open a further
  // one.
  const FormatCase cases[] = {
      {"empty file", "", {""}},
      {"starts with 26",
       std::string("\x1A"
                   "ab\r\n",
                   5),
       {""}},
      {"two lines, final line end", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"last line without line end", "ab\r\ncd", {"ab", "cd"}},
      {"second line empty", "ab\r\n\r\n", {"ab", ""}},
      {"13 alone ends a line", "ab\rcd", {"ab", "cd"}},
      {"10 alone is a character", "ab\ncd\r\n", {"ab\ncd"}},
      {"10 after the line end starts the next line", "ab\r\n\ncd", {"ab", "\ncd"}},
      {"nothing after 26 is read",
       "ab\x1A"
       "cd\r\n",
       {"ab"}},
      {"26 after a line end", "ab\r\n\x1A", {"ab"}},
      {"long line cut at 73", s100 + "\r\nzz", {s100.substr(0, 73), "zz"}},
      {"73 characters stored whole", s73 + "\r\nzz\r\n", {s73, "zz"}},
      {"control bytes kept",
       std::string("\t\0\x07\x08\x1B\xC8", 6),
       {std::string("\t\0\x07\x08\x1B\xC8", 6)}},
      {"long line ending in 26",
       s100 + "\x1A"
              "zz",
       {s100.substr(0, 73)}},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Load(c.bytes), c.lines) << c.what;
  }
}

TEST(DataFileFormat, LineEndSplitAcrossTwoReads) {
  // 62 bytes of line 1, 65 of line 2: its 13 is byte 128, the 10 byte 129.
  std::string bytes = std::string(60, 'a') + "\r\n" + std::string(65, 'b') + "\r\ncc";
  // If the 10 that begins the second read were not recognised as the rest of the line end, the
  // third line would come out as "\ncc".
  EXPECT_EQ(Load(bytes),
            (std::vector<std::string>{std::string(60, 'a'), std::string(65, 'b'), "cc"}));
}

TEST(DataFileFormat, OverlongLineSkippedAcrossManyReads) {
  // With reads of 128 bytes, 781 of them cover 99,968 characters, so the line end turns up only in
  // read 782. Everything past character 73 has to be dropped until then, without losing the start
  // of "next".
  std::string bytes(100'000, 'q');
  bytes += "\r\nnext";
  EXPECT_EQ(Load(bytes), (std::vector<std::string>{std::string(73, 'q'), "next"}));
}

TEST(TextStore, EightHundredLinesFillEverySlot) {
  std::vector<std::string> lines = Load(NumberedLines(800));
  // ASSERT rather than EXPECT, because back() on an empty vector is undefined.
  ASSERT_EQ(lines.size(), 800u);
  EXPECT_EQ(lines.back(), "line 800");
}

TEST(TextStore, ReadingStopsAfterTheEightHundredthLine) {
  // Two lines lie beyond the limit, and neither may overwrite the last slot or raise the count.
  std::vector<std::string> lines = Load(NumberedLines(801) + "more\r\n");
  ASSERT_EQ(lines.size(), 800u);
  EXPECT_EQ(lines.back(), "line 800");
}

// The disk's fault reaches the program as DOS's: -1, not an end of file.
TEST(DiskFault, DosReadAnswersMinusOne) {
  FailingDisk disk(kFaultedBytes, 128);
  OnFailingDisk on(disk);
  const int handle = pc::DosOpenForReading("vyx!!!.TXT");
  uint8_t buffer[128];
  EXPECT_EQ(pc::DosRead(handle, buffer, 100), 100);
  EXPECT_EQ(pc::DosRead(handle, buffer, 28), 28);
  EXPECT_EQ(pc::DosRead(handle, buffer, 1), -1);
  EXPECT_TRUE(disk.failed);
  pc::DosClose(handle);
}

TEST(TextStore, ReadFaultKeepsTheLinesReadSoFar) {
  // The fault hits the second 128-byte read: lines of the first read are kept,
  // the line under way ends with what was read.
  FailingDisk disk(kFaultedBytes, 128);
  std::vector<std::string> lines;
  {
    OnFailingDisk on(disk);
    textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
    textstore::LoadText();
    lines = StoredLines();
    textstore::ReleaseText();
  }
  EXPECT_TRUE(disk.failed);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(60, 'a'));
  EXPECT_EQ(lines[1], std::string(66, 'b'));
}

TEST(TextStore, FailedOpenStoresOneEmptyLine) {
  // No file is written here, so the open fails; the result is the same single empty line that an
  // empty file gives.
  std::string dir = MakeTempDir();
  CurrentDir here(dir);
  pc::PowerOn({});
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
  EXPECT_EQ(StoredLines(), std::vector<std::string>{""});
  textstore::ReleaseText();
}

TEST(TextStore, OutOfMemoryEndsWithRuntimeError203) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", "ab\r\n");
  CurrentDir here(dir);
  // One byte short of the store. The file holds a single line, so the failure shows that the full
  // store size is needed however short the text is.
  pc::PowerOn({.memoryLimit = textstore::kStoreSize - 1});
  // The message is still collected in stdoutText, where the checks below read it.
  pc::dos.echoStdout = false;
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  try {
    textstore::LoadText();
    // Reached only if the load comes back normally; the end of the program arrives as a ProgramEnd
    // exception.
    FAIL() << "LoadText returned without memory";
  } catch (const pc::ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 203);
  }
  // The address in the message is not fixed, so only the text around it and the total length are
  // compared. The length holds for two groups of four digits with a colon between them.
  EXPECT_TRUE(pc::dos.stdoutText.starts_with("Runtime error 203 at "));
  EXPECT_TRUE(pc::dos.stdoutText.ends_with(".\r\n"));
  EXPECT_EQ(pc::dos.stdoutText.size(), std::string("Runtime error 203 at 0000:0000.\r\n").size());
}

TEST(TextStore, ExactlyTheStoreSizeIsEnough) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", "ab\r\n");
  CurrentDir here(dir);
  pc::PowerOn({.memoryLimit = textstore::kStoreSize});
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
  EXPECT_EQ(textstore::lineCount, 1);
  textstore::ReleaseText();
  // The release must give back all that the load took, down to zero.
  EXPECT_EQ(pc::dos.memoryUsed, 0);
}

// What counts as a present data file.
TEST(DataFileExists, OnlyARegularFileThatOpensCounts) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since none of the lambdas below captures anything.
    void (*make)(const std::string& path);
    bool exists;
  };
  // The rows that must fail do so for their type, not for want of a name. The device behind the
  // link can be opened, and an ordinary blocking open of a FIFO for reading would wait for a
  // writer, so a check that simply opened the path could hang here.
  const Case cases[] = {
      {"regular file", [](const std::string& p) { WriteBytes(p, "x"); }, true},
      {"empty file", [](const std::string& p) { WriteBytes(p, ""); }, true},
      {"read-only file",
       [](const std::string& p) {
         WriteBytes(p, "x");
         // Without write permission the file still has to count, so the check may not depend on
         // being able to write.
         chmod(p.c_str(), 0444);
       },
       true},
      {"directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, false},
      {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, false},
      {"symbolic link to a device", [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
       false},
      {"nothing", [](const std::string&) {}, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new directory, as mkdir, mkfifo and symlink fail when the name is already
    // taken.
    std::string dir = MakeTempDir();
    c.make(dir + "/vyx!!!.TXT");
    CurrentDir here(dir);
    pc::PowerOn({});
    textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
    EXPECT_EQ(textstore::DataFileExists(textstore::DataFileName), c.exists) << c.what;
  }
}

// Makes every fstat of this process fail with EIO from now on: a seccomp
// filter has the kernel answer the calls that ask a descriptor for its
// status (fstat; fstatat and statx with AT_EMPTY_PATH) and lets lookups by
// path through. False when the filter cannot be installed.
bool FailFstat() {
  constexpr uint32_t kLowWord = 0;  // of a 64-bit argument, on a little-endian machine
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fstat, 7, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_newfstatat, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_statx, 2, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[3]) + kLowWord),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 3, 2),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2]) + kLowWord),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// An open whose fstat fails refuses the file for fstat's reason, and leaves
// fstat's errno for the caller.
TEST(DataFileExists, AFileWhoseStatusCannotBeReadIsRefusedForFstatsReason) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", "x");
  CurrentDir here(dir);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // the filter stays in the child: it answers through the pipe
    close(answer[0]);
    pc::PowerOn({});
    std::string said = "no filter";
    if (FailFstat()) {
      errno = 0;
      const int handle = pc::DosOpenForReading("vyx!!!.TXT");
      const int error = errno;
      said = std::to_string(handle) + " " + std::strerror(error);
      for (const pc::Refusal& refusal : pc::dos.refusals) {
        said += "\n" + refusal.name + ": " + refusal.reason;
      }
    }
    const bool sent = write(answer[1], said.data(), said.size()) == ssize_t(said.size());
    _exit(sent ? 0 : 1);
  }
  close(answer[1]);
  std::string said;
  char piece[256];
  for (ssize_t got; (got = read(answer[0], piece, sizeof piece)) > 0;) said.append(piece, got);
  close(answer[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string eio = std::strerror(EIO);
  EXPECT_EQ(said, "-1 " + eio + "\nvyx!!!.TXT: " + eio);
}

TEST(DataFileExists, NameMatchesWithoutRegardToLetterCaseAndNeverEmpty) {
  std::string dir = MakeTempDir();
  // Both the stem and the extension differ in case from the assigned name, so on a case-sensitive
  // file system a direct open would miss the file.
  WriteBytes(dir + "/VYX!!!.txt", "x");
  CurrentDir here(dir);
  pc::PowerOn({});
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  EXPECT_TRUE(textstore::DataFileExists(textstore::DataFileName));
  // The directory still holds the file, so the false result comes from the empty name alone.
  textstore::Assign(textstore::DataFileName, "");
  EXPECT_FALSE(textstore::DataFileExists(textstore::DataFileName));
}

TEST(DataFileExists, UnreadableFileIsMissing) {
  // Static, so that the lambda below can use it without a capture.
  static std::string dir;
  dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", "x");
  // Others may enter the directory, so that only the mode of the file itself can make the check
  // fail.
  chmod(dir.c_str(), 0755);
  chmod((dir + "/vyx!!!.TXT").c_str(), 0);
  // Root can read a file of mode 0, so the check has to run without those rights. Its answer comes
  // back as the status: 1 for present, 0 for missing.
  const int status = testing_support::RunUnprivileged([] {
    CurrentDir here(dir);
    pc::PowerOn({});
    textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
    return textstore::DataFileExists(textstore::DataFileName) ? 1 : 0;
  });
  // Being unable to drop rights fails the test instead of passing for an answer.
  ASSERT_NE(status, testing_support::kCannotDropRights)
      << "no user without rights to run the check as";
  EXPECT_EQ(status, 0) << "a file the user cannot read counts as missing";
}

TEST(ShortString, LongerTextKeepsItsFirstCharacters) {
  textstore::ShortString<12> name{};
  // The text has 17 characters and the string holds 12, so the last five, "ackup", are cut off.
  textstore::Assign(name, "vyx!!!.TXT.backup");
  EXPECT_EQ(textstore::View(name), "vyx!!!.TXT.b");
}

}  // namespace
