// A file the host serves from memory: found under its name before the
// directory's, read as a file on disk is, and no other name changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/loaded_text.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

namespace {

using testing_support::CurrentDir;
using testing_support::MakeTempDir;
using testing_support::WriteBytes;

std::string ReadAll(const std::string& name) {
  const int handle = pc::DosOpenForReading(name);
  if (handle < 0) return "(cannot open)";
  std::string bytes;
  uint8_t buffer[128];
  for (int got; (got = pc::DosRead(handle, buffer, sizeof buffer)) > 0;) {
    bytes.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(got));
  }
  EXPECT_TRUE(pc::DosClose(handle));
  return bytes;
}

TEST(ServedFile, FoundUnderItsNameBeforeTheDirectory) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", "on disk\r\n");
  WriteBytes(dir + "/other.txt", "other\r\n");
  CurrentDir here(dir);
  std::string big(300'000, 'x');  // more than one host-side buffer of reads
  pc::PowerOn({.served = {.name = "VYX!!!.txt", .bytes = "served\r\n" + big}});
  EXPECT_EQ(ReadAll("vyx!!!.TXT"), "served\r\n" + big);
  EXPECT_EQ(ReadAll("other.txt"), "other\r\n");
  EXPECT_EQ(ReadAll("missing.txt"), "(cannot open)");

  pc::PowerOn({});  // the next power-on serves nothing
  EXPECT_EQ(ReadAll("vyx!!!.TXT"), "on disk\r\n");
}

TEST(ServedFile, TheViewerLoadsItWithNoFileOnDisk) {
  CurrentDir here(MakeTempDir());
  pc::PowerOn({.served = {.name = "vyx!!!.TXT", .bytes = "one\r\ntwo\r\n"}});
  textstore::ShortString<textstore::kFileNameLength> other;
  textstore::Assign(other, "else.TXT");
  EXPECT_FALSE(textstore::DataFileExists(other));
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  EXPECT_TRUE(textstore::DataFileExists(textstore::DataFileName));
  textstore::LoadText();
  EXPECT_EQ(testing_support::StoredLines(), (std::vector<std::string>{"one", "two"}));
  textstore::ReleaseText();
}

TEST(ServedFile, EmptyIsAFileAndHandlesRunOut) {
  CurrentDir here(MakeTempDir());
  pc::PowerOn({.served = {.name = "a.txt", .bytes = ""}});
  EXPECT_EQ(ReadAll("a.txt"), "");
  std::vector<int> handles;
  for (int handle; (handle = pc::DosOpenForReading("a.txt")) >= 0;) handles.push_back(handle);
  EXPECT_EQ(handles.size(), 15u);  // as many as DOS has, then the open fails
  for (int handle : handles) EXPECT_TRUE(pc::DosClose(handle));
}

}  // namespace
