/*
 * Wraps a libvterm terminal that a test feeds with bytes and then inspects. Cells and cursor
 * position are read from libvterm on request, whereas cursor visibility and the bell count arrive
 * through callbacks and are stored in the Vterm object.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include "hosts/terminal/terminal_screen.h"
#include "pc/utf8.h"

namespace testing_support {

namespace {

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Vterm*>(user)->cursorVisible = value->boolean;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<Vterm*>(user)->bells;
  return 1;
}

// The entries go by position in libvterm's struct: the fourth is the property change, the fifth
// the bell.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, OnTermProp, OnBell, nullptr, nullptr, nullptr,
};

// `value` is a palette index or a packed colour, told apart by `indexed`: red 255, green 128, blue
// 0 becomes 0xFF8000.
void ReadColour(const VTermColor& colour, uint32_t& value, bool& indexed) {
  indexed = VTERM_COLOR_IS_INDEXED(&colour);
  if (indexed) {
    value = colour.indexed.idx;
  } else {
    value = static_cast<uint32_t>(colour.rgb.red) << 16 |
            static_cast<uint32_t>(colour.rgb.green) << 8 | colour.rgb.blue;
  }
}

}  // namespace

Vterm::Vterm(int rows, int columns) {
  vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  screen = vterm_obtain_screen(vt);
  // The callbacks get this object's address, so it must not move; copying is deleted.
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  // The screen needs a reset before its first use.
  vterm_screen_reset(screen, 1);
}

Vterm::~Vterm() {
  // Also frees the screen, which belongs to `vt`.
  vterm_free(vt);
}

void Vterm::Feed(const std::string& bytes) {
  if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
}

void Vterm::Resize(int rows, int columns) {
  vterm_set_size(vt, rows, columns);
}

std::string Vterm::RowText(int row) const {
  int rows, columns;
  vterm_get_size(vt, &rows, &columns);
  std::string text;
  for (int column = 0; column < columns; ++column) {
    pc::AppendUtf8(text, At(row, column).character);
  }
  return text;
}

// Keeps only the first code point of a cell; combining marks are dropped.
VtermCell Vterm::At(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
  VtermCell result{};
  result.character = cell.chars[0] != 0 ? cell.chars[0] : U' ';  // erased: blank
  ReadColour(cell.fg, result.fg, result.fgIndexed);
  ReadColour(cell.bg, result.bg, result.bgIndexed);
  return result;
}

int Vterm::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.row;
}

int Vterm::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos.col;
}

}  // namespace testing_support
