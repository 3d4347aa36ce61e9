// The window's key and text events as PC key words: the navigation keys of
// the main block and of the keypad (NumLock off, and on: digits), the
// letters the viewer takes with Shift, a Czech letter typed as text, the
// control codes and the break keys, each press delivered once however many
// events SDL makes of it.
#include "hosts/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kBreak = -1;  // Ctrl-Break in the expected words

SDL_Event KeyDown(SDL_Keycode key, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = modifiers;
  event.key.repeat = repeat;
  return event;
}

SDL_Event Text(const std::string& utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  utf8.copy(event.text.text, sizeof event.text.text - 1);
  return event;
}

struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<int> words;  // what reaches the PC, in order
};

std::vector<int> WordsOf(const std::vector<SDL_Event>& events) {
  hosts::window::KeyReader reader{};
  std::vector<pc::PcKey> keys;
  for (const SDL_Event& event : events) hosts::window::TakeKeyEvent(event, reader, keys);
  std::vector<int> words;
  for (const pc::PcKey& key : keys) words.push_back(key.isBreak ? kBreak : key.word);
  return words;
}

TEST(WindowKeys, EventsGiveTheirPcKeysOnce) {
  const Uint16 num = KMOD_NUM;
  const Case cases[] = {
      // The main block's navigation keys, alone and repeating.
      {"Up", {KeyDown(SDLK_UP)}, {0x4800}},
      {"Down", {KeyDown(SDLK_DOWN)}, {0x5000}},
      {"Left", {KeyDown(SDLK_LEFT)}, {0x4B00}},
      {"Right", {KeyDown(SDLK_RIGHT)}, {0x4D00}},
      {"PgUp", {KeyDown(SDLK_PAGEUP)}, {0x4900}},
      {"PgDn held", {KeyDown(SDLK_PAGEDOWN), KeyDown(SDLK_PAGEDOWN, 0, 1)}, {0x5100, 0x5100}},
      {"Home", {KeyDown(SDLK_HOME)}, {0x4700}},
      {"End", {KeyDown(SDLK_END)}, {0x4F00}},
      {"Insert", {KeyDown(SDLK_INSERT)}, {0x5200}},
      {"Delete", {KeyDown(SDLK_DELETE)}, {0x5300}},
      {"Shift+PgDn", {KeyDown(SDLK_PAGEDOWN, KMOD_LSHIFT)}, {0x5100}},
      // The keypad with NumLock off: navigation; with it on: the digit once.
      {"KP7", {KeyDown(SDLK_KP_7)}, {0x4700}},
      {"KP8", {KeyDown(SDLK_KP_8)}, {0x4800}},
      {"KP9", {KeyDown(SDLK_KP_9)}, {0x4900}},
      {"KP4", {KeyDown(SDLK_KP_4)}, {0x4B00}},
      {"KP6", {KeyDown(SDLK_KP_6)}, {0x4D00}},
      {"KP1", {KeyDown(SDLK_KP_1)}, {0x4F00}},
      {"KP2", {KeyDown(SDLK_KP_2)}, {0x5000}},
      {"KP3", {KeyDown(SDLK_KP_3)}, {0x5100}},
      {"KP0", {KeyDown(SDLK_KP_0)}, {0x5200}},
      {"KP.", {KeyDown(SDLK_KP_PERIOD)}, {0x5300}},
      {"NumLock KP3", {KeyDown(SDLK_KP_3, num), Text("3")}, {0x0433}},
      {"NumLock KP8", {KeyDown(SDLK_KP_8, num), Text("8")}, {0x0938}},
      {"NumLock Shift+KP8", {KeyDown(SDLK_KP_8, num | KMOD_LSHIFT)}, {0x4800}},
      {"KP+", {KeyDown(SDLK_KP_PLUS), Text("+")}, {0x0D2B}},
      // Letters come as text: with Shift the viewer's G H I O P Q.
      {"G", {KeyDown(SDLK_g, KMOD_LSHIFT), Text("G")}, {0x2247}},
      {"H", {KeyDown(SDLK_h, KMOD_RSHIFT), Text("H")}, {0x2348}},
      {"I", {KeyDown(SDLK_i, KMOD_LSHIFT), Text("I")}, {0x1749}},
      {"O", {KeyDown(SDLK_o, KMOD_CAPS), Text("O")}, {0x184F}},
      {"P", {KeyDown(SDLK_p, KMOD_LSHIFT), Text("P")}, {0x1950}},
      {"Q", {KeyDown(SDLK_q, KMOD_LSHIFT), Text("Q")}, {0x1051}},
      {"g", {KeyDown(SDLK_g), Text("g")}, {0x2267}},
      {"digit", {KeyDown(SDLK_5), Text("5")}, {0x0635}},
      // Czech letters by their Kamenický codes, typed or composed.
      {"ě", {KeyDown(SDLK_2), Text("ě")}, {0x0088}},
      {"dead key, then ř", {KeyDown(SDLK_EQUALS), KeyDown(SDLK_r), Text("ř")}, {0x00A9}},
      {"Ů and š at once", {Text("Ůš")}, {0x00A6, 0x00A8}},
      {"no code: €", {KeyDown(SDLK_e, KMOD_RALT), Text("€")}, {}},
      {"AltGr typing @", {KeyDown(SDLK_v, KMOD_RALT | KMOD_LCTRL), Text("@")}, {0x0340}},
      // Keys that type nothing.
      {"Esc", {KeyDown(SDLK_ESCAPE)}, {0x011B}},
      {"Enter", {KeyDown(SDLK_RETURN)}, {0x1C0D}},
      {"keypad Enter", {KeyDown(SDLK_KP_ENTER)}, {0x1C0D}},
      {"Tab", {KeyDown(SDLK_TAB), Text("\t")}, {0x0F09}},
      {"Backspace", {KeyDown(SDLK_BACKSPACE)}, {0x0E08}},
      {"F1", {KeyDown(SDLK_F1)}, {0x3B00}},
      {"F10", {KeyDown(SDLK_F10)}, {0x4400}},
      {"F11", {KeyDown(SDLK_F11)}, {0x8500}},
      {"F12", {KeyDown(SDLK_F12)}, {0x8600}},
      // Ctrl: control codes, and the break keys.
      {"Ctrl+A", {KeyDown(SDLK_a, KMOD_LCTRL)}, {0x1E01}},
      {"Ctrl+Z", {KeyDown(SDLK_z, KMOD_RCTRL)}, {0x2C1A}},
      {"Ctrl+C", {KeyDown(SDLK_c, KMOD_LCTRL)}, {kBreak}},
      {"Ctrl+Break", {KeyDown(SDLK_PAUSE, KMOD_RCTRL)}, {kBreak}},
      {"Pause alone", {KeyDown(SDLK_PAUSE)}, {}},
      {"Ctrl+PgDn", {KeyDown(SDLK_PAGEDOWN, KMOD_LCTRL)}, {}},
      // Alt combinations belong to the desktop, their text too.
      {"Alt+x", {KeyDown(SDLK_x, KMOD_LALT), Text("x")}, {}},
      {"Alt+Up", {KeyDown(SDLK_UP, KMOD_LALT)}, {}},
      // A text after a key that typed nothing is typed.
      {"PgDn then q", {KeyDown(SDLK_PAGEDOWN), KeyDown(SDLK_q), Text("q")}, {0x5100, 0x1071}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordsOf(c.events), c.words) << c.name;
}

}  // namespace
