// vyx: the text viewer on its emulated PC, shown by one of the hosts.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/headless_host.h"
#include "hosts/script.h"
#include "hosts/terminal_host.h"
#include "hosts/window_host.h"
#include "viewer/program_entry.h"

namespace {

constexpr int kUsageStatus = 2;

// HH:MM:SS as microseconds since midnight.
bool ParseClock(const std::string& text, int64_t& us) {
  int hour, minute, second;
  char end;
  if (text.size() != 8 ||
      std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) {
    return false;
  }
  if (hour > 23 || minute > 59 || second > 59 || text[2] != ':' || text[5] != ':') return false;
  us = ((hour * 60LL + minute) * 60 + second) * 1'000'000;
  return true;
}

bool ReadScript(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "vyx: %s\nTry 'vyx --help'.\n", message.c_str());
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "vyx: a full-screen viewer of the Czech document vyx!!!.TXT in the current directory.\n"
      "Keys: Up, Down, PgUp, PgDn, Home, End (or G H I O P Q), Esc to leave."};
  app.set_version_flag("--version", std::string("vyx ") + VYX_VERSION);
  bool window = false, terminal = false, headless = false, fullscreen = false;
  int scale = 0;
  std::string scriptPath, clockText, dumpPath, pngPath;
  int64_t memory = pc::kDefaultMemoryLimit, limitMs = hosts::kDefaultLimitMs;
  auto* windowFlag = app.add_flag("--window", window, "show the PC in a window");
  auto* terminalFlag = app.add_flag("--terminal", terminal, "show the PC in this terminal");
  auto* headlessFlag =
      app.add_flag("--headless", headless, "run a script in machine time, show nothing");
  windowFlag->excludes(terminalFlag)->excludes(headlessFlag);
  terminalFlag->excludes(headlessFlag);
  auto* scaleOption = app.add_option("--scale", scale, "window: initial scale of the 720x400 frame")
                          ->check(CLI::Range(1, 8));
  auto* fullscreenFlag = app.add_flag("--fullscreen", fullscreen, "window: start in full screen");
  auto* scriptOption = app.add_option("--script", scriptPath, "headless: the script to run");
  auto* clockOption =
      app.add_option("--clock", clockText, "headless: time of day at power-on (12:00:00)");
  auto* memoryOption = app.add_option("--memory", memory, "headless: bytes the program may take")
                           ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  auto* limitOption = app.add_option("--limit", limitMs, "headless: machine-time limit in ms")
                          ->check(CLI::Range(int64_t{0}, int64_t{1} << 40));
  auto* dumpOption = app.add_option("--dump", dumpPath, "headless: write the final state (JSON)");
  auto* pngOption = app.add_option("--png", pngPath, "headless: write the final frame (PNG)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageStatus;
  }

  for (auto* option : {scaleOption, fullscreenFlag}) {
    if ((terminal || headless) && option->count() > 0) {
      return Usage(option->get_name() + " is for the window only");
    }
  }
  for (auto* option :
       {scriptOption, clockOption, memoryOption, limitOption, dumpOption, pngOption}) {
    if (!headless && option->count() > 0) {
      return Usage(option->get_name() + " is for --headless runs only");
    }
  }

  if (headless) {
    hosts::HeadlessRun run;
    run.power.memoryLimit = memory;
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
    return hosts::RunHeadless(run, viewer::ProgramEntry);
  }
  // No host option: the window where a desktop is reachable, else the terminal.
  if (window || (!terminal && hosts::DesktopReachable())) {
    return hosts::RunWindow(viewer::ProgramEntry, hosts::WindowOptions{scale, fullscreen});
  }
  return hosts::RunTerminal(viewer::ProgramEntry);
}
