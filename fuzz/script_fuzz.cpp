// libFuzzer target: any text either parses into steps or is refused with a
// message that names its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<hosts::Step> steps;
  std::string error;
  if (!hosts::ParseScript(text, steps, error) && error.rfind("line ", 0) != 0) std::abort();
  for (const hosts::Step& step : steps) {
    if (step.line < 1 || step.waitUs < 0) std::abort();
  }
  return 0;
}
