// The data file's name and the test whether it can be opened for reading.
#pragma once

#include "textstore/short_string.h"

namespace textstore {

inline constexpr int kFileNameLength = 12;

extern ShortString<kFileNameLength> DataFileName;  // "vyx!!!.TXT", set at program entry

// True when a file of that name can be opened for reading now: it is opened
// read-only and closed again at once, and both must succeed.
bool DataFileExists(const ShortString<kFileNameLength>& name);

}  // namespace textstore
