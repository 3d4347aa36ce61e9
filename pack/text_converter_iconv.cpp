#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "language/sentence.h"
#include "language/translation.h"
#include "pack/text_converter.h"

namespace pack {

namespace {

iconv_t Converter(const TextDecoder& decoder) {
  return reinterpret_cast<iconv_t>(decoder.converter);
}

// The bytes of one code unit of `encoding`: those of an "A" written in it
// after a first (which may bring a byte-order mark), 2 for UTF-16, 4 for
// UTF-32, 1 for the 8-bit and multibyte sets; 1 when iconv cannot tell.
std::size_t CodeUnitBytes(const std::string& encoding) {
  iconv_t converter = iconv_open(encoding.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return 1;
  std::size_t bytes = 1;
  char written[16];
  for (int pass = 0; pass < 2; ++pass) {
    char letter = 'A';
    char* in = &letter;
    char* to = written;
    std::size_t inLeft = 1, toLeft = sizeof written;
    if (iconv(converter, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) break;
    bytes = std::max<std::size_t>(sizeof written - toLeft, 1);
  }
  iconv_close(converter);
  return bytes;
}

}  // namespace

bool ConvertedHighHalf(const std::string& encoding, HighHalf& half) {
  iconv_t converter = iconv_open("UTF-32LE", encoding.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  for (std::size_t i = 0; i < half.size(); ++i) {
    char byte = static_cast<char>(0x80 + i);
    char32_t c = 0;
    char* in = &byte;
    char* to = reinterpret_cast<char*>(&c);
    std::size_t inLeft = 1, toLeft = sizeof c;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool one = iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1);
    half[i] = one && toLeft == 0 ? c : kReplacement;
  }
  iconv_close(converter);
  return true;
}

bool OpenConverter(TextDecoder& decoder, std::string& error) {
  const iconv_t converter = iconv_open("UTF-32LE", decoder.encoding.c_str());
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    decoder.converter = reinterpret_cast<std::intptr_t>(converter);
    decoder.unit = CodeUnitBytes(decoder.encoding);
    return true;
  }
  error = language::Sentence(
      language::Tr("unknown encoding \"%s\" (iconv --list names those it knows)"),
      decoder.encoding.c_str());
  return false;
}

// An incomplete sequence at the end waits for the next block, bytes iconv
// cannot convert become U+FFFD.
void Convert(TextDecoder& decoder, std::string_view bytes, std::u32string& chars) {
  std::string input = std::move(decoder.pending) + std::string(bytes);
  decoder.pending.clear();
  char buffer[16 * 1024];
  char* in = input.data();
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = iconv(Converter(decoder), &in, &inLeft, &to, &toLeft);
    const int error = errno;
    for (const char* at = buffer; at + 4 <= to; at += 4) {
      const auto byte = [&](int i) {
        return static_cast<char32_t>(static_cast<unsigned char>(at[i]));
      };
      chars.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    if (done != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    if (error == EINVAL) {  // cut in the middle: the rest comes with the next block
      decoder.pending.assign(in, inLeft);
      break;
    }
    // One bad code unit is one U+FFFD, and the next unit is read where it
    // begins: a lone surrogate in UTF-16 does not shift the rest by a byte.
    chars.push_back(kReplacement);
    const std::size_t skipped = std::min(decoder.unit, inLeft);
    in += skipped, inLeft -= skipped;
  }
}

void CloseConverter(TextDecoder& decoder, std::u32string& chars) {
  if (!decoder.pending.empty()) chars.push_back(kReplacement);  // a sequence cut off by the end
  decoder.pending.clear();
  if (decoder.converter != -1) iconv_close(Converter(decoder));
  decoder.converter = -1;
}

}  // namespace pack
