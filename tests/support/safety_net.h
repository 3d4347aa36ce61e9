// How long a test waits for a run that should take seconds before it calls
// the run hung: only a net, never a figure a test measures.
#pragma once

namespace testing_support {

inline constexpr int kSafetyMs = 30'000;

}  // namespace testing_support
