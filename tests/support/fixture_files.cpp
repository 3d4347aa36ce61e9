#include "support/fixture_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

// Folders made by this test process, removed when it ends.
std::vector<std::string>& MadeDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

void RemoveMadeDirs() {
  std::error_code ignored;
  // Errors are dropped, so a folder that cannot be removed does not keep the others from being
  // tried.
  for (const std::string& dir : MadeDirs()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vyx-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Registered once, with the first folder. The static list is already built by then, so it is
  // destroyed only after the handler has run.
  if (MadeDirs().empty()) std::atexit(RemoveMadeDirs);
  MadeDirs().push_back(name.data());
  return name.data();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string WordLines(const std::string& word, int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) text += word + " " + std::to_string(n) + "\n";
  return text;
}

// A file that cannot be opened reads as an empty string, which RunVyx takes to mean that no dump
// was written.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string BundledDocumentPath() {
  std::string path = VYX_SOURCE_DIR;
  return path.append("/document/vyx!!!.TXT");
}

std::string BundledSourcePath() {
  std::string path = VYX_SOURCE_DIR;
  return path.append("/document/vyx.utf8.txt");
}

std::string VyxPackManPageTable(const std::string& heading) {
  const std::string page = ReadBytes(std::string(VYX_SOURCE_DIR) + "/packaging/vyx-pack.1");
  const std::size_t section = page.find(".SH " + heading + "\n");
  const std::size_t start = page.find(".nf\n", section);
  const std::size_t end = page.find(".fi\n", start);
  if (section == std::string::npos || end == std::string::npos) return {};
  const std::string rows = page.substr(start + 4, end - start - 4);
  return rows.substr(rows.find('\n') + 1);
}

CurrentDir::CurrentDir(const std::string& dir) {
  char buffer[4096];
  previous = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

CurrentDir::~CurrentDir() {
  (void)chdir(previous.c_str());
}

}  // namespace testing_support
