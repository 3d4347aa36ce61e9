#include "pack/text_encoding.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "pack/format.h"
#include "pack/text_converter.h"
#include "pc/code_page.h"
#include "pc/utf8.h"

// uchardet is a native library: the web build detects by the byte-order
// mark, UTF-8 and the 8-bit sets' letters alone.
#if __has_include(<uchardet/uchardet.h>)
#include <uchardet/uchardet.h>
#define VYX_UCHARDET 1
#endif

namespace pack {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Fewer bytes beyond ASCII than this do not tell the 8-bit sets apart.
constexpr int kFewestTellingBytes = 8;

// A byte-order mark's encoding, as iconv names the one that reads it.
std::optional<std::string_view> MarkedEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return "UTF-8";
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32";
  if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32";
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return "UTF-16";
  return std::nullopt;
}

// Whether a text that is not valid UTF-8 still is UTF-8 with a fault or
// two: more of its characters beyond ASCII are UTF-8 sequences than not.
bool MostlyUtf8(std::string_view bytes) {
  std::size_t sequences = 0, strays = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    if (!pc::DecodeUtf8(bytes, pos)) {
      ++strays, pos = start + 1;
    } else if (pos - start > 1) {
      ++sequences;
    }
  }
  return sequences > strays;
}

// What each byte 80h-FFh stands for in an 8-bit encoding; nothing when
// the converter does not know it.
std::optional<HighHalf> HighHalfOf(const std::string& encoding) {
  HighHalf half;
  if (IsKamenickyName(encoding)) {
    for (std::size_t i = 0; i < half.size(); ++i) half[i] = pc::kKamenicky[0x80 + i];
    return half;
  }
  if (!ConvertedHighHalf(encoding, half)) return std::nullopt;
  return half;
}

// How much a character beyond ASCII speaks for an encoding of a Czech or
// Slovak text: a letter of the two languages most, another letter some, a
// control character or an undefined byte against it.
int Weight(char32_t c) {
  static constexpr std::u32string_view kHomeLetters =
      U"áäčďéěíĺľňóôöŕřšťúůüýžÁÄČĎÉĚÍĹĽŇÓÔÖŔŘŠŤÚŮÜÝŽß";
  if (kHomeLetters.find(c) != std::u32string_view::npos) return 4;
  if ((c >= 0x2500 && c < 0x25A0)) return 1;  // box drawing, blocks and shades of a DOS text
  if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return 1;
  if (c == kReplacement || (c >= 0x80 && c < 0xA0)) return -4;
  return 0;
}

int Score(const HighHalf& half, const std::array<int, 128>& counts) {
  int score = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) score += counts[i] * Weight(half[i]);
  return score;
}

// uchardet's name for the text's encoding; empty when it has none.
std::string UchardetGuess([[maybe_unused]] std::string_view bytes) {
#ifdef VYX_UCHARDET
  uchardet_t detector = uchardet_new();
  uchardet_handle_data(detector, bytes.data(), bytes.size());
  uchardet_data_end(detector);
  std::string name = uchardet_get_charset(detector);
  uchardet_delete(detector);
  return name;
#else
  return {};
#endif
}

DecodedText Named(std::string encoding, bool assumed = false) {
  DecodedText decoded;
  decoded.encoding = std::move(encoding);
  decoded.assumed = assumed;
  return decoded;
}

bool IsUnicodeName(std::string_view name) {
  return name.starts_with("UTF-16") || name.starts_with("UTF-32");
}

// One decoded character into `out`: a byte-order mark at the start left
// out, every line end (CR LF, CR, LF) as LF.
void Emit(TextDecoder& decoder, char32_t c, std::string& out) {
  const bool first = !decoder.started;
  decoder.started = true;
  if (first && c == 0xFEFF) return;
  const bool afterCr = decoder.afterCr;
  decoder.afterCr = c == U'\r';
  if (afterCr && c == U'\n') return;
  pc::AppendUtf8(out, c == U'\r' ? U'\n' : c);
}

