// vyx's command line around the hosts: -C, a FILE to show, the line after
// the missing-file screen, the help text and the usage errors.
#include <gtest/gtest.h>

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

}  // namespace
