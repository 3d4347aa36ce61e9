#include "support/real_terminals.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "support/fixture_files.h"

namespace testing_support {

namespace {

// The core font that the X terminals draw with: cells of 9x15.
constexpr char kCoreFont[] = "-misc-fixed-medium-r-normal--15-140-75-75-c-90-iso10646-1";
// The fontconfig font of the others, at a size whose cells are whole pixels.
constexpr char kFontFamily[] = "DejaVu Sans Mono";

// Glyphs drawn without antialiasing, so that every pixel is a cell's own
// foreground or background, as in the headless frame.
constexpr char kSharpFonts[] =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
    "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
    "<match target=\"font\"><edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>"
    "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit></match>\n"
    "</fontconfig>\n";

// The columns are name, program, package, padX, padY, flatShades and antialiased: "st" is run as
// `stterm`, and its first cell begins 2 pixels in from the left and the top. A new row also needs
// a branch in RealTerminalCommand, or the command would contain no program.
constexpr RealTerminal kTerminals[] = {
    {"xterm", "xterm", "xterm", 0, 0, false, false},
    {"urxvt", "urxvt", "rxvt-unicode", 0, 0, false, false},
    {"pterm", "pterm", "pterm", 1, 1, false, false},
    {"st", "stterm", "stterm", 2, 2, false, false},
    {"mlterm", "mlterm", "mlterm", 0, 0, false, false},
    {"kitty", "kitty", "kitty", 0, 0, false, true},
    {"alacritty", "alacritty", "alacritty", 0, 0, true, false},
    {"konsole", "konsole", "konsole", 0, 0, false, false},
    {"qterminal", "qterminal", "qterminal", 0, 0, false, false},
    {"zutty", "zutty", "zutty", 0, 0, false, false},
    // A VTE terminal: VTE draws the cells inside a padding of a pixel.
    {"sakura", "sakura", "sakura", 1, 1, true, false},
};

// What the terminal starts from: settings, caches and fonts of the test's
// own, a UTF-8 locale whatever the machine's (xterm and urxvt take their
// encoding from it, and a fresh machine may have none), no variable of the
// desktop the tests may run in, GL drawn by Mesa's software renderer.
std::vector<std::string> Environment(const std::string& dir) {
  return {"env",
          "-u",
          "COLORTERM",
          "-u",
          "TMUX",
          "-u",
          "STY",
          "-u",
          "VTE_VERSION",
          "-u",
          "TERM_PROGRAM",
          "-u",
          "KONSOLE_VERSION",
          "-u",
          "WAYLAND_DISPLAY",
          "-u",
          "LANGUAGE",
          "LC_ALL=C.UTF-8",
          "HOME=" + dir,
          "XDG_CONFIG_HOME=" + dir + "/config",
          "XDG_DATA_HOME=" + dir + "/data",
          "XDG_CACHE_HOME=" + dir + "/cache",
          "XDG_RUNTIME_DIR=" + dir + "/runtime",
          "FONTCONFIG_FILE=" + dir + "/fonts.conf",
          "NO_AT_BRIDGE=1",
          "GSETTINGS_BACKEND=memory",
          "QT_QPA_PLATFORM=xcb",
          "LIBGL_ALWAYS_SOFTWARE=1",
          "GALLIUM_DRIVER=llvmpipe",
          "KITTY_CONFIG_DIRECTORY=" + dir + "/config/kitty"};
}

// Makes the parent directories first, because settings can lie several levels below `dir`, as in
// config/qterminal.org/qterminal.ini. Directories that exist already are no error.
void WriteSetting(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, text);
}

// What a terminal is started with: the launch, its folder, and the script it
// runs.
struct Launching {
  const TerminalLaunch& launch;
  std::string dir, rows, geometry, script;
};

using Words = std::vector<std::string>;

Words XtermWords(const Launching& l) {
  // Without colour operations xterm neither sets nor tells its palette.
  return {
      "xterm",    "-geometry",
      l.geometry, "-fn",
      kCoreFont,  "+sb",
      "-b",       "0",
      "-bw",      "0",
      "-tn",      "xterm-256color",
      "-xrm",     "XTerm*cursorBlink: false",
      "-xrm",     std::string("XTerm*allowColorOps: ") + (l.launch.colourOps ? "true" : "false")};
}

Words UrxvtWords(const Launching& l) {
  return {"urxvt", "-geometry", l.geometry, "-fn", kCoreFont, "+sb",
          "-b",    "0",         "-bw",      "0",   "-tn",     "rxvt-unicode-256color",
          "-bl"};
}

Words PtermWords(const Launching& l) {
  Words words{"pterm", "-geometry", l.geometry, "-fn", std::string("server:") + kCoreFont, "-sb-"};
  if (l.launch.term != nullptr) {
    words.insert(words.end(), {"-xrm", std::string("TerminalType: ") + l.launch.term});
  }
  return words;
}

Words StWords(const Launching& l) {
  return {"stterm", "-g", l.geometry, "-f",
          std::string(kFontFamily) + ":pixelsize=15:antialias=false:autohint=false"};
}

Words MltermWords(const Launching& l) {
  // Its own font settings: the core font of 9x15 cells for every character
  // set.
  WriteSetting(l.dir + "/.mlterm/font",
               "ISO10646_UCS4_1 = " + std::string(kCoreFont) + "\nDEFAULT = " + kCoreFont + "\n");
  Words words{"mlterm", "-g",         l.geometry,      "--sbmod=none", "--border=0", "-w",
              "15",     "--aa=false", "--blink=false", "-7",           "none"};
  if (l.launch.term != nullptr) words.push_back(std::string("--term=") + l.launch.term);
  return words;
}

// kitty runs the script as its own command, with no -e.
Words KittyWords(const Launching& l) {
  Words words{"kitty", "--config", "NONE"};
  for (const std::string& option :
       {std::string("font_family=") + kFontFamily, std::string("font_size=11"),
        std::string("window_padding_width=0"), std::string("cursor_blink_interval=0"),
        std::string("remember_window_size=no"), std::string("initial_window_width=80c"),
        "initial_window_height=" + l.rows + "c", std::string("placement_strategy=top-left"),
        std::string("enable_audio_bell=no"), std::string("update_check_interval=0"),
        std::string("shell_integration=disabled"), std::string("allow_remote_control=no")}) {
    words.insert(words.end(), {"-o", option});
  }
  words.insert(words.end(), {"sh", l.script});
  return words;
}

Words AlacrittyWords(const Launching& l) {
  WriteSetting(l.dir + "/alacritty.yml",
               "window:\n  dimensions:\n    columns: 80\n    lines: " + l.rows +
                   "\n  padding:\n    x: 0\n    y: 0\n  dynamic_padding: false\n"
                   "font:\n  normal:\n    family: " +
                   kFontFamily +
                   "\n  size: 11\ncursor:\n  blinking: Never\n"
                   "scrolling:\n  history: 0\n");
  return {"alacritty", "--config-file", l.dir + "/alacritty.yml"};
}

Words KonsoleWords(const Launching& l) {
  WriteSetting(l.dir + "/data/konsole/Test.profile",
               "[Appearance]\nAntiAliasFonts=false\nFont=" + std::string(kFontFamily) +
                   ",11,-1,5,50,0,0,0,0,0\nUseFontLineChararacters=false\n"
                   "[General]\nName=Test\nParent=FALLBACK/\nTerminalColumns=80\nTerminalRows=" +
                   l.rows +
                   "\nTerminalMargin=0\nTerminalCenter=false\nShowTerminalSizeHint=false\n"
                   "[Scrolling]\nScrollBarPosition=2\n"
                   "[Terminal Features]\nBlinkingCursorEnabled=false\n");
  WriteSetting(l.dir + "/config/konsolerc",
               "[Desktop Entry]\nDefaultProfile=Test.profile\n"
               "[KonsoleWindow]\nShowMenuBarByDefault=false\nRememberWindowSize=false\n"
               "[TabBar]\nTabBarVisibility=AlwaysHideTabBar\n");
  return {"konsole", "--nofork", "--hide-menubar", "--hide-tabbar", "--profile", "Test"};
}

Words QterminalWords(const Launching& l) {
  WriteSetting(
      l.dir + "/config/qterminal.org/qterminal.ini",
      "[General]\nfontFamily=" + std::string(kFontFamily) +
          "\nfontSize=11\nHideTabBarWithOneTab=true\nMenuVisible=false\n"
          "ScrollbarPosition=0\nTerminalMargin=0\nBorderless=true\n"
          "AskOnExit=false\nSavePosOnExit=false\nSaveSizeOnExit=true\n"
          "ShowCloseTabButton=false\nTabsPosition=0\nKeyboardCursorShape=0\n"
          "TerminalTransparency=0\nApplicationTransparency=0\nUseFontBoxDrawingChars=false\n"
          // Its window in pixels: 80 cells of 9x18 and the rows, a margin of 2
          // around them.
          "[MainWindow]\nsize=@Size(724 " +
          std::to_string(18 * l.launch.rows + 4) + ")\n");
  return {"qterminal"};
}

Words ZuttyWords(const Launching& l) {
  return {"zutty", "-geometry", l.geometry, "-border", "0", "-quiet", "-font", "9x18"};
}

// sakura runs the script as its own -x command line.
Words SakuraWords(const Launching& l) {
  // DejaVu Sans Mono at 11 points, no scroll bar and no tab bar, a steady
  // cursor.
  WriteSetting(l.dir + "/config/sakura/sakura.conf",
               "[sakura]\nfont=DejaVu Sans Mono 11\nscrollbar=false\nshow_tab_bar=multiple\n"
               "blinking_cursor=No\nless_questions=true\naudible_bell=No\nurgent_bell=No\n");
  return {"sakura", "-c", "80", "-r", l.rows, "-x", "sh " + l.script};
}

struct TerminalWords {
  const char* name;
  Words (*words)(const Launching&);
  bool runsScript;  // the words hold the command, no -e after them
};

constexpr TerminalWords kWords[] = {
    {"xterm", XtermWords, false},         {"urxvt", UrxvtWords, false},
    {"pterm", PtermWords, false},         {"st", StWords, false},
    {"mlterm", MltermWords, false},       {"kitty", KittyWords, true},
    {"alacritty", AlacrittyWords, false}, {"konsole", KonsoleWords, false},
    {"qterminal", QterminalWords, false}, {"zutty", ZuttyWords, false},
    {"sakura", SakuraWords, true},
};

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run.
const RealTerminal& RealTerminalNamed(const std::string& name) {
  for (const RealTerminal& terminal : kTerminals) {
    if (name == terminal.name) return terminal;
  }
  std::cerr << "no terminal named " << name << "\n";
  std::abort();
}

std::vector<std::string> RealTerminalCommand(const RealTerminal& terminal,
                                             const TerminalLaunch& launch, const std::string& dir,
                                             const std::string& script) {
  const std::string rows = std::to_string(launch.rows);
  std::filesystem::create_directories(dir + "/runtime");
  std::filesystem::permissions(dir + "/runtime", std::filesystem::perms::owner_all);
  WriteBytes(dir + "/fonts.conf", kSharpFonts);
  std::vector<std::string> args = Environment(dir);
  for (const TerminalWords& known : kWords) {
    if (terminal.name != std::string_view(known.name)) continue;
    const Words words = known.words({launch, dir, rows, "80x" + rows, script});
    args.insert(args.end(), words.begin(), words.end());
    if (!known.runsScript) args.insert(args.end(), {"-e", "sh", script});
    return args;
  }
  std::cerr << "no command for the terminal " << terminal.name << "\n";
  std::abort();
}

}  // namespace testing_support
