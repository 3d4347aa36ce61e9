#include "pack/utf8_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pc/utf8.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VYX_UTF8_VECTORS 1
#endif

namespace pack {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080;

// The length of the valid UTF-8 at the start of `bytes`; a sequence cut by
// the end is not counted in it. Plain ASCII goes 16 bytes a step.
std::size_t ValidPrefix(std::string_view bytes) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  while (pos < size) {
    while (pos + 16 <= size) {
      uint64_t words[2];
      std::memcpy(words, data + pos, sizeof words);
      if (((words[0] | words[1]) & kHighBits) != 0) break;
      pos += 16;
    }
    const std::size_t stop = std::min(size, pos + 16);
    while (pos < stop) {
      if (static_cast<unsigned char>(data[pos]) < 0x80) {
        ++pos;
      } else if (!pc::DecodeUtf8(bytes, pos)) {
        return pos;
      }
    }
  }
  return pos;
}

#ifdef VYX_UTF8_VECTORS
// Whether `bytes` (started at a character) hold a fault in their whole
// pieces of 16, by the table look-ups of Keiser and Lemire's check ("Validating
// UTF-8 in less than one instruction per byte", 2021): each pair of bytes is
// looked up by the first one's two halves and the second one's high half,
// and the bytes that must continue a sequence of 3 or 4 are compared with
// the pairs that do. A sequence that the last piece's end cuts is no fault.
[[gnu::target("ssse3")]] bool FaultInPieces(std::string_view bytes) {
  constexpr char kTooShort = 1 << 0;  // a lead or ASCII, then a lead or ASCII
  constexpr char kTooLong = 1 << 1;   // ASCII, then a continuation
  constexpr char kOverlong3 = 1 << 2;
  constexpr char kTooLarge = 1 << 3;
  constexpr char kSurrogate = 1 << 4;
  constexpr char kOverlong2 = 1 << 5;
  constexpr char kTooLarge1000 = 1 << 6;
  constexpr char kOverlong4 = 1 << 6;
  constexpr char kTwoContinuations = static_cast<char>(1 << 7);
  constexpr char kCarry = kTooShort | kTooLong | kTwoContinuations;
  const __m128i firstHigh =
      _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
                    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
  const __m128i firstLow = _mm_setr_epi8(
      kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
      kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000);
  constexpr char kContinuation1000 =
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4;
  constexpr char kContinuation1001 =
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge;
  constexpr char kContinuation101 =
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge;
  const __m128i secondHigh =
      _mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                    kTooShort, kContinuation1000, kContinuation1001, kContinuation101,
                    kContinuation101, kTooShort, kTooShort, kTooShort, kTooShort);
  const __m128i lowHalf = _mm_set1_epi8(0x0F);
  __m128i previous = _mm_setzero_si128(), faults = _mm_setzero_si128();
  for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    if (_mm_movemask_epi8(input) == 0 && _mm_movemask_epi8(previous) == 0) {
      previous = input;  // plain ASCII after a whole character
      continue;
    }
    const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i pairs = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), lowHalf)),
                      _mm_shuffle_epi8(firstLow, _mm_and_si128(prev1, lowHalf))),
        _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), lowHalf)));
    const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 14), _mm_set1_epi8(0x60));
    const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous, 13), _mm_set1_epi8(0x70));
    const __m128i mustContinue =
        _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    faults = _mm_or_si128(faults, _mm_xor_si128(mustContinue, pairs));
    previous = input;
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(faults, _mm_setzero_si128())) != 0xFFFF;
}
#endif

// The length of the valid UTF-8 at the start of `bytes`, as ValidPrefix,
// the pieces of 16 looked at together where the processor can.
std::size_t ValidStart(std::string_view bytes) {
#ifdef VYX_UTF8_VECTORS
  static const bool vectors = __builtin_cpu_supports("ssse3");
  const std::size_t pieces = bytes.size() / 16 * 16;
  if (vectors && pieces != 0 && !FaultInPieces(bytes.substr(0, pieces))) {
    // On from the start of the character that the pieces' end may cut.
    std::size_t from = pieces;
    for (std::size_t back = 1; back <= 3; ++back) {
      const auto byte = static_cast<unsigned char>(bytes[pieces - back]);
      if (byte < 0x80) break;
      if (byte >= 0xC0) {
        from = pieces - back;
        break;
      }
    }
    return from + ValidPrefix(bytes.substr(from));
  }
#endif
  return ValidPrefix(bytes);
}

// Whether `bytes`, a sequence's start, may still become a whole sequence.
bool MayContinue(std::string_view bytes) {
  std::string completed(bytes);
  // The smallest continuation that each lead allows.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const unsigned char next = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (bytes.size() >= length) return false;
  for (std::size_t i = bytes.size(); i < length; ++i) {
    completed.push_back(static_cast<char>(i == 1 ? next : 0x80));
  }
  std::size_t pos = 0;
  return pc::DecodeUtf8(completed, pos).has_value();
}

// Checks `bytes`, and leaves in `held` a sequence that their end cuts.
void CheckWhole(Utf8Check& check, std::string_view bytes) {
  const std::size_t valid = ValidStart(bytes);
  const std::string_view rest = bytes.substr(valid);
  if (rest.empty()) return;
  if (rest.size() < 4 && MayContinue(rest)) {
    check.held.assign(rest);
  } else {
    check.faulty = true;
  }
}

}  // namespace

void CheckUtf8(Utf8Check& check, std::string_view bytes) {
  if (check.faulty) return;  // a fault is all there is to know
  if (!check.held.empty()) {
    // The cut sequence, completed by as much of the block as it can take.
    const std::size_t taken = std::min<std::size_t>(bytes.size(), 4 - check.held.size());
    std::string joined = std::move(check.held) + std::string(bytes.substr(0, taken));
    check.held.clear();
    const std::size_t lead = static_cast<unsigned char>(joined[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (joined.size() < length) {
      CheckWhole(check, joined);
      return;
    }
    std::size_t pos = 0;
    if (!pc::DecodeUtf8(joined, pos)) {
      check.faulty = true;
      return;
    }
    bytes.remove_prefix(length - (joined.size() - taken));
  }
  CheckWhole(check, bytes);
}

void FinishUtf8Check(Utf8Check& check) {
  if (!check.held.empty()) check.faulty = true;
  check.held.clear();
}

bool IsValidUtf8(std::string_view bytes, bool cutEnd) {
  Utf8Check check;
  CheckWhole(check, bytes);
  return !check.faulty && (cutEnd || check.held.empty());
}

}  // namespace pack
