// A source packed straight from a file descriptor, a block at a time: its
// encoding detected from its start (or the one named), decoded, and packed,
// as vyx-pack packs a SOURCE and vyx --watch checks each save.
#pragma once

#include <string>

#include "pack/pack_source.h"
#include "pack/text_encoding.h"

namespace pack {

struct PackedFile {
  Packed packed;             // the data file and its faults and warnings
  DecodedText detected;      // the encoding it was read in (its utf8 stays empty)
  std::string unknownError;  // the named or detected encoding is not known: why
  int readError = 0;         // errno of a read that failed; the rest is not packed
};

// The blocks a file is read in.
inline constexpr std::size_t kReadBlock = 64 * 1024;

// The next block of `fd` into `block`: empty at its end, false with errno
// set when it cannot be read.
bool ReadBlock(int fd, std::string& block);

// Reads `fd` to its end (or to where the rest could only add faults).
PackedFile PackFile(int fd, const PackOptions& options, const std::string& encoding);

}  // namespace pack
