// Replacing a file at once: the new bytes or the old file, and never a
// temporary file left behind.
#include "pack/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_files.h"

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Sorted because directory_iterator promises no order and the tests compare whole lists, where a
// leftover temporary would show as an extra name.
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
  // A failed stat gives 0, which matches none of the modes expected below.
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(WriteFileAtomically, WritesNewAndReplacesOld) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/vyx!!!.TXT";
  // A fixed mask makes the expected mode independent of the caller's: 0666 without 022 is 0644.
  // The old mask is put back below.
  const mode_t mask = umask(022);
  // The explicit length keeps the NUL byte and the b after it in the string.
  ASSERT_TRUE(pack::WriteFileAtomically(path, std::string("a\0b", 3)));
  EXPECT_EQ(ReadBytes(path), std::string("a\0b", 3));
  EXPECT_EQ(ModeOf(path), 0644u);  // as open(2) would make it, not mkstemp's 0600

  // 0600 differs from the 0644 a new file gets under this mask, so the later check can tell kept
  // modes from fresh ones.
  chmod(path.c_str(), 0600);
  ASSERT_TRUE(pack::WriteFileAtomically(path, "new"));
  umask(mask);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(ModeOf(path), 0600u);  // a replaced file keeps its modes
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"vyx!!!.TXT"});
}

TEST(WriteFileAtomically, FailureLeavesTheOldStateAndNoTemporary) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/keep", "old");
  std::filesystem::create_directory(dir + "/folder");
  WriteBytes(dir + "/folder/inside", "x");

  // Cleared so that a nonzero value afterwards comes from the failed call.
  errno = 0;
  EXPECT_FALSE(pack::WriteFileAtomically(dir + "/folder", "new"));  // a folder is no file
  EXPECT_NE(errno, 0);
  EXPECT_FALSE(pack::WriteFileAtomically(dir + "/missing/file", "new"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"folder", "keep"}));
  EXPECT_EQ(Entries(dir + "/folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadBytes(dir + "/keep"), "old");
}

TEST(WriteFileAtomically, NameWithoutFolderIsInTheCurrentOne) {
  const std::string dir = MakeTempDir();
  testing_support::CurrentDir here(dir);
  // A relative name lands in the current folder, so the result is looked up by its full path in
  // dir.
  ASSERT_TRUE(pack::WriteFileAtomically("plain.txt", "x"));
  EXPECT_EQ(ReadBytes(dir + "/plain.txt"), "x");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"plain.txt"});
}

}  // namespace
