#include "hosts/launch/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "hosts/launch/manual_pointer.h"
#include "hosts/shared/excerpt.h"

namespace hosts::launch {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// HH:MM:SS, two digits each (no sign, no blank), as microseconds since
// midnight.
std::optional<int64_t> ParseClock(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  int fields[3];
  for (int i = 0; i < 3; ++i) {
    const char high = text[static_cast<size_t>(i) * 3], low = text[static_cast<size_t>(i) * 3 + 1];
    if (!IsDigit(high) || !IsDigit(low)) return std::nullopt;
    fields[i] = (high - '0') * 10 + (low - '0');
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return ((fields[0] * 60LL + fields[1]) * 60 + fields[2]) * 1'000'000;
}

// The option a name that is none stands for: the one option it begins
// (--win), else the one nearest by edits (a letter left out, added, changed,
// or two swapped: --windwo), one edit for a short name, two for a longer;
// empty when none is, or several are, that near.
std::string NearMiss(const CLI::App& app, std::string_view given) {
  const std::string_view name = given.substr(std::min(given.find_first_not_of('-'), given.size()));
  if (name.size() < 3) return {};
  const size_t most = name.size() < 6 ? 1 : 2;
  std::vector<std::string> begun, near;
  size_t nearest = most + 1;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& candidate : option->get_lnames()) {
      if (candidate.starts_with(name)) begun.push_back(candidate);
      if (candidate.size() + most < name.size() || name.size() + most < candidate.size()) continue;
      // Optimal string alignment distance, row by row.
      std::vector<size_t> before2(candidate.size() + 1), before(candidate.size() + 1),
          row(candidate.size() + 1);
      for (size_t j = 0; j <= candidate.size(); ++j) before[j] = j;
      for (size_t i = 1; i <= name.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= candidate.size(); ++j) {
          const bool same = name[i - 1] == candidate[j - 1];
          row[j] = std::min({before[j] + 1, row[j - 1] + 1, before[j - 1] + (same ? 0 : 1)});
          if (i > 1 && j > 1 && name[i - 1] == candidate[j - 2] &&
              name[i - 2] == candidate[j - 1]) {
            row[j] = std::min(row[j], before2[j - 2] + 1);
          }
        }
        before2.swap(before);
        before.swap(row);
      }
      const size_t distance = before[candidate.size()];
      if (distance < nearest) nearest = distance, near.clear();
      if (distance == nearest) near.push_back(candidate);
    }
  }
  if (begun.size() == 1) return "--" + begun.front();
  return near.size() == 1 ? "--" + near.front() : std::string();
}

// The message for an argument that looks like an option and is none.
std::string UnknownOption(const CLI::App& app, const std::string& argument) {
  const std::string meant = NearMiss(app, std::string_view(argument).substr(0, argument.find('=')));
  return "unknown option " + Quoted(argument) +
         (meant.empty() ? "" : "; did you mean " + meant + "?");
}

ParsedCommandLine Refused(ParsedCommandLine parsed, const std::string& message) {
  parsed.exitStatus = kUsageStatus;
  parsed.err = UsageMessage(message);
  return parsed;
}

// The help page, for a person: 80 columns, the options grouped by host.
constexpr const char* kHelp =
    R"(Usage: vyx [-C DIR] [--terminal | --window | --headless] [OPTION]... [+N] [FILE]
       vyx --help | --version

Shows the Czech document vyx!!!.TXT of the current folder on a full-screen
VGA text display of an emulated DOS PC. With FILE, shows FILE instead: a data
file as it is, a text in any common encoding converted as vyx-pack would,
long lines wrapped; - reads standard input.

Hosts (none named: this terminal, typed in one; else the window on a desktop):
      --window         the PC in a window, with sound
      --terminal       the PC in this terminal, in real time
      --headless       a script in machine time, nothing shown

Options:
  -C DIR               run in DIR instead of the current folder (as make -C)
  +N                   start FILE's text at its line N (the viewer holds 798)
      --encoding NAME  FILE's encoding (as iconv names it, or Kamenicky)
      --binary         show FILE even when it looks like a binary file
  -h, --help           show this help and exit
  -V, --version        show the version and exit
