// The files a headless run writes (dumps, PNG frames): a file is replaced
// all at once, so a failed write (a full disk, a file-size limit) leaves the
// old one as it was and no temporary beside it.
#pragma once

#include <string>
#include <string_view>

namespace hosts {

// Writes `bytes` to `path`. A regular file (or a link to one: its target)
// is replaced atomically; a device or FIFO (/dev/stdout) is written as it
// is, there being nothing to replace. False with errno set on failure.
bool WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace hosts
