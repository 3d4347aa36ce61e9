// The data file format read the plain way, a byte at a time, as a model
// that the text store's load must agree with.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The lines the load stores for a file of `bytes`.
std::vector<std::string> ModelLines(const std::string& bytes);

}  // namespace testing_support
