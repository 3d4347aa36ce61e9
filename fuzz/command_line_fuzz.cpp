// libFuzzer target: any command line (the input's NUL-separated words) is
// parsed without an exception escaping, and a refusal is one short line
// whatever the arguments: long ones quoted only in part, many not all.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/launch/command_line.h"

namespace {

constexpr size_t kLongestMessage = 400;  // with its excerpts and "Try 'vyx --help'."

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = {"vyx"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const hosts::launch::ParsedCommandLine parsed =
      hosts::launch::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!parsed.exitStatus) {
    if (!parsed.err.empty() || !parsed.out.empty()) std::abort();
    return 0;
  }
  if (*parsed.exitStatus != 0 && *parsed.exitStatus != hosts::launch::kUsageStatus) std::abort();
  if (*parsed.exitStatus == hosts::launch::kUsageStatus) {
    if (parsed.err.empty() || parsed.err.size() > kLongestMessage) std::abort();
  }
  return 0;
}
