// libFuzzer target: any input, taken as a UTF-8 source and as a data file,
// keeps the round trips of vyx-pack.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/pack_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const bool padding : {true, false}) {
    const std::string fault = testing_support::SourceRoundTripFault(input, padding);
    if (!fault.empty()) {
      std::fprintf(stderr, "source: %s\n", fault.c_str());
      std::abort();
    }
  }
  const std::string fault = testing_support::DataFileRoundTripFault(input);
  if (!fault.empty()) {
    std::fprintf(stderr, "data file: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
