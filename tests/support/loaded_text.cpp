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
  CurrentDir here(dir);
  pc::PowerOn({});
  console::StartConsole();
  console::SetTextMode(console::kTextMode80x25);
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
}

}  // namespace testing_support
