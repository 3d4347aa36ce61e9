// A faulty token as an error message quotes it: a line of a script or an
// argument can be megabytes long, and a message must stay one short line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

inline constexpr size_t kExcerptBytes = 40;

// `token` itself when it is at most kExcerptBytes long, else its first
// kExcerptBytes (fewer, to end on a whole UTF-8 character) and "...".
std::string Excerpt(std::string_view token);

}  // namespace hosts
