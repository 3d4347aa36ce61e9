// UTF-8 checked as it is read: blocks cut anywhere, a sequence that a
// block's end cuts in two completed by the next, at memory speed where the
// text is plain ASCII.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pack {

struct Utf8Check {
  std::string held;     // the start of a sequence that the last block cut
  bool faulty = false;  // a byte that is no part of a UTF-8 sequence was seen
};

// Checks the next block.
void CheckUtf8(Utf8Check& check, std::string_view bytes);
// The end of the text: a sequence it cuts is a fault.
void FinishUtf8Check(Utf8Check& check);

// Whether `bytes` are UTF-8 throughout; `cutEnd`: a sequence cut by the end
// is not a fault (more of the text follows).
bool IsValidUtf8(std::string_view bytes, bool cutEnd = false);

}  // namespace pack
