// libFuzzer target: any text either parses into steps whose keys and files
// are in the script's tables, or is refused with one short message that
// names its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/headless/script.h"
#include "hosts/shared/excerpt.h"

namespace {

// "line N: ", what is wrong, and a quoted excerpt, whose every byte may be
// shown as four (\NNN).
constexpr size_t kLongestMessage = 80 + 4 * hosts::kExcerptBytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  hosts::headless::Script script;
  std::string error;
  if (!hosts::headless::ParseScript(text, script, error)) {
    if (error.rfind("line ", 0) != 0 || error.size() > kLongestMessage) std::abort();
    return 0;
  }
  size_t keys = 0, files = 0;
  for (const hosts::headless::Step& step : script.steps) {
    if (step.line < 1 || step.waitUs < 0) std::abort();
    switch (step.kind) {
      case hosts::headless::StepKind::kKey:
        if (step.first != keys || step.count == 0) std::abort();
        keys += step.count;
        break;
      case hosts::headless::StepKind::kDump:
      case hosts::headless::StepKind::kPng:
        if (step.first != files || script.files[files].empty()) std::abort();
        ++files;
        break;
      default:
        break;
    }
  }
  if (keys != script.keys.size() || files != script.files.size()) std::abort();
  return 0;
}
