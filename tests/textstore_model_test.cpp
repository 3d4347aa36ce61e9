// The load against a plain byte-at-a-time reading of the format, over many
// files made at random from the bytes that matter, with long runs so that
// whole reads are skipped.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/format_model.h"
#include "support/loaded_text.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

namespace {

using namespace testing_support;

std::string RandomFile(std::mt19937& random) {
  static const char kBytes[] = {'\r', '\n', '\x1A', 'a', '\0', '\xC8', '\t', ' '};
  std::uniform_int_distribution<int> pick(0, sizeof kBytes - 1), run(1, 400), pieces(0, 12);
  std::string bytes;
  for (int n = pieces(random); n > 0; --n) {
    char byte = kBytes[pick(random)];
    // Line ends and 26 come one at a time; characters in runs.
    int count = byte == '\r' || byte == '\n' || byte == '\x1A' ? 1 : run(random);
    bytes.append(static_cast<size_t>(count), byte);
  }
  return bytes;
}

TEST(TextStoreModel, LoadAgreesWithTheFormatReadByteByByte) {
  std::string dir = MakeTempDir();
  CurrentDir here(dir);
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  std::mt19937 random(20261222);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = RandomFile(random);
    WriteBytes(dir + "/vyx!!!.TXT", bytes);
    pc::PowerOn({});
    textstore::LoadText();
    std::vector<std::string> stored = testing_support::StoredLines();
    textstore::ReleaseText();
    ASSERT_EQ(stored, ModelLines(bytes)) << "file " << i << " of " << bytes.size() << " bytes";
  }
}

}  // namespace
