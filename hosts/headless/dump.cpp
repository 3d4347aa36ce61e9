#include "hosts/headless/dump.h"

#include <nlohmann/json.hpp>

#include "hosts/shared/screen_text.h"
#include "pc/adapter.h"
#include "pc/dos.h"
#include "pc/machine_time.h"
#include "pc/speaker.h"

namespace hosts::headless {

namespace {

double Ms(int64_t us) {
  return static_cast<double>(us) / 1000.0;
}

}  // namespace

std::string DumpJson(std::optional<int> exitCode) {
  using nlohmann::json;
  const pc::Adapter& a = pc::adapter;
  json dump;
  dump["time_ms"] = Ms(pc::clock.nowUs);
  dump["exit_code"] = exitCode ? json(*exitCode) : json(nullptr);
  dump["refresh"] = a.refreshOn;
  dump["font"] = a.fontLoaded ? "loaded" : "builtin";
  dump["cursor"] = {
      {"col", a.cursorColumn + 1}, {"row", a.cursorRow + 1}, {"visible", pc::CursorOnScreen()}};
  json text = json::array(), chars = json::array(), attrs = json::array();
  for (int row = 0; row < pc::kRows; ++row) {
    json rowChars = json::array(), rowAttrs = json::array();
    for (int column = 0; column < pc::kColumns; ++column) {
      rowChars.push_back(a.text[row][column].character);
      rowAttrs.push_back(a.text[row][column].attribute);
    }
    text.push_back(ScreenRowText(a, row));
    chars.push_back(rowChars);
    attrs.push_back(rowAttrs);
  }
  dump["text"] = text;
  dump["chars"] = chars;
  dump["attrs"] = attrs;
  dump["dac"] = json(std::vector<int>(std::begin(a.dac), std::end(a.dac)));
  json tones = json::array();
  for (const pc::Tone& tone : pc::speaker.log) {
    // A negative length marks a tone with no end yet, counted up to now: started at 2000 us and
    // dumped at 5000 us, it gives 3 ms.
    int64_t length = tone.lengthUs >= 0 ? tone.lengthUs : pc::clock.nowUs - tone.startUs;
    tones.push_back({{"hz", tone.hz}, {"start_ms", Ms(tone.startUs)}, {"ms", Ms(length)}});
  }
  dump["tones"] = tones;
  dump["writes"] = a.writes;
  dump["stdout"] = pc::dos.stdoutText;
  // The default handler would throw on text that is not valid UTF-8; this one puts U+FFFD in its
  // place.
  return dump.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace hosts::headless
