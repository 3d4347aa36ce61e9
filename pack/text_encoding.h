// A text in whatever encoding a person saved it in, as UTF-8 with LF line
// ends: the one place where vyx and vyx-pack find out how a text is coded.
//
// Detection, on the text's first kDetectBytes (more, up to kMostDetectBytes,
// while they do not tell): a byte-order mark (UTF-8, UTF-16) decides; else
// valid UTF-8 is UTF-8 (checked on through the whole text as it is decoded:
// a fault later makes it assumed); else uchardet names a candidate, which is weighed against the
// Central European 8-bit sets (Windows-1250, ISO 8859-2, CP852 and
// Kamenický, which uchardet does not know) by how many of the text's bytes
// beyond ASCII are letters under each; the best one is taken, and the
// choice counts as assumed when uchardet named another, or named none, or
// the text has too few such bytes to tell. Conversion is iconv's natively
// and the browser's on the page (pack/text_converter.h), except for
// Kamenický, which the PC's own code page table decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/utf8_check.h"

namespace pack {

// The start of a text that its encoding is detected from, and the most of it
// that is read while that start does not tell (plain ASCII, an unsure guess).
inline constexpr std::size_t kDetectBytes = 16 * 1024;
inline constexpr std::size_t kMostDetectBytes = 1 << 20;

struct DecodedText {
  std::string utf8;      // the text, every line end (LF, CR LF, CR) as LF
  std::string encoding;  // the name of the encoding it was read in
  bool assumed = false;  // detection was unsure: `encoding` is a guess
};

// The name of the PC's own code page, as --encoding takes it and messages
// name it.
inline constexpr std::string_view kKamenickyName = "Kamenický";

// True when `name` (any letter case) names Kamenický: KAMENICKY, Kamenický,
// KEYBCS2, CP895.
bool IsKamenickyName(std::string_view name);

// Which encoding `bytes` are in, as DecodeText would take it.
DecodedText DetectEncoding(std::string_view bytes);

// The encoding of a text found as it is read: its start is held until it
// tells, then decided on.
struct EncodingDetection {
  std::string head;                 // the text's start, held
  std::size_t look = kDetectBytes;  // the head's size at which it is looked at next
  bool done = false;                // `found` is decided
  DecodedText found;                // the encoding (its `utf8` is empty)
};

// Takes into the head what the detection still needs of `bytes`; how many
// of them it took (the rest follow the head).
std::size_t DetectFrom(EncodingDetection& detection, std::string_view bytes);
// The text ended before the detection was done: it decides on the head.
void FinishDetection(EncodingDetection& detection);

// `bytes` as UTF-8, in `encoding` when one is given, else as detected.
// Bytes that the encoding does not define become U+FFFD, one for each code
// unit (a lone surrogate in UTF-16 is one), and the text goes on after it.
// False with a message in `error` when iconv does not know `encoding`.
bool DecodeText(std::string_view bytes, std::string_view encoding, DecodedText& decoded,
                std::string& error);

// A text decoded as a stream, in blocks cut anywhere: what a block's end
// cuts in two waits for the next.
struct TextDecoder {
  std::string encoding;
  // The converter's handle, when one converts it (pack/text_converter.h).
  std::intptr_t converter = -1;
  std::string pending;    // the start of a sequence that the last block cut
  bool started = false;   // a first character was seen
  bool afterCr = false;   // the last character was a CR: an LF now belongs to it
  bool lineStart = true;  // Kamenický: a colour code here is a mark
  std::size_t unit = 1;   // the bytes of the encoding's code unit: what a bad one skips
  Utf8Check check;        // UTF-8: whether the bytes are UTF-8 throughout
};

// Starts decoding `encoding` (UTF-8, Kamenický or one that the converter
// knows); false with a message in `error` when it does not know it.
bool StartDecoding(TextDecoder& decoder, std::string_view encoding, std::string& error);
// Appends the next block of the text, as UTF-8 with LF line ends, to `utf8`.
void DecodeBytes(TextDecoder& decoder, std::string_view bytes, std::string& utf8);
// The end of the text: what the last block left, and the converter closed.
void FinishDecoding(TextDecoder& decoder, std::string& utf8);
// UTF-8 bytes that are no part of the decoding but of the same text (counted,
// not decoded), checked as the decoder checks what it decodes.
void CheckPassedBytes(TextDecoder& decoder, std::string_view bytes);
// A decoding of UTF-8 that met bytes that are not UTF-8.
bool MetFaults(const TextDecoder& decoder);

// Whether `bytes` look like a binary file rather than a text: a NUL byte,
// or more than half of the bytes control characters (other than tab, line
// ends, form feed, escape and Ctrl-Z), within the first kBinaryLookBytes. A
// text with a UTF-16 byte-order mark is a text.
inline constexpr std::size_t kBinaryLookBytes = 64 * 1024;
bool LooksBinary(std::string_view bytes);

}  // namespace pack