Terminal:
      --keep-screen    leave the last screen standing at the end, as on DOS
Window:
      --scale N        the initial scale of the 720x400 frame, 1 to 8
      --fullscreen     start in full screen
      --verbose        let SDL and its libraries speak on standard error
Headless:
      --script FILE    the steps, one a line: wait MS, key NAME..., break,
                       dump FILE, png FILE
      --clock HH:MM:SS the time of day at power-on (12:00:00)
      --memory BYTES   the memory the program may take (200000)
      --limit MS       machine time until the run stops with 124 (60000)
      --dump FILE      write the final state as JSON
      --png FILE       write the final frame as a 720x400 PNG

Keys:
  Up, Down     a line back, on          Home, End    the start, the last page
  PgUp, PgDn   19 lines back, on        G H I O P Q  Home Up PgUp End Down PgDn
  Esc          a tone, a fade, the end  Ctrl-C       Ctrl-Break: the end at once

Exit status: 255 Esc or Ctrl-Break; 13 no document found; 203 out of memory;
124 headless run past --limit; 2 bad usage or no terminal; 1 a file that could
not be read or written; 128+N ended by signal N.

)";

}  // namespace

std::string UsageMessage(const std::string& message) {
  return "vyx: " + message + "\nTry 'vyx --help'.\n";
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  CLI::App app{"vyx"};
  app.set_help_flag();  // kHelp instead of the option library's page
  bool help = false, version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  bool window = false, terminal = false, headless = false;
  std::string clockText;
  app.add_option("-C", line.folders, "run in DIR instead of the current folder")
      ->type_name("DIR")
      ->allow_extra_args(false)  // one folder each time -C is given
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  auto* windowFlag = app.add_flag("--window", window, "show the PC in a window");
  auto* terminalFlag = app.add_flag("--terminal", terminal, "show the PC in this terminal");
  auto* headlessFlag =
      app.add_flag("--headless", headless, "run a script in machine time, show nothing");
  windowFlag->excludes(terminalFlag)->excludes(headlessFlag);
  terminalFlag->excludes(headlessFlag);
  auto* keepScreenFlag =
      app.add_flag("--keep-screen", line.keepScreen, "terminal: leave the last screen standing");
  auto* scaleOption =
      app.add_option("--scale", line.scale, "window: initial scale of the 720x400 frame")
          ->check(CLI::Range(1, 8));
  auto* fullscreenFlag =
      app.add_flag("--fullscreen", line.fullscreen, "window: start in full screen");
  auto* verboseFlag =
      app.add_flag("--verbose", line.verbose, "window: the libraries' messages too");
  auto* scriptOption = app.add_option("--script", line.scriptPath,
                                      "headless: the script to run (- for standard input)");
  auto* clockOption =
      app.add_option("--clock", clockText, "headless: time of day at power-on (12:00:00)");
  auto* memoryOption =
      app.add_option("--memory", line.memory, "headless: bytes the program may take")
          ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  auto* limitOption = app.add_option("--limit", line.limitMs, "headless: machine-time limit in ms")
                          ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  auto* dumpOption =
      app.add_option("--dump", line.dumpPath, "headless: write the final state (JSON)");
  auto* pngOption = app.add_option("--png", line.pngPath, "headless: write the final frame (PNG)");
  auto* fileOption = app.add_option("FILE", line.filePath, "show FILE as the document");
  auto* encodingOption = app.add_option("--encoding", line.encoding, "FILE's encoding");
  app.add_flag("--binary", line.binary, "show FILE even when binary");
  // +N, as less and vim take it, is no option to the library: every
  // argument that starts with '+' (up to "--", and not the value of an
  // option) is taken out before the rest is parsed, so that a faulty one is
  // named rather than taken for FILE.
  std::vector<const char*> rest(argv, argv + std::min(argc, 1));
  std::string startText;  // the +N given; empty when none
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      rest.insert(rest.end(), argv + i, argv + argc);
      break;
    }
    if (argument.size() < 2 || argument[0] != '+') {
      rest.push_back(argv[i]);
      const CLI::Option* option = argument.starts_with('-') && argument.find('=') == argument.npos
                                      ? app.get_option_no_throw(std::string(argument))
                                      : nullptr;
      if (option != nullptr && option->get_type_size() != 0 && i + 1 < argc)
        rest.push_back(argv[++i]);
      continue;
    }
    const std::string_view digits = argument.substr(1);
    if (!startText.empty()) {
      return Refused(std::move(parsed),
                     Quoted(argument) + ": one start line only, and " + startText + " came first");
    }
    if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
      return Refused(std::move(parsed),
                     Quoted(argument) + ": +N wants the number of a line, as +20");
    }
    if (std::from_chars(digits.data(), digits.data() + digits.size(), line.firstLine).ec !=
        std::errc()) {
      return Refused(std::move(parsed), Quoted(argument) + ": too large a line number");
    }
    startText = argument;
  }
  const bool startGiven = !startText.empty();
  try {
    app.parse(static_cast<int>(rest.size()), rest.data());
  } catch (const CLI::ParseError& e) {
    // An unknown option leaves what follows it to be taken for FILE or
    // refused: it is the one to name.
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
      for (const std::string& extra : app.remaining()) {
        if (extra.size() > 1 && extra[0] == '-') {
          return Refused(std::move(parsed), UnknownOption(app, extra));
        }
      }
    }
    return Refused(std::move(parsed), QuotedMessage(e.what(), argc, argv));
  }
  if (help || version) {
    parsed.exitStatus = 0;
    parsed.out = help ? kHelp + ManualPointer() : std::string("vyx ") + VYX_VERSION + "\n";
    return parsed;
  }
  // An empty name is no name, not "here": the folder given by mistake.
  for (auto* option : {app.get_option("-C"), scriptOption, dumpOption, pngOption, fileOption}) {
    const std::vector<std::string>& given = option->results();
    if (std::find(given.begin(), given.end(), "") != given.end()) {
      return Refused(std::move(parsed), option->get_name() + " '': an empty name names nothing");
    }
  }
  line.host = window     ? HostChoice::kWindow
              : terminal ? HostChoice::kTerminal
              : headless ? HostChoice::kHeadless
                         : HostChoice::kAny;
  // Without a host option, the window's options choose the window and
  // --keep-screen the terminal, so that none is dropped by the default.
  if (line.host == HostChoice::kAny && (scaleOption->count() > 0 || fullscreenFlag->count() > 0)) {
    window = true;
    line.host = HostChoice::kWindow;
  } else if (line.host == HostChoice::kAny && keepScreenFlag->count() > 0) {
    line.host = HostChoice::kTerminal;
  }
  // --verbose chooses no host: it only lets the window's libraries speak.
  for (auto* option : {scaleOption, fullscreenFlag, verboseFlag}) {
    if ((terminal || headless) && option->count() > 0) {
      return Refused(std::move(parsed), option->get_name() + " is for the window only");
    }
  }
  if ((window || headless) && keepScreenFlag->count() > 0) {
    return Refused(std::move(parsed), "--keep-screen is for the terminal only");
  }
  for (auto* option :
       {scriptOption, clockOption, memoryOption, limitOption, dumpOption, pngOption}) {
    if (!headless && option->count() > 0) {
      return Refused(std::move(parsed), option->get_name() + " is for --headless runs only");
    }
  }
  if (line.filePath.empty() && (startGiven || encodingOption->count() > 0 || line.binary)) {
    return Refused(std::move(parsed), std::string(startGiven                    ? "+N"
                                                  : encodingOption->count() > 0 ? "--encoding"
                                                                                : "--binary") +
                                          " is for a FILE");
  }
  if (startGiven && line.firstLine == 0) return Refused(std::move(parsed), "+N counts from 1");
  if (line.filePath == "-" && line.scriptPath == "-") {
    return Refused(std::move(parsed), "standard input cannot be both the script and the FILE");
  }
  if (clockOption->count() > 0) {
    line.clockUs = ParseClock(clockText);
    if (!line.clockUs) {
      return Refused(std::move(parsed), "--clock wants HH:MM:SS, not '" + Quoted(clockText) + "'");
    }
  }
  return parsed;
}

}  // namespace hosts::launch
