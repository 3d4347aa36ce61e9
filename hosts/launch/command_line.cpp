#include "hosts/launch/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "hosts/launch/manual_pointer.h"
#include "hosts/shared/excerpt.h"
#include "language/sentence.h"
#include "language/translation.h"

namespace hosts::launch {

namespace {

using language::Sentence;
using language::Tr;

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
  return meant.empty() ? Sentence(Tr("unknown option %s"), Quoted(argument).c_str())
                       : Sentence(Tr("unknown option %s; did you mean %s?"),
                                  Quoted(argument).c_str(), meant.c_str());
}

// Takes the result by value and hands it back with status and text set. Whatever line holds by
// then does not matter, since main() returns on a set exitStatus before it reads line.
ParsedCommandLine Refused(ParsedCommandLine parsed, const std::string& message) {
  parsed.exitStatus = kUsageStatus;
  parsed.err = UsageMessage(message);
  return parsed;
}

std::size_t Index(HostChoice host) {
  return static_cast<std::size_t>(host);
}

// What the command line gives that CommandLine does not keep.
struct Given {
  bool help = false, version = false;
  std::array<bool, 4> named = {};  // by HostChoice: the host options given
  std::string clockText;           // --clock as given
  std::string startText;           // the +N given; empty when none
};

CLI::Option* AddFlag(CLI::App& app, std::string_view name, bool& flag) {
  const OptionText& text = Described(name).text;
  return app.add_flag(LibraryNames(text), flag, text.meaning);
}

template <typename Value>
CLI::Option* AddOption(CLI::App& app, std::string_view name, Value& value) {
  const OptionText& text = Described(name).text;
  return app.add_option(LibraryNames(text), value, text.meaning);
}

void SetUpOptions(CLI::App& app, CommandLine& line, Given& given) {
  app.set_help_flag();  // the help page instead of the option library's
  AddFlag(app, "--help", given.help);
  AddFlag(app, "--version", given.version);
  AddOption(app, "-C", line.folders)
      ->type_name("DIR")
      ->allow_extra_args(false)  // one folder each time -C is given
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  std::vector<CLI::Option*> hostFlags;
  for (const OptionRow& row : Options()) {
    if (row.group != OptionGroup::kHosts) continue;
    CLI::Option* flag = AddFlag(app, LibraryNames(row.text), given.named[Index(row.host)]);
    for (CLI::Option* before : hostFlags) before->excludes(flag);
    hostFlags.push_back(flag);
  }
  AddFlag(app, "--keep-screen", line.keepScreen);
  AddOption(app, "--scale", line.scale)->check(CLI::Range(1, 8));
  AddFlag(app, "--fullscreen", line.fullscreen);
  AddFlag(app, "--verbose", line.verbose);
  AddOption(app, "--script", line.scriptPath);
  AddOption(app, "--clock", given.clockText);
  AddOption(app, "--memory", line.memory)->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  AddOption(app, "--limit", line.limitMs)->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  AddOption(app, "--dump", line.dumpPath);
  AddOption(app, "--png", line.pngPath);
  app.add_option("FILE", line.filePath, "show FILE as the document");
  AddOption(app, "--encoding", line.encoding);
  AddFlag(app, "--binary", line.binary);
  AddFlag(app, "--watch", line.watch);
}

// +N, as less and vim take it, is no option to the library: every
// argument that starts with '+' (up to "--", and not the value of an
// option) is taken out into `given` and `line`, the rest into `rest`, so
// that a faulty one is named rather than taken for FILE. The refusal's
// message, or empty.
std::string TakeStartLine(int argc, const char* const* argv, const CLI::App& app,
                          std::vector<const char*>& rest, Given& given, CommandLine& line) {
  rest.assign(argv, argv + std::min(argc, 1));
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
    if (!given.startText.empty()) {
      return Sentence(Tr("%s: one start line only, and %s came first"), Quoted(argument).c_str(),
                      given.startText.c_str());
    }
    if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
      return Sentence(Tr("%s: +N wants the number of a line, as +20"), Quoted(argument).c_str());
    }
    if (std::from_chars(digits.data(), digits.data() + digits.size(), line.firstLine).ec !=
        std::errc()) {
      return Sentence(Tr("%s: too large a line number"), Quoted(argument).c_str());
    }
    given.startText = argument;
  }
  return {};
}

// The host that the options name, or kAny.
HostChoice NamedHost(const Given& given) {
  for (const OptionRow& row : Options()) {
    if (row.group == OptionGroup::kHosts && given.named[Index(row.host)]) return row.host;
  }
  return HostChoice::kAny;
}

