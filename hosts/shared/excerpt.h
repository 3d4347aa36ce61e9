// A faulty token as an error message quotes it: a line of a script or an
// argument can be megabytes long, and a message must stay one short line;
// a name can hold any byte, and none of them may steer the terminal that
// shows the message.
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

// `text` as a message shows it, cut as Excerpt cuts it. Printable UTF-8
// shows as it is; text with a control character (C0, DEL, C1) or a byte
// that is no UTF-8 shows as one $'...' word of the shell, as
// `ls --quoting-style=shell-escape` shows such a name: \a \b \t \n \v \f \r,
// \\ and \', every other such byte as \NNN in octal, printable characters
// as they are. Pasted into a shell, the word names the same bytes.
std::string Quoted(std::string_view text, size_t bytes = kExcerptBytes);

// `message` with every occurrence of `token` in it Quoted: a message made
// by a library that holds the token as it came.
std::string QuotedWithin(std::string message, std::string_view token, size_t bytes = kExcerptBytes);

// An option library's message about `argv` as one short line: each
// argument (and each value after '=') that is long or not printable
// Quoted, every other word cut to an excerpt, and the whole to one line.
std::string QuotedMessage(const std::string& message, int argc, const char* const* argv);

}  // namespace hosts
