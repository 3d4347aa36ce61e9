// The bytes that the viewer gets for a file a user names: a data file as it
// is, a UTF-8 text converted as PackSource would, leniently.
#pragma once

#include <string>
#include <string_view>

namespace pack {

// True when `bytes` are a text to convert rather than a data file: valid
// UTF-8 holding a character beyond ASCII, or an LF without a CR before it
// (a Linux text, which the viewer would read as one long line).
bool IsUtf8Text(std::string_view bytes);

// `bytes` as a data file: converted when IsUtf8Text, with characters that
// the code page lacks as their nearest, else "?", and marks kept.
std::string DataFileFor(std::string_view bytes);

}  // namespace pack
