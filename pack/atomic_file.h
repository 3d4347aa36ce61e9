// Replacing a file all at once: a reader sees the old contents or the new,
// never a part, and a failure leaves the old file and no temporary behind.
#pragma once

#include <string>
#include <string_view>

namespace pack {

// Writes `bytes` to a temporary file in `path`'s folder, flushes it to the
// disk and renames it over `path`. A new file gets the modes that the umask
// allows, a replaced one keeps its own. False with errno set on failure.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace pack
