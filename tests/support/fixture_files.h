// Files and folders that tests build, and the bundled document.
#pragma once

#include <string>

namespace testing_support {

// A new empty folder under the system's temporary folder.
std::string MakeTempDir();
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// A text of `lines` lines "WORD N", N from 1, each ended by LF.
std::string WordLines(const std::string& word, int lines);
std::string BundledDocumentPath();
std::string BundledSourcePath();  // its UTF-8 source
// The rows of the first table (.nf to .fi) in the section `heading` of
// vyx-pack(1), below the table's heading; empty when there is none.
std::string VyxPackManPageTable(const std::string& heading);

// Makes `dir` the current folder until the object goes away.
struct CurrentDir {
  explicit CurrentDir(const std::string& dir);
  ~CurrentDir();
  std::string previous;
};

}  // namespace testing_support
