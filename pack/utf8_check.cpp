#include "pack/utf8_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pc/utf8.h"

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
  const std::size_t valid = ValidPrefix(bytes);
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
