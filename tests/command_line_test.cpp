// vyx's command line around the hosts: -C, a FILE to show, the line after
// the missing-file screen, the help text and the usage errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_files.h"
#include "support/headless_run.h"

namespace {

using testing_support::DirWithBundledDocument;
using testing_support::MakeTempDir;
using testing_support::ReadBytes;
using testing_support::RunVyxArgs;
using testing_support::TextAt;
using testing_support::WriteBytes;

TEST(FolderOption, RunsInTheFolderAndTakesPathsFromIt) {
  const std::string document = DirWithBundledDocument();
  std::filesystem::create_directory(document + "/sub");
  const std::string elsewhere = MakeTempDir();
  // The second -C is taken from the first; the script and dump from the last.
  WriteBytes(document + "/sub/wait.txt", "wait 2500\n");
  const auto run =
      RunVyxArgs(elsewhere, {"-C", document, "-C", "sub", "-C", "..", "--headless", "--script",
                             "sub/wait.txt", "--limit", "2500", "--dump", "out.json"});
  EXPECT_EQ(run.status, 124) << run.err;
  const auto dump = nlohmann::json::parse(ReadBytes(document + "/out.json"));
  EXPECT_EQ(TextAt(dump, 4, 29, 21), "VYX - prohlížeč textů");
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/out.json"));
}

TEST(FolderOption, AMissingFolderIsAUsageError) {
  const auto run = RunVyxArgs(MakeTempDir(), {"-C", "no-such-folder", "--headless"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("vyx: -C no-such-folder: No such file or directory\n", 0), 0u) << run.err;
}

// A headless run of 2.5 s in `dir` with `args` after the host's options.
testing_support::VyxRun RunFor(const std::string& dir, std::vector<std::string> args) {
  WriteBytes(dir + "/wait.txt", "wait 2500\n");
  std::vector<std::string> all = {"--headless", "--script", dir + "/wait.txt", "--limit",
                                  "2500",       "--dump",   dir + "/out.json"};
  all.insert(all.end(), args.begin(), args.end());
  testing_support::VyxRun run = RunVyxArgs(dir, all);
  const std::string dump = ReadBytes(dir + "/out.json");
  if (!dump.empty()) run.dump = nlohmann::json::parse(dump);
  return run;
}

TEST(FileArgument, ShowsAUtf8TextOrADataFileFromElsewhere) {
  const std::string files = MakeTempDir();
  WriteBytes(files + "/notes.txt", "{14}Poznámky – „nové“\nřádek dvě\tkonec ✓\n");
  WriteBytes(files + "/data.TXT",
             "\xCE"
             "Data \x80\xA1 \xCD\xCD\r\n");           // Kamenický
  const std::string here = DirWithBundledDocument();  // its own document is not shown
  struct Case {
    std::string file, line1, line2;
    int colour1;
  };
  const Case cases[] = {
      {files + "/notes.txt", "Poznámky - \"nové\"", "řádek dvě       konec ?", 14},
      {files + "/data.TXT", "Data Čí ══", "", 6},  // the bytes as they are
  };
  for (const Case& c : cases) {
    const auto run = RunFor(here, {c.file});
    ASSERT_EQ(run.status, 124) << run.err;
    EXPECT_EQ(TextAt(run.dump, 4, 5, 24).substr(0, c.line1.size()), c.line1) << c.file;
    if (!c.line2.empty()) {
      EXPECT_EQ(TextAt(run.dump, 5, 4, 23), c.line2) << c.file;  // no mark: from column 4
    }
    EXPECT_EQ(testing_support::AttrAt(run.dump, 4, 5) & 15, c.colour1) << c.file;
    EXPECT_EQ(TextAt(run.dump, 3, 33, 12), " vyx!!!.TXT ") << "the frame keeps the program's name";
  }
}

TEST(FileArgument, IsTakenFromTheFolderOfMinusC) {
  const std::string files = MakeTempDir();
  WriteBytes(files + "/a.txt", "{15}Ahoj, světe\n");
  const auto run = RunFor(MakeTempDir(), {"-C", files, "a.txt"});
  ASSERT_EQ(run.status, 124) << run.err;
  EXPECT_EQ(TextAt(run.dump, 4, 5, 12), "Ahoj, světe ");
}

TEST(FileArgument, AnUnreadableFileEndsBeforeThePcStarts) {
  const std::string dir = MakeTempDir();
  for (const std::string name : {"missing.txt", "."}) {
    const auto run = RunFor(dir, {name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err.rfind("vyx: " + name + ": cannot read: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.dump.is_null()) << name;
  }
}

// A FILE without end is read no further than 64 MiB (the bound itself, and
// a FIFO that waits for its writer, are in text_file_test.cpp); /dev/zero
// is all NUL bytes, refused as binary from its first 64 KiB.
TEST(FileArgument, IsReadWithinABound) {
  const std::string dir = MakeTempDir();
  const auto endless = RunFor(dir, {"/dev/zero"});
  EXPECT_EQ(endless.status, 2);
  EXPECT_NE(endless.err.find("/dev/zero: looks like a binary file"), std::string::npos)
      << endless.err;
}

// An empty name names no file or folder: not the current folder, not "no
// file given".
TEST(FileArgument, AnEmptyNameIsAUsageError) {
  const std::string dir = DirWithBundledDocument();
  const std::vector<std::vector<std::string>> cases = {
      {""},
      {"--headless", "--limit", "10", ""},
      {"-C", "", "--headless", "--limit", "10"},
      {"--headless", "--limit", "10", "--script", ""},
      {"--headless", "--limit", "10", "--dump", ""},
      {"--headless", "--limit", "10", "--png", ""},
  };
  for (const auto& args : cases) {
    const auto run = RunVyxArgs(dir, args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_NE(run.err.find("'': an empty name"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
}

TEST(MissingDocument, TheHostSaysWhichFolderWasSearched) {
  const std::string empty = MakeTempDir();
  WriteBytes(empty + "/keys.txt", "wait 3000\nkey Esc\nwait 500\n");
  const auto run = RunVyxArgs(empty, {"--headless", "--script", "keys.txt", "--limit", "5000"});
  EXPECT_EQ(run.status, 13);
  const std::string searched = std::filesystem::canonical(empty).string();
  EXPECT_EQ(run.err.rfind("vyx: no vyx!!!.TXT in " + searched + "; ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;

  const auto found = RunFor(DirWithBundledDocument(), {});
  EXPECT_EQ(found.status, 124);
  EXPECT_EQ(found.err, "");
}

TEST(HelpAndVersion, WrittenForAPerson) {
  const auto help = RunVyxArgs(MakeTempDir(), {"--help"});  // started by its full path
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vyx [-C DIR] ", 0), 0u) << help.out;
  for (const char* part :
       {"--terminal", "--window", "--headless", "--script FILE", "-C DIR", "PgUp, PgDn", "Esc",
        "Exit status: 255", "--verbose", "+N", "--encoding NAME", "--binary",
        "- reads standard input"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // Run from the build tree, it points at the pages the build made there,
  // which man reads (`man vyx` finds them only once installed).
  const std::string pages = std::filesystem::path(VYX_BINARY).parent_path().string() + "/packaging";
  EXPECT_TRUE(help.out.ends_with("Manual (vyx is not installed):\n  man -l " + pages +
                                 "/vyx.1\n  man -l " + pages + "/vyx-pack.1\n"))
      << help.out;
  for (const char* page : {"/vyx.1", "/vyx-pack.1"}) {
    EXPECT_NE(ReadBytes(pages + page).find(".SH NAME"), std::string::npos) << page;
  }
  std::size_t start = 0, widest = 0;
  for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1) {
    if (help.out.compare(start, 9, "  man -l ") != 0) widest = std::max(widest, end - start);
  }
  EXPECT_LE(widest, 80u);
  EXPECT_EQ(RunVyxArgs(MakeTempDir(), {"-h"}).out, help.out);

  const auto version = RunVyxArgs(MakeTempDir(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vyx ", 0), 0u);
  EXPECT_EQ(RunVyxArgs(MakeTempDir(), {"-V"}).out, version.out);
}

TEST(HelpAndVersion, EveryCommandLineErrorStartsWithTheProgramsName) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--window", "--terminal"},
      {"--scale", "9", "--window"},
      {"--dump", "x.json"},
      {"a.txt", "b.txt"},
      {"--headless", "--clock", "25:00:00"},
      {"--headless", "--keep-screen"},
      {"--headless", "--verbose"},
  };
  for (const auto& args : cases) {
    const auto run = RunVyxArgs(MakeTempDir(), args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err.rfind("vyx: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Try 'vyx --help'."), std::string::npos) << run.err;
  }
}

}  // namespace
