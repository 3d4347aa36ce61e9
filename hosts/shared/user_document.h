// The document as the command line points at it: a file the user named,
// served to the PC's DOS, or, when none was found, where to look instead.
#pragma once

#include <cstddef>
#include <string>

#include "pc/dos.h"

namespace hosts {

// The most of a FILE named on the command line that is read (64 MiB).
inline constexpr std::size_t kLargestUserFile = 64u << 20;

// Reads `path` and serves it under `name` (the name the program opens): a
// data file as it is, a UTF-8 text converted as vyx-pack would, leniently.
// False with a message in `error` when it cannot be read.
bool ServeUserFile(const std::string& path, const char* name, pc::ServedFile& served,
                   std::string& error);

// One line for the person who met the missing-file screen: the folder that
// was searched for `name`, and how to open the installed document, if one
// is installed beside this executable.
std::string MissingDocumentHint(const char* name);

}  // namespace hosts
