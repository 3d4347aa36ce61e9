/*
 * Tells the user, in light red, that the data file was not found and the installation is
 * incomplete, then prompts in yellow for a key, beeps twice and ends the program. The texts are
 * converted to Kamenicky bytes at compile time, while the file name comes from
 * textstore::DataFileName, which must be set before the call.
 */
#include "viewer/missing_file_screen.h"

#include "console/text_console.h"
#include "pc/code_page.h"
#include "pc/dos.h"
#include "textstore/data_file.h"

namespace viewer {

namespace {

constexpr int kBeepHz = 1000;
constexpr int kBeepMs = 100;

constexpr auto kNotFound = pc::InKamenicky(u8"Nenalezen datový soubor ");
constexpr auto kIncomplete =
    pc::InKamenicky(u8"Instalace není úplná....prosím nainstalujte znovu.");
constexpr auto kPressAnyKey = pc::InKamenicky(u8"Stiskni libovolnou klávesu...");

}  // namespace

void ShowMissingFileScreen() {
  using namespace console;
  SetTextMode(kTextMode80x25);
  MoveCursor(1, 5);
  SetForeground(kLightRed);
  WriteText(kNotFound.View());
  WriteText(textstore::View(textstore::DataFileName));
  WriteChar('.');
  WriteLineEnd();
  WriteText(kIncomplete.View());
  WriteLineEnd();
  SetForeground(kYellow);
  WriteText("");
  WriteLineEnd();
  WriteText(kPressAnyKey.View());
  // Each round is 100 ms of tone and 100 ms of silence, so the key is read only after 400 ms.
  for (int beep = 0; beep < 2; ++beep) {
    StartTone(kBeepHz);
    Pause(kBeepMs);
    StopTone();
    Pause(kBeepMs);
  }
  ReadKeyByte();
  pc::DosTerminate(kMissingFileExitCode);
}

}  // namespace viewer
