// The Czech PC's code page: Kamenický letters in 80h-AFh, code page 437
// everywhere else. It is what the adapter's built-in font depicts, what a
// host uses to turn typed Unicode characters into PC character codes, and
// how the program writes its own Czech texts as single bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// The Unicode character each code depicts. 00h is shown as a space and FFh
// as a no-break space, as on the screen both are empty cells.
// clang-format off
inline constexpr char32_t kKamenicky[256] = {
    // 00h-1Fh: the code page 437 symbols
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h-7Fh: ASCII, and the house at 7Fh
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h-AFh: Kamenický
    U'Č', U'ü', U'é', U'ď', U'ä', U'Ď', U'Ť', U'č', U'ě', U'Ě', U'Ĺ', U'Í', U'ľ', U'ĺ', U'Ä', U'Á',
    U'É', U'ž', U'Ž', U'ô', U'ö', U'Ó', U'ů', U'Ú', U'ý', U'Ö', U'Ü', U'Š', U'Ľ', U'Ý', U'Ř', U'ť',
    U'á', U'í', U'ó', U'ú', U'ň', U'Ň', U'Ů', U'Ô', U'š', U'ř', U'ŕ', U'Ŕ', U'¼', U'§', U'«', U'»',
    // B0h-DFh: shades, box drawing, blocks
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h-FFh: Greek and mathematics
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// The code whose glyph depicts `c` in the code page, if any. Control
// characters below 20h never map: they arrive as keys, not as glyphs.
std::optional<uint8_t> KamenickyCode(char32_t c);

// A text in Kamenický bytes, made at compile time from a UTF-8 literal.
template <std::size_t N>
struct KamenickyText {
  char bytes[N] = {};  // N bounds the byte count: UTF-8 is never shorter
  std::size_t size = 0;
  constexpr std::string_view View() const { return {bytes, size}; }
};

// Converts a UTF-8 literal into Kamenický bytes; a character outside the
// code page stops the compilation.
template <std::size_t N>
consteval KamenickyText<N> InKamenicky(const char8_t (&utf8)[N]) {
  KamenickyText<N> text;
  std::size_t i = 0;
  while (i + 1 < N) {
    char32_t c = utf8[i];
    int more = 0;
    if (c >= 0xF0) {
      c &= 0x07, more = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F, more = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F, more = 1;
    }
    ++i;
    for (; more > 0; --more, ++i) c = (c << 6) | (utf8[i] & 0x3F);
    int code = c < 0x7F ? static_cast<int>(c) : -1;
    for (int k = 0x7F; code < 0 && k < 256; ++k) {
      if (kKamenicky[k] == c) code = k;
    }
    if (code < 0) throw "character outside the Kamenický code page";
    text.bytes[text.size++] = static_cast<char>(code);
  }
  return text;
}

}  // namespace pc
