// vyx: the text viewer on its emulated PC, shown by one of the hosts.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless_host.h"
#include "hosts/script.h"
#include "hosts/terminal_host.h"
#include "hosts/user_document.h"
#include "hosts/window_module.h"
#include "pc/dos.h"
#include "viewer/missing_file_screen.h"
#include "viewer/program_entry.h"

namespace {

constexpr int kUsageStatus = 2;
// For a FILE that cannot be served; a script that cannot be read ends as a usage error instead,
// with kUsageStatus.
constexpr int kUnreadableFileStatus = 1;

// HH:MM:SS as microseconds since midnight.
bool ParseClock(const std::string& text, int64_t& us) {
  int hour, minute, second;
  char end;
  // Exactly 3 conversions means that nothing follows the seconds: a leftover character would fill
  // end and make it 4. The size test also keeps text[2] and text[5] below in range. On failure us
  // stays untouched.
  if (text.size() != 8 ||
      std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) {
    return false;
  }
  // sscanf skips blanks before a number, so the places of the colons are checked as well: "
  // 1:2:03" yields three numbers from 8 characters, but has a digit at index 2.
  if (hour > 23 || minute > 59 || second > 59 || text[2] != ':' || text[5] != ':') return false;
  // 60LL is needed early in the day already: 01:02:03 is 3,723 seconds, and 3,723,000,000
  // microseconds exceed a 32-bit int.
  us = ((hour * 60LL + minute) * 60 + second) * 1'000'000;
  return true;
}

bool ReadScript(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  // For an empty file this sets failbit on content, not on in, so the script reads as empty text
  // and not as a failure.
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

// The program's status, after the reasons why files of the document's name
// could not be used, and one line for whoever met the missing-file screen
// without knowing where vyx looks.
int Ended(int status) {
  // The refusals are read after the host has returned, as each caller passes the host's result in;
  // the status itself goes back unchanged.
  if (status == viewer::kMissingFileExitCode) {
    for (const pc::Refusal& refusal : pc::dos.refusals) {
      std::fprintf(stderr, "vyx: %s: %s\n", refusal.name.c_str(), refusal.reason.c_str());
    }
    std::fprintf(stderr, "%s\n", hosts::MissingDocumentHint(viewer::kDataFileName).c_str());
  }
  return status;
}

// The help page, for a person: 80 columns, the options grouped by host.
constexpr const char* kHelp =
    R"(Usage: vyx [-C DIR] [--terminal | --window | --headless] [OPTION]... [FILE]
       vyx --help | --version

Shows the Czech document vyx!!!.TXT of the current folder on a full-screen
VGA text display of an emulated DOS PC. With FILE, shows FILE instead: a data
file as it is, a UTF-8 text converted as vyx-pack would.

Hosts (the window on a desktop, else the terminal, when none is named):
      --window         the PC in a window, with sound
      --terminal       the PC in this terminal, in real time
      --headless       a script in machine time, nothing shown

Options:
  -C DIR               run in DIR instead of the current folder (as make -C)
  -h, --help           show this help and exit
  -V, --version        show the version and exit
Terminal:
      --keep-screen    leave the last screen standing at the end, as on DOS
Window:
      --scale N        the initial scale of the 720x400 frame, 1 to 8
      --fullscreen     start in full screen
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

Manual: man vyx, man vyx-pack.
)";

int Usage(const std::string& message) {
  std::fprintf(stderr, "vyx: %s\nTry 'vyx --help'.\n", message.c_str());
  return kUsageStatus;
}

}  // namespace

