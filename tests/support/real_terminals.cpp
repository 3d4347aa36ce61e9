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

void WriteSetting(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteBytes(path, text);
}

}  // namespace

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
  const std::string name = terminal.name, rows = std::to_string(launch.rows);
  const std::string geometry = "80x" + rows;
  std::filesystem::create_directories(dir + "/runtime");
  std::filesystem::permissions(dir + "/runtime", std::filesystem::perms::owner_all);
  WriteBytes(dir + "/fonts.conf", kSharpFonts);
  std::vector<std::string> args = Environment(dir);
  auto add = [&](std::initializer_list<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
  };
  if (name == "xterm") {
    // Without colour operations xterm neither sets nor tells its palette.
    add({"xterm", "-geometry", geometry, "-fn", kCoreFont, "+sb", "-b", "0", "-bw", "0", "-tn",
         "xterm-256color", "-xrm", "XTerm*cursorBlink: false", "-xrm",
         std::string("XTerm*allowColorOps: ") + (launch.colourOps ? "true" : "false")});
  } else if (name == "urxvt") {
    add({"urxvt", "-geometry", geometry, "-fn", kCoreFont, "+sb", "-b", "0", "-bw", "0", "-tn",
         "rxvt-unicode-256color", "-bl"});
  } else if (name == "pterm") {
    add({"pterm", "-geometry", geometry, "-fn", std::string("server:") + kCoreFont, "-sb-"});
    if (launch.term != nullptr) add({"-xrm", std::string("TerminalType: ") + launch.term});
  } else if (name == "st") {
    add({"stterm", "-g", geometry, "-f",
         std::string(kFontFamily) + ":pixelsize=15:antialias=false:autohint=false"});
  } else if (name == "mlterm") {
    // Its own font settings: the core font of 9x15 cells for every
    // character set.
    WriteSetting(dir + "/.mlterm/font",
                 "ISO10646_UCS4_1 = " + std::string(kCoreFont) + "\nDEFAULT = " + kCoreFont + "\n");
    add({"mlterm", "-g", geometry, "--sbmod=none", "--border=0", "-w", "15", "--aa=false",
         "--blink=false", "-7", "none"});
    if (launch.term != nullptr) add({std::string("--term=") + launch.term});
  } else if (name == "kitty") {
    add({"kitty",
         "--config",
         "NONE",
         "-o",
         std::string("font_family=") + kFontFamily,
         "-o",
         "font_size=11",
         "-o",
         "window_padding_width=0",
         "-o",
         "cursor_blink_interval=0",
         "-o",
         "remember_window_size=no",
         "-o",
         "initial_window_width=80c",
         "-o",
         "initial_window_height=" + rows + "c",
         "-o",
         "placement_strategy=top-left",
         "-o",
         "enable_audio_bell=no",
         "-o",
         "update_check_interval=0",
         "-o",
         "shell_integration=disabled",
         "-o",
         "allow_remote_control=no"});
    args.push_back("sh");
    args.push_back(script);
    return args;
  } else if (name == "alacritty") {
    WriteSetting(dir + "/alacritty.yml",
                 "window:\n  dimensions:\n    columns: 80\n    lines: " + rows +
                     "\n  padding:\n    x: 0\n    y: 0\n  dynamic_padding: false\n"
                     "font:\n  normal:\n    family: " +
                     kFontFamily +
                     "\n  size: 11\ncursor:\n  blinking: Never\n"
                     "scrolling:\n  history: 0\n");
    add({"alacritty", "--config-file", dir + "/alacritty.yml"});
  } else if (name == "konsole") {
    WriteSetting(dir + "/data/konsole/Test.profile",
                 "[Appearance]\nAntiAliasFonts=false\nFont=" + std::string(kFontFamily) +
                     ",11,-1,5,50,0,0,0,0,0\nUseFontLineChararacters=false\n"
                     "[General]\nName=Test\nParent=FALLBACK/\nTerminalColumns=80\nTerminalRows=" +
                     rows +
                     "\nTerminalMargin=0\nTerminalCenter=false\nShowTerminalSizeHint=false\n"
                     "[Scrolling]\nScrollBarPosition=2\n"
                     "[Terminal Features]\nBlinkingCursorEnabled=false\n");
    WriteSetting(dir + "/config/konsolerc",
                 "[Desktop Entry]\nDefaultProfile=Test.profile\n"
                 "[KonsoleWindow]\nShowMenuBarByDefault=false\nRememberWindowSize=false\n"
                 "[TabBar]\nTabBarVisibility=AlwaysHideTabBar\n");
    add({"konsole", "--nofork", "--hide-menubar", "--hide-tabbar", "--profile", "Test"});
  } else if (name == "qterminal") {
    WriteSetting(
        dir + "/config/qterminal.org/qterminal.ini",
        "[General]\nfontFamily=" + std::string(kFontFamily) +
            "\nfontSize=11\nHideTabBarWithOneTab=true\nMenuVisible=false\n"
            "ScrollbarPosition=0\nTerminalMargin=0\nBorderless=true\n"
            "AskOnExit=false\nSavePosOnExit=false\nSaveSizeOnExit=true\n"
            "ShowCloseTabButton=false\nTabsPosition=0\nKeyboardCursorShape=0\n"
            "TerminalTransparency=0\nApplicationTransparency=0\nUseFontBoxDrawingChars=false\n"
            // Its window in pixels: 80 cells of 9x18 and the rows, a margin of 2
            // around them.
            "[MainWindow]\nsize=@Size(724 " +
            std::to_string(18 * launch.rows + 4) + ")\n");
    add({"qterminal"});
  } else if (name == "zutty") {
    add({"zutty", "-geometry", geometry, "-border", "0", "-quiet", "-font", "9x18"});
  } else if (name == "sakura") {
    // DejaVu Sans Mono at 11 points, no scroll bar and no
    // tab bar, a steady cursor.
    WriteSetting(dir + "/config/sakura/sakura.conf",
                 "[sakura]\nfont=DejaVu Sans Mono 11\nscrollbar=false\nshow_tab_bar=multiple\n"
                 "blinking_cursor=No\nless_questions=true\naudible_bell=No\nurgent_bell=No\n");
    add({"sakura", "-c", "80", "-r", rows, "-x", "sh " + script});
    return args;
  }
  add({"-e", "sh", script});
  return args;
}

}  // namespace testing_support
