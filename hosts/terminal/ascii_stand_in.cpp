#include "hosts/terminal/ascii_stand_in.h"

namespace hosts::terminal {

namespace {

// Base letters of U+00C0-U+017F (Latin-1 letters and Latin Extended-A).
constexpr char kLatinLetters[] =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSs"
    "SsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The string is indexed by c - 0xC0, so one letter too few or too many would shift the answers
// after it; 192 letters are needed, the terminating null not counted.
static_assert(sizeof kLatinLetters - 1 == 0x180 - 0xC0);

struct StandIn {
  char32_t c;
  char ascii;
};

// The symbols of the PC's code pages, and Greek.
constexpr StandIn kSymbols[] = {
    {U'\u00A0', ' '}, {U'«', '<'}, {U'»', '>'}, {U'©', 'c'}, {U'±', '+'}, {U'°', 'o'}, {U'²', '2'},
    {U'µ', 'u'},      {U'¶', 'P'}, {U'§', 'S'}, {U'·', '.'}, {U'Γ', 'G'}, {U'Θ', 'O'}, {U'Σ', 'S'},
    {U'Φ', 'F'},      {U'Ω', 'O'}, {U'α', 'a'}, {U'δ', 'd'}, {U'ε', 'e'}, {U'π', 'p'}, {U'σ', 's'},
    {U'τ', 't'},      {U'φ', 'f'}, {U'•', '*'}, {U'‼', '!'}, {U'ⁿ', 'n'}, {U'←', '<'}, {U'↑', '^'},
    {U'→', '>'},      {U'↓', 'v'}, {U'↔', '-'}, {U'↕', '|'}, {U'↨', '|'}, {U'∙', '.'}, {U'√', 'v'},
    {U'∞', '8'},      {U'∟', 'L'}, {U'∩', 'n'}, {U'≈', '~'}, {U'≡', '='}, {U'≤', '<'}, {U'≥', '>'},
    {U'⌂', '^'},      {U'⌠', '('}, {U'⌡', ')'}, {U'░', '.'}, {U'▒', ':'}, {U'▓', '#'}, {U'■', '#'},
    {U'▪', '#'},      {U'▣', '#'}, {U'▬', '-'}, {U'▲', '^'}, {U'►', '>'}, {U'▼', 'v'}, {U'◄', '<'},
    {U'○', 'o'},      {U'◘', '#'}, {U'◙', '#'}, {U'☺', 'o'}, {U'☻', 'o'}, {U'☼', '*'}, {U'♀', '*'},
    {U'♂', '*'},      {U'♠', '*'}, {U'♣', '*'}, {U'♥', '*'}, {U'♦', '*'}, {U'♪', '*'}, {U'♫', '*'},
};

// Box drawing (U+2500-U+257F): lines that are only horizontal or only
// vertical; every other piece is a corner or a junction.
constexpr char32_t kHorizontal[] = {0x2500, 0x2501, 0x2504, 0x2505, 0x2508, 0x2509, 0x254C, 0x254D,
                                    0x2550, 0x2574, 0x2576, 0x2578, 0x257A, 0x257C, 0x257E};
constexpr char32_t kVertical[] = {0x2502, 0x2503, 0x2506, 0x2507, 0x250A, 0x250B, 0x254E, 0x254F,
                                  0x2551, 0x2575, 0x2577, 0x2579, 0x257B, 0x257D, 0x257F};

template <typename Table>
bool Contains(const Table& table, char32_t c) {
  for (char32_t entry : table) {
    if (entry == c) return true;
  }
  return false;
}

}  // namespace

char AsciiStandIn(char32_t c) {
  // Control characters and 7Fh match nothing here or below and end as '?'.
  if (c >= 0x20 && c <= 0x7E) return static_cast<char>(c);
  // U+00E9, for example, has index 29h (41), which holds 'e'.
  if (c >= 0xC0 && c < 0x180) return kLatinLetters[c - 0xC0];
  // Must come before the block range: U+2591 is '.' here but would be '#' there.
  for (const StandIn& symbol : kSymbols) {
    if (symbol.c == c) return symbol.ascii;
  }
  if (c >= 0x2500 && c <= 0x257F) {
    if (Contains(kHorizontal, c)) return '-';
    if (Contains(kVertical, c)) return '|';
    return '+';
  }
  if (c >= 0x2580 && c <= 0x259F) return '#';  // block elements
  return '?';
}

}  // namespace hosts::terminal
