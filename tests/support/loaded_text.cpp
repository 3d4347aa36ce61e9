/*
 * Brings the text store to a loaded state through a data file in a temporary folder, and copies
 * its lines back out.
 */
#include "support/loaded_text.h"

#include "console/text_console.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

namespace testing_support {

std::string NumberedLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

void PowerOnWithText(const std::string& bytes) {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", bytes);
  // The file is named without its folder, so dir must stay current until LoadText has run.
  CurrentDir here(dir);
  pc::PowerOn({});
  console::StartConsole();
  console::SetTextMode(console::kTextMode80x25);
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
}

std::vector<std::string> StoredLines() {
  std::vector<std::string> lines;
  for (int k = 1; k <= textstore::lineCount; ++k) {
    const uint8_t* slot = textstore::LineSlot(k);
    // Byte 0 of a slot holds the length and the text follows it.
    lines.emplace_back(reinterpret_cast<const char*>(slot + 1), slot[0]);
  }
  return lines;
}

}  // namespace testing_support
