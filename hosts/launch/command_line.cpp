/*
 * Turns the argument vector into either a filled CommandLine for main() to act on or an exit
 * status with the text to print. ParseCommandLine binds CLI11 options to the fields of its result,
 * takes +N out by hand, lets the library parse the rest and then checks the combinations itself.
 * The order matters: a parse error comes before help and version, those before the empty-name
 * check, and the host is settled before the options bound to one host are judged. Refusals leave
 * through Refused, and the library's own messages pass through Bounded first.
 */
#include "hosts/launch/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hosts/launch/manual_pointer.h"
#include "hosts/shared/excerpt.h"

namespace hosts {

namespace {

// A plain comparison takes a negative char, such as a UTF-8 byte, as no digit; std::isdigit would
// be undefined for it. ParseCommandLine also passes this to std::all_of for +N.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// HH:MM:SS, two digits each (no sign, no blank), as microseconds since
// midnight.
std::optional<int64_t> ParseClock(const std::string& text) {
  // The size is tested first, so that the indexes 2 and 5 here and up to 7 in the loop are in
  // range.
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  int fields[3];
  for (int i = 0; i < 3; ++i) {
    const char high = text[static_cast<size_t>(i) * 3], low = text[static_cast<size_t>(i) * 3 + 1];
    if (!IsDigit(high) || !IsDigit(low)) return std::nullopt;
    fields[i] = (high - '0') * 10 + (low - '0');
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  // 60LL lifts the sum to 64 bits: 23:59:59 is 86,399 seconds, and 86,399,000,000 microseconds
  // would not fit a 32-bit int.
  return ((fields[0] * 60LL + fields[1]) * 60 + fields[2]) * 1'000'000;
}

constexpr size_t kMessageBytes = 240;  // one line, after "vyx: "

// CLI11's messages quote the arguments they refuse whole, and may repeat
// what it made of them (a flag given 100,000 times, as "true,true,..."):
// each long argument (or its value after '=') and each long word is cut
// down to an excerpt, and the message to one line.
std::string Bounded(std::string message, int argc, const char* const* argv) {
  std::vector<std::string> tokens;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    tokens.push_back(argument);
    const size_t equals = argument.find('=');
    if (equals != std::string::npos) tokens.push_back(argument.substr(equals + 1));
  }
  // Longest first: a whole argument must be found before its own value, or a shorter argument
  // inside it, is cut and breaks the match. It also lets the loop below stop at the first token
  // short enough to stay.
  std::sort(tokens.begin(), tokens.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& token : tokens) {
    if (token.size() <= kExcerptBytes) break;
    const std::string excerpt = Excerpt(token);
    for (size_t at = message.find(token); at != std::string::npos;
         at = message.find(token, at + excerpt.size())) {
      message.replace(at, token.size(), excerpt);
    }
  }
  std::string words;
  for (size_t start = 0; start <= message.size();) {
    // Without another space find gives npos, and min turns it into the end of the message; start
    // then becomes size() + 1 and ends the loop.
    const size_t end = std::min(message.find(' ', start), message.size());
    words += Excerpt(std::string_view(message).substr(start, end - start));
    if (end < message.size()) words += ' ';
    start = end + 1;
  }
  return Excerpt(words, kMessageBytes);
}

// Takes the result by value and hands it back with status and text set. Whatever line holds by
// then does not matter, since main() returns on a set exitStatus before it reads line.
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
  // CLI11 keeps references to these fields and writes them during app.parse, so parsed must not be
  // moved from before that.
  CommandLine& line = parsed.line;
  CLI::App app{"vyx"};
  app.set_help_flag();  // kHelp instead of the option library's page
  bool help = false, version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  bool window = false, terminal = false, headless = false;
  std::string clockText;
  // -C a -C b gives {"a", "b"}. Without allow_extra_args(false) a vector option would also swallow
  // the words after DIR, FILE among them.
  app.add_option("-C", line.folders, "run in DIR instead of the current folder")
      ->type_name("DIR")
      ->allow_extra_args(false)  // one folder each time -C is given
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  auto* windowFlag = app.add_flag("--window", window, "show the PC in a window");
  auto* terminalFlag = app.add_flag("--terminal", terminal, "show the PC in this terminal");
  auto* headlessFlag =
      app.add_flag("--headless", headless, "run a script in machine time, show nothing");
  // Exclusion works both ways, so these calls cover the three pairs, and at most one of the three
  // booleans is true after the parse.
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
  // The upper bound of 2^40 ms keeps main()'s limitMs * 1000 near 1.1e15, well within int64_t.
  auto* limitOption = app.add_option("--limit", line.limitMs, "headless: machine-time limit in ms")
                          ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  auto* dumpOption =
      app.add_option("--dump", line.dumpPath, "headless: write the final state (JSON)");
  auto* pngOption = app.add_option("--png", line.pngPath, "headless: write the final frame (PNG)");
  auto* fileOption = app.add_option("FILE", line.filePath, "show FILE as the document");
  auto* encodingOption = app.add_option("--encoding", line.encoding, "FILE's encoding");
  app.add_flag("--binary", line.binary, "show FILE even when binary");
  // +N, as less and vim take it, is no option to the library: it is taken
  // out before the rest is parsed.
  std::vector<const char*> rest(argv, argv + argc);
  // Adding argc > 0 skips the program's name, or nothing when argc is 0. Only the first match is
  // taken. A lone "+", "+5x" or "./+5" does not match and stays an ordinary argument.
  const auto startLine = std::find_if(rest.begin() + (argc > 0), rest.end(), [](const char* a) {
    return a[0] == '+' && a[1] != '\0' && std::all_of(a + 1, a + std::strlen(a), IsDigit);
  });
  // Noted now because the erase below invalidates startLine.
  const bool startGiven = startLine != rest.end();
  if (startGiven) {
    const std::string digits = *startLine + 1;
    // Up to 12 digits fit 64 bits; longer numbers become SIZE_MAX, since std::stoull would throw
    // once the value overflows.
    line.firstLine = digits.size() > 12 ? SIZE_MAX : std::stoull(digits);
    rest.erase(startLine);
  }
  try {
    app.parse(static_cast<int>(rest.size()), rest.data());
  } catch (const CLI::ParseError& e) {
    return Refused(std::move(parsed), Bounded(e.what(), argc, argv));
  }
  // Reached only when the parse succeeded: --help --scale 9 is a usage error, but --help --script
  // x without --headless still prints the help. With both flags help wins. An exitStatus of 0
  // counts as set, so main() ends then too.
  if (help || version) {
    parsed.exitStatus = 0;
    parsed.out = help ? kHelp + ManualPointer() : std::string("vyx ") + VYX_VERSION + "\n";
    return parsed;
  }
  // An empty name is no name, not "here": the folder given by mistake.
  for (auto* option : {app.get_option("-C"), scriptOption, dumpOption, pngOption, fileOption}) {
    // results() is read instead of the bound field, because the field is empty both for an absent
    // option and for an empty argument.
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
    // The flag follows the choice, so that the checks below treat an implied window like a named
    // one: --scale 2 --keep-screen is refused.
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
    // These options do not imply their host: --script x alone is refused.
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
  // count() and not the text decides, so --clock "" is refused too. Without --clock clockUs stays
  // empty and main() leaves the default time of day.
  if (clockOption->count() > 0) {
    line.clockUs = ParseClock(clockText);
    if (!line.clockUs) {
      return Refused(std::move(parsed), "--clock wants HH:MM:SS, not '" + Excerpt(clockText) + "'");
    }
  }
  return parsed;
}

}  // namespace hosts
