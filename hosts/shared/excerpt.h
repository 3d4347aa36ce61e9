// A faulty token as an error message quotes it: a line of a script or an
// argument can be megabytes long, and a message must stay one short line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

inline constexpr size_t kExcerptBytes = 40;  // of a number, a key, an option
// Of a file's name: PATH_MAX, so that every name that may name a file
// shows whole.
inline constexpr size_t kPathExcerptBytes = 4096;

// `token` itself when it is at most `bytes` long, else its first `bytes`
// (fewer, to end on a whole UTF-8 character) and "...".
std::string Excerpt(std::string_view token, size_t bytes = kExcerptBytes);

}  // namespace hosts
