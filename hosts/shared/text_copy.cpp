#include "hosts/shared/text_copy.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "hosts/shared/screen_text.h"
#include "pc/utf8.h"

namespace hosts {

namespace {

std::u32string Characters(std::string_view row) {
  std::u32string out;
  for (std::size_t pos = 0; pos < row.size();) {
    const std::optional<char32_t> c = pc::DecodeUtf8(row, pos);
    if (!c) {
      ++pos;  // never from ScreenRowText; a stray byte counts as one column
      out.push_back(U'?');
      continue;
    }
    out.push_back(*c);
  }
  return out;
}

// The columns from the first to the last that differ, 0 when none do.
std::size_t ChangedSpan(std::string_view before, std::string_view now) {
  const std::u32string a = Characters(before), b = Characters(now);
  const std::size_t length = std::max(a.size(), b.size());
  std::size_t first = length, last = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t x = i < a.size() ? a[i] : U' ', y = i < b.size() ? b[i] : U' ';
    if (x == y) continue;
    first = std::min(first, i);
    last = i;
  }
  return first == length ? 0 : last - first + 1;
}

// Box drawing (U+2500-257F) and block elements (U+2580-259F).
bool FrameGlyph(char32_t c) {
  return c >= 0x2500 && c <= 0x259F;
}

}  // namespace

std::string SpokenRow(std::string_view row) {
  std::string out;
  bool space = false;
  for (const char32_t c : Characters(row)) {
    if (c == U' ' || FrameGlyph(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    pc::AppendUtf8(out, c);
  }
  return out;
}

ScreenRows ScreenRowsOf(const pc::Adapter& state) {
  ScreenRows rows;
  for (int row = 0; row < pc::kRows; ++row) rows[row] = ScreenRowText(state, row);
  return rows;
}

bool InPlace(const ScreenRows& before, const ScreenRows& now) {
  int changed = 0;
  for (int row = 0; row < pc::kRows; ++row) {
    if (now[row] == before[row]) continue;
    if (++changed > kInPlaceRows || ChangedSpan(before[row], now[row]) > kInPlaceColumns) {
      return false;
    }
  }
  return true;
}

bool CopyDue(const ScreenRows& copied, const ScreenRows& now, int64_t sinceCopyUs) {
  return copied != now && (InPlaceTurnCame(sinceCopyUs) || !InPlace(copied, now));
}

void NoteTickingRows(const ScreenRows& before, const ScreenRows& now, RowFlags& ticking) {
  if (!InPlace(before, now)) return;
  for (int row = 0; row < pc::kRows; ++row) ticking[row] = ticking[row] || now[row] != before[row];
}

std::string AnnouncedLines(const ScreenRows& before, const ScreenRows& now,
                           const RowFlags& ticking) {
  if (InPlace(before, now)) return {};
  std::string out;
  for (int row = 0; row < pc::kRows; ++row) {
    if (std::find(before.begin(), before.end(), now[row]) != before.end()) continue;  // was there
    if (ticking[row] && ChangedSpan(before[row], now[row]) <= kInPlaceColumns) continue;
    const std::string spoken = SpokenRow(now[row]);
    if (spoken.empty()) continue;
    if (!out.empty()) out += '\n';
    out += spoken;
  }
  return out;
}

}  // namespace hosts
