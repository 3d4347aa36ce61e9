// A UTF-8 source turned into the viewer's data file: one Kamenický byte per
// character, CR LF after every line, and no byte 26 anywhere.
//
// The source, line by line:
//   - A line ends at LF; a CR right before the LF (or at the end of the
//     text) belongs to the line end. An LF at the very end adds no empty
//     line. A byte-order mark at the start is dropped.
//   - "{N}" at the start of a line, N being 0 to 15 in decimal without a
//     leading zero, is a colour mark: the one byte 200 + N, which the viewer
//     takes as a colour code for this line and the lines after it, and shows
//     as a space. "{{" at the start of a line stands for a literal "{"; any
//     other "{" there is a fault. Elsewhere "{" is an ordinary character.
//   - Every character must be in the Kamenický code page, and a line without
//     a mark must not begin with one coded 200 to 215 (such as ╚ or ═): the
//     viewer would take it for a colour code.
//   - A line holds at most 73 bytes in the data file, its code included, and
//     the file at most 800 lines, the padding included. With `wrap`, a
//     longer line goes on in the lines after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/fault.h"
#include "pack/line_splitter.h"
#include "pack/seen_as.h"

namespace pack {

struct PackOptions {
  bool padding = true;   // two empty lines at the end, which the viewer never shows
  bool lenient = false;  // no faults: nearest characters, else "?", long lines kept
  bool wrap = false;     // a long line wraps onto the next ones (WrapLine) instead
  // What the viewer's font shows of codes: warnings in Packed, and characters
  // that the code page lacks packed as the codes that show them (SeenAs).
  SeenAsTable seenAs = nullptr;
};

struct Packed {
  std::string bytes;  // the data file; empty when there are faults
  Faults faults;      // every fault, in order
  Faults warnings;    // characters a reader sees as others (with PackOptions::seenAs)
};

// A strict source line is read this far at most (many times what 73
// characters take); a lenient one whole.
inline constexpr std::size_t kLongestSourceLine = 64 * 1024;

struct Packing {
  PackOptions options;
  LineSplitter splitter;
  std::size_t lineNumber = 0;   // of the last line packed
  std::size_t packedLines = 0;  // lines in the data file so far (a faulty one counts)
  bool done = false;            // a fault has made the rest pointless
  SeenAs seen;
  Packed packed;
};

Packing StartPacking(const PackOptions& options);
// Packs the next block of the source (UTF-8 bytes, cut anywhere); false
// once the rest of the source need not be read.
bool PackBytes(Packing& packing, std::string_view bytes);
// The end of the source: its last line, the padding.
Packed FinishPacking(Packing& packing);

// A whole source at once.
Packed PackSource(std::string_view source, const PackOptions& options);

}  // namespace pack