// UTF-8 as it is, but for the byte-order mark and the line ends.
void PassUtf8(TextDecoder& decoder, std::string_view bytes, std::string& out) {
  if (!decoder.started) {
    decoder.started = true;
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  }
  CheckUtf8(decoder.check, bytes);
  // The bytes between CRs as they are; a CR as LF, an LF right after it left out.
  while (!bytes.empty()) {
    if (decoder.afterCr && bytes.front() == '\n') bytes.remove_prefix(1);
    decoder.afterCr = false;
    const std::size_t cr = bytes.find('\r');
    out.append(bytes.substr(0, cr));
    if (cr == std::string_view::npos) return;
    out.push_back('\n');
    decoder.afterCr = true;
    bytes.remove_prefix(cr + 1);
  }
}

void DecodeKamenicky(TextDecoder& decoder, std::string_view bytes, std::string& out) {
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (decoder.lineStart && IsColourCode(code)) {  // a data file's colour code, as its mark
      for (const char c : "{" + std::to_string(code - kFirstColourCode) + "}")
        Emit(decoder, c, out);
    } else {
      // The code page's symbols below 20h are control characters in a text.
      Emit(decoder, code < 0x80 ? code : pc::kKamenicky[code], out);
    }
    decoder.lineStart = code == '\n' || code == '\r';
  }
}

// Through the converter.
void DecodeConverted(TextDecoder& decoder, std::string_view bytes, std::string& out) {
  std::u32string chars;
  Convert(decoder, bytes, chars);
  for (const char32_t c : chars) Emit(decoder, c, out);
}

// Which encoding a text is in that starts with `bytes` (all of it when
// `whole`); `tells` when a longer start would not tell otherwise: a mark,
// UTF-8 beyond ASCII, a sure choice.
DecodedText DetectOnStart(std::string_view bytes, bool whole, bool& tells) {
  tells = true;
  if (const auto marked = MarkedEncoding(bytes)) return Named(std::string(*marked));
  if (IsValidUtf8(bytes, !whole)) {
    // Plain ASCII so far: what comes after it decides.
    tells = whole || std::any_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return Named("UTF-8");
  }
  const std::string guess = UchardetGuess(bytes);
  if (IsUnicodeName(guess)) return Named(guess);
  if (MostlyUtf8(bytes)) {
    tells = false;
    return Named("UTF-8", true);
  }
  std::array<int, 128> counts{};
  int beyondAscii = 0;
  bool lineStart = true;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    // A data file's colour code at the start of a line says nothing of it.
    if (code >= 0x80 && !(lineStart && IsColourCode(code))) ++counts[code - 0x80], ++beyondAscii;
    lineStart = code == '\n' || code == '\r';
  }
  // The first of the best-weighed is taken: uchardet's own choice, when it
  // made one, wins a tie.
  std::vector<std::string> candidates;
  if (!guess.empty() && guess != "ASCII") candidates.push_back(guess);
  for (const char* name : {"WINDOWS-1250", "ISO-8859-2", "CP852"}) candidates.emplace_back(name);
  candidates.emplace_back(kKamenickyName);
  std::string best;
  int bestScore = 0, runnerUp = 0;
  for (const std::string& candidate : candidates) {
    const auto half = HighHalfOf(candidate);
    if (!half) continue;
    const int score = Score(*half, counts);
    if (best.empty() || score > bestScore) {
      if (!best.empty()) runnerUp = bestScore;
      best = candidate, bestScore = score;
    } else {
      runnerUp = std::max(runnerUp, score);
    }
  }
  // Sure: uchardet's own choice, or one that none of the others comes near.
  const bool clear = best == guess || (bestScore > 0 && runnerUp * 4 < bestScore * 3);
  tells = clear && beyondAscii >= kFewestTellingBytes;
  return Named(best, !tells);
}

}  // namespace

bool IsKamenickyName(std::string_view name) {
  for (const std::string_view known : {"KAMENICKY", "KEYBCS2", "CP895", "Kamenický"}) {
    if (name.size() == known.size() && strncasecmp(name.data(), known.data(), known.size()) == 0) {
      return true;
    }
  }
  return false;
}

