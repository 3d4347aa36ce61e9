// Unicode characters as UTF-8 bytes and back: the hosts write characters,
// the data file tools read and write UTF-8 sources.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

void AppendUtf8(std::string& out, char32_t c);

// How many bytes AppendUtf8 writes for `c`.
constexpr int Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 bytes of `c` at `out`, which has room for 4, and returns
// how many it wrote: AppendUtf8 without a string to grow.
int EncodeUtf8(char32_t c, char* out);

// Decodes the UTF-8 sequence at text[pos] and moves pos past it; nothing
// (pos unchanged) when the sequence is malformed: a stray continuation byte,
// a cut sequence, an overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace pc