bool IsGiven(const CLI::App& app, const OptionRow& row) {
  return app.get_option(LibraryNames(row.text))->count() > 0;
}

// The host the options name; without one, the one that an option given for
// it chooses (the window's before the terminal's), so that none is dropped
// by the default.
HostChoice ChosenHost(const CLI::App& app, const Given& given) {
  if (const HostChoice named = NamedHost(given); named != HostChoice::kAny) return named;
  for (const HostChoice host : {HostChoice::kWindow, HostChoice::kTerminal}) {
    for (const OptionRow& row : Options()) {
      if (row.host == host && row.choosesHost && IsGiven(app, row)) return host;
    }
  }
  return HostChoice::kAny;
}

// The refusal of an option given for another host than the one run, or
// empty. Without a host option, one that chooses no host may be for either
// default host (the terminal or the window, never the headless run).
std::string OtherHostsOption(const CLI::App& app, const CommandLine& line, const Given& given) {
  const HostChoice named = NamedHost(given);
  for (const HostChoice owner :
       {HostChoice::kWindow, HostChoice::kTerminal, HostChoice::kHeadless}) {
    for (const OptionRow& row : Options()) {
      if (row.group == OptionGroup::kHosts || row.host != owner || !IsGiven(app, row)) continue;
      const HostChoice host = named != HostChoice::kAny || row.choosesHost ? line.host : named;
      if (host == owner || (host == HostChoice::kAny && owner != HostChoice::kHeadless)) continue;
      return Sentence(owner == HostChoice::kWindow     ? Tr("%s is for the window only")
                      : owner == HostChoice::kTerminal ? Tr("%s is for the terminal only")
                                                       : Tr("%s is for --headless runs only"),
                      app.get_option(LibraryNames(row.text))->get_name().c_str());
    }
  }
  return {};
}

// The refusal of what the options ask together, once parsed, or empty.
std::string Contradiction(const CLI::App& app, const CommandLine& line, const Given& given) {
  // An empty name is no name, not "here": the folder given by mistake.
  for (const char* name : {"-C", "--script", "--dump", "--png", "FILE"}) {
    const CLI::Option* option = app.get_option(name);
    const std::vector<std::string>& values = option->results();
    if (std::find(values.begin(), values.end(), "") != values.end()) {
      return Sentence(Tr("%s '': an empty name names nothing"), option->get_name().c_str());
    }
  }
  if (std::string refusal = OtherHostsOption(app, line, given); !refusal.empty()) return refusal;
  const bool startGiven = !given.startText.empty();
  const bool encodingGiven = app.get_option("--encoding")->count() > 0;
  if (line.filePath.empty() && (startGiven || encodingGiven || line.binary || line.watch)) {
    return Sentence(Tr("%s is for a FILE"), startGiven      ? "+N"
                                            : encodingGiven ? "--encoding"
                                            : line.binary   ? "--binary"
                                                            : "--watch");
  }
  if (line.watch && line.filePath == "-") return Tr("--watch is for a FILE, not standard input");
  if (startGiven && line.firstLine == 0) return Tr("+N counts from 1");
  if (line.filePath == "-" && line.scriptPath == "-") {
    return Tr("standard input cannot be both the script and the FILE");
  }
  return {};
}

}  // namespace

std::string UsageMessage(const std::string& message) {
  return Sentence(Tr("vyx: %s\nTry 'vyx --help'.\n"), message.c_str());
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  CLI::App app{"vyx"};
  Given given;
  SetUpOptions(app, line, given);
  std::vector<const char*> rest;
  if (std::string refusal = TakeStartLine(argc, argv, app, rest, given, line); !refusal.empty()) {
    return Refused(std::move(parsed), refusal);
  }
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
    return Refused(std::move(parsed), InLocalesWords(QuotedMessage(e.what(), argc, argv)));
  }
  if (given.help || given.version) {
    parsed.exitStatus = 0;
    parsed.out =
        given.help ? HelpPage() + ManualPointer() : std::string("vyx ") + VYX_VERSION + "\n";
    return parsed;
  }
  line.host = ChosenHost(app, given);
  if (std::string refusal = Contradiction(app, line, given); !refusal.empty()) {
    return Refused(std::move(parsed), refusal);
  }
  if (app.get_option("--clock")->count() > 0) {
    line.clockUs = ParseClock(given.clockText);
    if (!line.clockUs) {
      return Refused(std::move(parsed), Sentence(Tr("--clock wants HH:MM:SS, not '%s'"),
                                                 Quoted(given.clockText).c_str()));
    }
  }
  return parsed;
}

}  // namespace hosts::launch
