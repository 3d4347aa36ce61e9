// libFuzzer target: any file loads as the plain reading of the format says.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/format_model.h"
#include "support/loaded_text.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Created and entered once per process, so that the relative name given to Assign finds the file
  // written below.
  static const std::string dir = [] {
    std::string made = testing_support::MakeTempDir();
    if (chdir(made.c_str()) != 0) std::abort();
    return made;
  }();
  // Built with an explicit size, so zero bytes in the input reach the file.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  testing_support::WriteBytes(dir + "/vyx!!!.TXT", bytes);
  pc::PowerOn({});
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  textstore::LoadText();
  // Copied out as strings before ReleaseText, so the comparison does not depend on the released
  // store.
  std::vector<std::string> stored = testing_support::StoredLines();
  textstore::ReleaseText();
  if (stored != testing_support::ModelLines(bytes)) std::abort();
  return 0;
}
