// The encodings that pack/text_encoding.cpp does not decode itself (all but
// UTF-8 and Kamenický), turned into characters: by iconv natively
// (text_converter_iconv.cpp); on the page by the browser's own decoders
// and our small tables, with no iconv in the module (text_converter_web.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pack/text_encoding.h"

namespace pack {

inline constexpr char32_t kReplacement = 0xFFFD;

// What each byte 80h-FFh stands for in an 8-bit encoding; U+FFFD where it
// stands for nothing or is no single byte.
using HighHalf = std::array<char32_t, 128>;

// `encoding`'s high half; false when the converter does not know it.
bool ConvertedHighHalf(const std::string& encoding, HighHalf& half);

// Opens the converter for `decoder.encoding`; false with a message in
// `error` when it does not know the encoding.
bool OpenConverter(TextDecoder& decoder, std::string& error);

// The characters of the next block of bytes, appended to `chars`: a bad code
// unit is one U+FFFD, and what the block's end cuts in two waits for the next.
void Convert(TextDecoder& decoder, std::string_view bytes, std::u32string& chars);

// The end of the text: a sequence it cut off is one U+FFFD; the converter closed.
void CloseConverter(TextDecoder& decoder, std::u32string& chars);

}  // namespace pack
