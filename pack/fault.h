// A place in a text and what is wrong there, for messages of the form
// NAME:LINE:COLUMN: what.
#pragma once

#include <cstddef>
#include <string>

namespace pack {

struct Fault {
  std::size_t line;    // 1-based
  std::size_t column;  // 1-based, in characters
  std::string what;
};

}  // namespace pack
