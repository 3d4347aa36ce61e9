#include "hosts/terminal/terminal_type.h"

extern "C" {  // the header does not say so itself
#include <unibilium.h>
}

#include <cstdlib>
#include <cstring>

#include "hosts/shared/excerpt.h"
#include "language/sentence.h"
#include "language/translation.h"

namespace hosts::terminal {

namespace {

// A boolean of terminfo's extended section, as tmux's Tc or the newer RGB.
bool ExtendedFlag(unibi_term* info, const char* name) {
  for (size_t i = 0; i < unibi_count_ext_bool(info); ++i) {
    if (std::strcmp(unibi_get_ext_bool_name(info, i), name) == 0) {
      return unibi_get_ext_bool(info, i);
    }
  }
  return false;
}

std::string String(unibi_term* info, unibi_string which) {
  const char* value = unibi_get_str(info, which);
  return value != nullptr ? value : "";
}

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

ColourDepth ColoursThatGetThrough(const ColourFacts& facts) {
  if (facts.term == "linux" || facts.term.starts_with("linux-")) return ColourDepth::k16;
  const bool screen4 = facts.inScreen || (facts.term.starts_with("screen") && !facts.inTmux);
  const bool announced = facts.colorterm == "truecolor" || facts.colorterm == "24bit";
  if (screen4) return ColourDepth::k256;
  if (facts.rgbFlag || announced) return ColourDepth::kDirect;
  return facts.colors >= 256 ? ColourDepth::k256 : ColourDepth::k16;
}

bool UsableTerminalType(Type& type, std::string& why) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why = language::Tr(
        "TERM is not set, so the terminal's kind is unknown (for scripted runs: --headless)");
    return false;
  }
  unibi_term* info = unibi_from_term(term);
  if (info == nullptr) {
    why = language::Sentence(language::Tr("the terminal %s has no terminfo entry on this system"),
                             Quoted(term).c_str());
    return false;
  }
  const bool canDraw = unibi_get_str(info, unibi_cursor_address) != nullptr &&
                       unibi_get_str(info, unibi_clear_screen) != nullptr;
  type.keypadTransmit = String(info, unibi_keypad_xmit);
  type.keypadLocal = String(info, unibi_keypad_local);
  type.screenEnter = String(info, unibi_enter_ca_mode);
  type.screenLeave = String(info, unibi_exit_ca_mode);
  if (type.screenEnter.empty() || type.screenLeave.empty())
    type.screenEnter = type.screenLeave = "";
  const ColourFacts facts{unibi_get_num(info, unibi_max_colors),
                          ExtendedFlag(info, "RGB") || ExtendedFlag(info, "Tc"),
                          term,
                          Environment("COLORTERM"),
                          std::getenv("TMUX") != nullptr,
                          std::getenv("STY") != nullptr};
  type.colours = ColoursThatGetThrough(facts);
  type.linuxConsole = facts.term == "linux" || facts.term.starts_with("linux-");
  type.erase = unibi_get_bool(info, unibi_back_color_erase) &&
               unibi_get_str(info, unibi_erase_chars) != nullptr;
  type.scroll = unibi_get_str(info, unibi_change_scroll_region) != nullptr &&
                unibi_get_str(info, unibi_scroll_reverse) != nullptr;
  unibi_destroy(info);
  if (!canDraw) {
    why = language::Sentence(
        language::Tr("the terminal %s cannot place the cursor or clear its screen"),
        Quoted(term).c_str());
    return false;
  }
  return true;
}

}  // namespace hosts::terminal
