// A data file turned back into a UTF-8 source: the inverse of PackSource for
// every file it makes, and a readable view of any other, split into lines
// and ended as the viewer reads it.
//
// The file is read as a stream, in bounded memory, and no further than the
// viewer reads it: to its byte 26, its 800th line, or into a line longer
// than kLongestDataLine bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pack/fault.h"
#include "pack/line_splitter.h"

namespace pack {

struct Unpacked {
  std::string source;   // the UTF-8 source, LF after every line
  bool padded = false;  // the file ended in the two padding lines, left out of `source`
  Faults notes;         // what PackSource would not give back as it is
};

// Of a line of the data file, the part read (the viewer shows 73 bytes).
inline constexpr std::size_t kLongestDataLine = 64 * 1024;

struct Unpacking {
  LineSplitter splitter;
  std::size_t lineNumber = 0;            // of the last line read
  std::size_t emptyLinesHeld = 0;        // empty lines not yet in `source`: the padding, at the end
  std::size_t bytesRead = 0;             // of the data file, up to its byte 26
  std::optional<std::size_t> endOfText;  // where a byte 26 stands
  std::size_t endLine = 0, endColumn = 0;
  std::size_t lineFeeds = 0;     // LFs without a CR before them
  std::size_t lineFeedNote = 0;  // the note on the first, within `notes.shown`
  bool done = false;             // the rest is not read
  Unpacked unpacked;             // `source` so far: the caller may take it as it grows
};

Unpacking StartUnpacking();
// Reads the next block of the data file; false once the rest need not be read.
bool UnpackBytes(Unpacking& unpacking, std::string_view bytes);
// The end of the file, which held `totalBytes` when that is known (for the
// count of those after a byte 26).
Unpacked FinishUnpacking(Unpacking& unpacking, std::optional<std::size_t> totalBytes);

// A first byte 200-215 becomes "{N}", a first "{" becomes "{{", and every
// other byte the character that the code page depicts for it; control bytes
// show as their code page 437 symbols, with a note.
Unpacked UnpackDataFile(std::string_view bytes);

}  // namespace pack