DecodedText DetectEncoding(std::string_view bytes) {
  EncodingDetection detection;
  DetectFrom(detection, bytes);
  FinishDetection(detection);
  return detection.found;
}

std::size_t DetectFrom(EncodingDetection& detection, std::string_view bytes) {
  std::size_t taken = 0;
  while (!detection.done && taken < bytes.size()) {
    const std::size_t room = detection.look - detection.head.size();
    const std::size_t piece = std::min(room, bytes.size() - taken);
    detection.head.append(bytes.substr(taken, piece));
    taken += piece;
    if (detection.head.size() < detection.look) break;
    bool tells = false;
    detection.found = DetectOnStart(detection.head, false, tells);
    detection.done = tells || detection.look >= kMostDetectBytes;
    detection.look *= 2;
  }
  return taken;
}

void FinishDetection(EncodingDetection& detection) {
  if (detection.done) return;
  bool tells = false;
  detection.found = DetectOnStart(detection.head, true, tells);
  detection.done = true;
}

bool StartDecoding(TextDecoder& decoder, std::string_view encoding, std::string& error) {
  decoder = TextDecoder{};
  decoder.encoding = std::string(encoding);
  if (decoder.encoding == "UTF-8" || IsKamenickyName(decoder.encoding)) return true;
  return OpenConverter(decoder, error);
}

void DecodeBytes(TextDecoder& decoder, std::string_view bytes, std::string& utf8) {
  if (decoder.encoding == "UTF-8") {
    // The byte-order mark may come in pieces: the start waits for 3 bytes.
    if (!decoder.started && decoder.pending.size() + bytes.size() < kUtf8Mark.size()) {
      decoder.pending += bytes;
      return;
    }
    const std::string held = std::move(decoder.pending);
    decoder.pending.clear();
    if (!held.empty()) return PassUtf8(decoder, held + std::string(bytes), utf8);
    return PassUtf8(decoder, bytes, utf8);
  }
  if (IsKamenickyName(decoder.encoding)) return DecodeKamenicky(decoder, bytes, utf8);
  DecodeConverted(decoder, bytes, utf8);
}

void FinishDecoding(TextDecoder& decoder, std::string& utf8) {
  if (decoder.encoding == "UTF-8") {
    if (!decoder.pending.empty()) PassUtf8(decoder, std::exchange(decoder.pending, {}), utf8);
    FinishUtf8Check(decoder.check);
  } else if (!IsKamenickyName(decoder.encoding)) {
    std::u32string chars;
    CloseConverter(decoder, chars);
    for (const char32_t c : chars) Emit(decoder, c, utf8);
  }
}

void CheckPassedBytes(TextDecoder& decoder, std::string_view bytes) {
  if (decoder.encoding == "UTF-8") CheckUtf8(decoder.check, bytes);
}

bool MetFaults(const TextDecoder& decoder) {
  return decoder.check.faulty;
}

bool DecodeText(std::string_view bytes, std::string_view encoding, DecodedText& decoded,
                std::string& error) {
  decoded = encoding.empty() ? DetectEncoding(bytes) : Named(std::string(encoding));
  TextDecoder decoder;
  if (!StartDecoding(decoder, decoded.encoding, error)) return false;
  decoded.utf8.clear();
  decoded.utf8.reserve(bytes.size());
  DecodeBytes(decoder, bytes, decoded.utf8);
  FinishDecoding(decoder, decoded.utf8);
  decoded.assumed = decoded.assumed || (encoding.empty() && MetFaults(decoder));
  return true;
}

bool LooksBinary(std::string_view bytes) {
  if (const auto marked = MarkedEncoding(bytes); marked && IsUnicodeName(*marked)) return false;
  const std::string_view head = bytes.substr(0, kBinaryLookBytes);
  std::size_t controls = 0;
  for (const char byte : head) {
    const auto code = static_cast<unsigned char>(byte);
    if (code == 0) return true;
    const bool allowed = code == '\t' || code == '\n' || code == '\r' || code == '\f' ||
                         code == 0x1B || code == 0x1A;
    if (code < 0x20 && !allowed) ++controls;
  }
  return controls * 2 > head.size();
}

}  // namespace pack
