// Keys of a web page's keydown events as the PC keyboard delivers them: BIOS
// words of character and scan code, or Ctrl-Break. Pure, so that it is
// tested without a browser.
#pragma once

#include <optional>
#include <string_view>

#include "pc/keys.h"

namespace hosts::web {

// What a KeyboardEvent says.
struct WebKeyEvent {
  std::string_view key;   // KeyboardEvent.key: "PageDown", "Escape", "č", "F5"
  std::string_view code;  // KeyboardEvent.code: the physical key, "KeyC"
  bool ctrl, alt, meta;
};

struct WebKey {
  pc::PcKey key;
  bool keep;  // the page keeps the event from the browser (PgDn must not scroll)
};

// The PC key for an event, or nothing for keys that the PC keyboard has no
// counterpart for and for the browser's and the system's shortcuts.
std::optional<WebKey> WebKeyOf(const WebKeyEvent& event);

}  // namespace hosts::web
