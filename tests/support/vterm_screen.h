// A real terminal emulator (libvterm) to draw a host's output into and read
// the cells back.
#pragma once

#include <cstdint>
#include <string>

struct VTerm;
struct VTermScreen;

namespace testing_support {

struct VtermCell {
  char32_t character;  // a blank for a cell never written or erased
  uint32_t fg, bg;     // 0xRRGGBB, or the palette index when `indexed`
  bool fgIndexed, bgIndexed;
};

struct Vterm {
  Vterm(int rows, int columns);
  ~Vterm();
  Vterm(const Vterm&) = delete;
  Vterm& operator=(const Vterm&) = delete;

  void Feed(const std::string& bytes);
  void Resize(int rows, int columns);
  std::string RowText(int row) const;       // UTF-8, trailing blanks kept
  VtermCell At(int row, int column) const;  // 0-based
  int CursorRow() const;
  int CursorColumn() const;

  VTerm* vt;
  VTermScreen* screen;
  bool cursorVisible = true;
  int bells = 0;
};

}  // namespace testing_support
