#include "hosts/launch/options.h"

#include <array>
#include <cstdlib>

#include "language/translation.h"

namespace hosts::launch {

namespace {

using language::Tr;
using language::TrLater;

using enum OptionGroup;

constexpr std::array kOptions = {
    OptionRow{{"--window", language::TrLater("the PC in a window, with sound")},
              kHosts,
              HostChoice::kWindow,
              false},
    OptionRow{{"--terminal", language::TrLater("the PC in this terminal, in real time")},
              kHosts,
              HostChoice::kTerminal,
              false},
    OptionRow{{"--headless", language::TrLater("a script in machine time, nothing shown")},
              kHosts,
              HostChoice::kHeadless,
              false},
    OptionRow{
        {"-C DIR", language::TrLater("run in DIR instead of the current folder (as make -C)")},
        kGeneral,
        HostChoice::kAny,
        false},
    OptionRow{{"+N", language::TrLater("start FILE's text at its line N (the viewer holds 798)")},
              kGeneral,
              HostChoice::kAny,
              false},
    OptionRow{
        {"--encoding NAME", language::TrLater("FILE's encoding (as iconv names it, or Kamenicky)")},
        kGeneral,
        HostChoice::kAny,
        false},
    OptionRow{{"--binary", language::TrLater("show FILE even when it looks like a binary file")},
              kGeneral,
              HostChoice::kAny,
              false},
    OptionRow{
        {"--watch", language::TrLater("show FILE anew each time it is saved, at the same line")},
        kGeneral,
        HostChoice::kAny,
        false},
    OptionRow{{"-h, --help", language::TrLater("show this help and exit")},
              kGeneral,
              HostChoice::kAny,
              false},
    OptionRow{{"-V, --version", language::TrLater("show the version and exit")},
              kGeneral,
              HostChoice::kAny,
              false},
    OptionRow{{"--keep-screen",
               language::TrLater("leave the last screen standing at the end, as on DOS")},
              kTerminal,
              HostChoice::kTerminal,
              true},
    OptionRow{{"--scale N", language::TrLater("the initial scale of the 720x400 frame, 1 to 8")},
              kWindow,
              HostChoice::kWindow,
              true},
    OptionRow{{"--fullscreen", language::TrLater("start in full screen")},
              kWindow,
              HostChoice::kWindow,
              true},
    OptionRow{{"--verbose", language::TrLater("let SDL and its libraries speak on standard error")},
              kWindow,
              HostChoice::kWindow,
              false},
    OptionRow{
        {"--script FILE",
         language::TrLater("the steps, one a line: wait MS, key NAME..., break,\ndump FILE, png "
                           "FILE, reload (--watch)")},
        kHeadless,
        HostChoice::kHeadless,
        false},
    OptionRow{{"--clock HH:MM:SS", language::TrLater("the time of day at power-on (12:00:00)")},
              kHeadless,
              HostChoice::kHeadless,
              false},
    OptionRow{{"--memory BYTES", language::TrLater("the memory the program may take (200000)")},
              kHeadless,
              HostChoice::kHeadless,
              false},
    OptionRow{
        {"--limit MS", language::TrLater("machine time until the run stops with 124 (60000)")},
        kHeadless,
        HostChoice::kHeadless,
        false},
    OptionRow{{"--dump FILE", language::TrLater("write the final state as JSON")},
              kHeadless,
              HostChoice::kHeadless,
              false},
    OptionRow{{"--png FILE", language::TrLater("write the final frame as a 720x400 PNG")},
              kHeadless,
              HostChoice::kHeadless,
              false},
};

// The keys, as the help page pairs them, two a line.
constexpr std::array<OptionText, 6> kKeys = {{
    {"Up, Down", language::TrLater("a line back, on")},
    {"Home, End", language::TrLater("the start, the last page")},
    {"PgUp, PgDn", language::TrLater("19 lines back, on")},
    {"G H I O P Q", language::TrLater("Home Up PgUp End Down PgDn")},
    {"Esc", language::TrLater("a tone, a fade, the end")},
    {"Ctrl-C", language::TrLater("Ctrl-Break: the end at once")},
}};

constexpr std::size_t kMeaningColumn = 23;
constexpr std::size_t kKeyWidth = 13;  // a key's column, and its meaning's after it
constexpr std::size_t kKeyMeaningWidth = 25;

// Each group's heading, in the order of OptionGroup.
constexpr std::array<const char*, 5> kGroupHeadings = {
    TrLater("\nHosts (none named: this terminal, typed in one; else the window on a desktop):\n"),
    TrLater("\nOptions:\n"), TrLater("Terminal:\n"), TrLater("Window:\n"), TrLater("Headless:\n")};

constexpr const char* kUsage = TrLater(
    R"(Usage: vyx [-C DIR] [--terminal | --window | --headless] [OPTION]... [+N] [FILE]
       vyx --help | --version

Shows the Czech document vyx!!!.TXT of the current folder on a full-screen
VGA text display of an emulated DOS PC. With FILE, shows FILE instead: a data
file as it is, a text in any common encoding converted as vyx-pack would,
long lines wrapped; - reads standard input.
)");

constexpr const char* kExitStatus = TrLater(
    R"(
Exit status: 255 Esc or Ctrl-Break; 13 no document found; 203 out of memory;
124 headless run past --limit; 2 bad usage or no terminal; 1 a file that could
not be read or written; 128+N ended by signal N.

)");

// `text` and blanks to `width` characters (a translation's letters may
// take several bytes each).
std::string Padded(std::string_view text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return std::string(text) + std::string(width - std::min(width, characters), ' ');
}

std::string KeyLines() {
  std::string lines = Tr("\nKeys:\n");
  for (std::size_t i = 0; i < kKeys.size(); i += 2) {
    lines += "  " + Padded(kKeys[i].names, kKeyWidth) +
             Padded(Tr(kKeys[i].meaning), kKeyMeaningWidth) +
             Padded(kKeys[i + 1].names, kKeyWidth) + Tr(kKeys[i + 1].meaning) + '\n';
  }
  return lines;
}

}  // namespace

std::span<const OptionRow> Options() {
  return kOptions;
}

const OptionRow& Described(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (IsNamed(row.text, name)) return row;
  }
  std::abort();  // an option of no row
}

std::string HelpPage() {
  std::string page = Tr(kUsage);
  for (std::size_t group = 0; group < kGroupHeadings.size(); ++group) {
    page += Tr(kGroupHeadings[group]);
    for (const OptionRow& row : kOptions) {
      if (static_cast<std::size_t>(row.group) == group) page += HelpRow(row.text, kMeaningColumn);
    }
  }
  return page + KeyLines() + Tr(kExitStatus);
}

}  // namespace hosts::launch