// Works in a fixed order: parse, answer help or version, enter the -C folders, refuse options of
// other hosts, load FILE, start one host. The folders must come before FILE, the script and the
// output paths are used, because chdir changes what relative names mean.
int main(int argc, char** argv) {
  CLI::App app{"vyx"};
  app.set_help_flag();  // kHelp instead of the option library's page
  bool help = false, version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  bool window = false, terminal = false, headless = false, fullscreen = false, keepScreen = false;
  // 0 stands for no --scale: the range check below refuses it as a given value.
  int scale = 0;
  std::string scriptPath, clockText, dumpPath, pngPath;
  int64_t memory = pc::kDefaultMemoryLimit, limitMs = hosts::kDefaultLimitMs;
  std::vector<std::string> folders;
  // The vector keeps the folders in the order given, which the chdir loop relies on: -C a -C b
  // ends in a/b.
  app.add_option("-C", folders, "run in DIR instead of the current folder")
      ->type_name("DIR")
      ->allow_extra_args(false)  // one folder each time -C is given
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  auto* windowFlag = app.add_flag("--window", window, "show the PC in a window");
  auto* terminalFlag = app.add_flag("--terminal", terminal, "show the PC in this terminal");
  auto* headlessFlag =
      app.add_flag("--headless", headless, "run a script in machine time, show nothing");
  // The two lines cover all three pairs, so later code may take window, terminal and headless as
  // mutually exclusive.
  windowFlag->excludes(terminalFlag)->excludes(headlessFlag);
  terminalFlag->excludes(headlessFlag);
  auto* keepScreenFlag =
      app.add_flag("--keep-screen", keepScreen, "terminal: leave the last screen standing");
  auto* scaleOption = app.add_option("--scale", scale, "window: initial scale of the 720x400 frame")
                          ->check(CLI::Range(1, 8));
  auto* fullscreenFlag = app.add_flag("--fullscreen", fullscreen, "window: start in full screen");
  auto* scriptOption = app.add_option("--script", scriptPath, "headless: the script to run");
  auto* clockOption =
      app.add_option("--clock", clockText, "headless: time of day at power-on (12:00:00)");
  auto* memoryOption = app.add_option("--memory", memory, "headless: bytes the program may take")
                           ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  // The 2^40 ceiling also keeps the later limitMs * 1000 from overflowing: about 1.1e15 fits
  // int64_t.
  auto* limitOption = app.add_option("--limit", limitMs, "headless: machine-time limit in ms")
                          ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  auto* dumpOption = app.add_option("--dump", dumpPath, "headless: write the final state (JSON)");
  auto* pngOption = app.add_option("--png", pngPath, "headless: write the final frame (PNG)");
  std::string filePath;
  app.add_option("FILE", filePath, "show FILE as the document");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  // Answered before any folder is entered, so -C missing --help still prints the page. An error in
  // the parse has already ended the run by then.
  if (help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (version) {
    std::printf("vyx %s\n", VYX_VERSION);
    return 0;
  }

  // As make -C and git -C: each folder taken from the one before, and every
  // relative path on the command line from the last.
  for (const std::string& folder : folders) {
    if (chdir(folder.c_str()) != 0) {
      return Usage("-C " + folder + ": " + std::strerror(errno));
    }
  }

  // Without a named host these pass, and take effect only if the window is chosen below.
  for (auto* option : {scaleOption, fullscreenFlag}) {
    if ((terminal || headless) && option->count() > 0) {
      return Usage(option->get_name() + " is for the window only");
    }
  }
  if ((window || headless) && keepScreenFlag->count() > 0) {
    return Usage("--keep-screen is for the terminal only");
  }
  // Stricter than the checks above: headless must be named, so --clock alone is refused.
  for (auto* option :
       {scriptOption, clockOption, memoryOption, limitOption, dumpOption, pngOption}) {
    if (!headless && option->count() > 0) {
      return Usage(option->get_name() + " is for --headless runs only");
    }
  }

  pc::PowerConfig power;
  if (!filePath.empty()) {
    std::string error;
    if (!hosts::ServeUserFile(filePath, viewer::kDataFileName, power.served, error)) {
      std::fprintf(stderr, "vyx: %s\n", error.c_str());
      return kUnreadableFileStatus;
    }
  }

  if (headless) {
    hosts::HeadlessRun run;
    // The copy carries what ServeUserFile put in power.served; it comes first so that the memory
    // limit and the clock set below are not overwritten.
    run.power = power;
    run.power.memoryLimit = memory;
    // Milliseconds to microseconds: --limit 60000 becomes 60,000,000.
    run.limitUs = limitMs * 1000;
    run.dumpPath = dumpPath;
    run.pngPath = pngPath;
    if (!clockText.empty() && !ParseClock(clockText, run.power.timeOfDayUs)) {
      return Usage("--clock wants HH:MM:SS, not '" + clockText + "'");
    }
    if (!scriptPath.empty()) {
      std::string text, error;
      if (!ReadScript(scriptPath, text)) return Usage("cannot read script " + scriptPath);
      if (!hosts::ParseScript(text, run.steps, error)) {
        return Usage(scriptPath + ": " + error);
      }
    }
    return Ended(hosts::RunHeadless(run, viewer::ProgramEntry));
  }
  // No host option: the window where a desktop is reachable, else the
  // terminal, also when the window host is not installed.
  if (window || (!terminal && hosts::DesktopMayBeReachable())) {
    std::string error;
    const hosts::WindowModule* module = hosts::LoadWindowModule(error);
    // A module that fails to load is fatal only for --window; otherwise its error is dropped and
    // the terminal takes over.
    if (module == nullptr && window) {
      std::fprintf(stderr, "vyx: %s\n", error.c_str());
      return hosts::kNoWindowModuleStatus;
    }
    // With --window the module is run without asking desktopReachable, so a window asked for by
    // name does not turn into the terminal.
    if (module != nullptr && (window || module->desktopReachable())) {
      return Ended(
          module->run(viewer::ProgramEntry, hosts::WindowOptions{scale, fullscreen}, power));
    }
  }
  return Ended(hosts::RunTerminal(viewer::ProgramEntry, power,
                                  keepScreen));  // --terminal, or no desktop
}
