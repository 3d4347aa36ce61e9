// A data file turned back into a UTF-8 source: the inverse of PackSource for
// every file it makes, and a readable view of any other, split into lines
// and ended as the viewer reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pack/fault.h"

namespace pack {

struct Unpacked {
  std::string source;        // the UTF-8 source, LF after every line
  bool padded = false;       // the file ended in the two padding lines, left out of `source`
  std::vector<Fault> notes;  // what PackSource would not give back as it is
};

// A first byte 200-215 becomes "{N}", a first "{" becomes "{{", and every
// other byte the character that the code page depicts for it; control bytes
// show as their code page 437 symbols, with a note.
Unpacked UnpackDataFile(std::string_view bytes);

}  // namespace pack
