#include "pack/wrap.h"

#include "pack/format.h"

namespace pack {

std::vector<std::string> WrapLine(std::string_view line, std::size_t width) {
  std::vector<std::string> lines;
  for (bool first = true;; first = false) {
    // A continued line is never read as starting with a colour code.
    const bool guard = !first && !line.empty() && IsColourCode(static_cast<uint8_t>(line[0]));
    const std::string lead = guard ? " " : "";
    const std::size_t room = width - lead.size();
    if (line.size() <= room) {
      lines.push_back(lead + std::string(line));
      return lines;
    }
    // The last space that the line can end at (a space just past the room
    // ends it too); the spaces before it at the break are left out.
    std::size_t end = line.substr(0, room + 1).rfind(' ');
    std::size_t next = end + 1;
    while (end != std::string_view::npos && end > 0 && line[end - 1] == ' ') --end;
    if (end == std::string_view::npos || end == 0 ||
        (first && end == 1 && lead.empty() && IsColourCode(static_cast<uint8_t>(line[0])))) {
      end = next = room;  // no space to break at: the word is broken
    }
    while (next < line.size() && line[next] == ' ') ++next;
    lines.push_back(lead + std::string(line.substr(0, end)));
    line.remove_prefix(next);
    if (line.empty()) return lines;
  }
}

}  // namespace pack
