// The data file format, the existence test and the limits of the store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/dos.h"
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
std::vector<std::string> Load(const std::string& bytes, int64_t readFaultAfter = -1) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", bytes);
  // The assigned name has no directory part, so the temporary directory must be current before the
  // file is opened.
  CurrentDir here(dir);
  pc::PowerOn({});
  // The default of -1 injects no fault; a count such as 128 lets that many bytes through first.
  pc::dos.readFaultAfter = readFaultAfter;
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
  // The lines are copied out as strings before ReleaseText gives the store back, so the result
  // outlives it.
  std::vector<std::string> lines = StoredLines();
  textstore::ReleaseText();
  return lines;
}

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

TEST(TextStore, ReadFaultKeepsTheLinesReadSoFar) {
  // The fault hits the second 128-byte read: lines of the first read are kept,
  // the line under way ends with what was read.
  std::string bytes = std::string(60, 'a') + "\r\n" + std::string(100, 'b') + "\r\ntail\r\n";
  // The first line and its end take 62 of the 128 good bytes, which leaves 128 - 62 = 66
  // characters of the second. The fault acts like the end of the file: the partial line is stored
  // and "tail" never arrives.
  std::vector<std::string> lines = Load(bytes, 128);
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
