// Where --help sends a reader for the manual: the installed pages by name,
// or in a build tree the pages the build made beside vyx, which `man vyx`
// does not find until vyx is installed.
#pragma once

#include <string>

namespace hosts::launch {

// The help page's last lines: "Manual: man vyx, man vyx-pack.", or from a
// build tree the two `man -l BUILD/packaging/PAGE.1`, one a line: the
// pages in the messages' language (BUILD/packaging/cs/PAGE.1) where the
// build has them.
std::string ManualPointer();

}  // namespace hosts::launch
