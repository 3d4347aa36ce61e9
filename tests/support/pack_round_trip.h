// The round trip that vyx-pack promises, as one check that the tests and
// the fuzzer share: a source that packs decodes to one that packs to the
// same bytes, and a data file decodes to a source that packs, unless a note
// says why not.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// What is wrong with the round trip from `source` packed with `padding`,
// or an empty string when it holds.
std::string SourceRoundTripFault(std::string_view source, bool padding);

// What is wrong with decoding `bytes` as a data file and packing the
// result, or an empty string when it holds.
std::string DataFileRoundTripFault(std::string_view bytes);

}  // namespace testing_support
