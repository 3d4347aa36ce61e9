// A freshly powered PC with a text loaded, ready for the page view.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// "line 1", "line 2", ... each with a CR LF.
std::string NumberedLines(int count);

// Powers the PC on, starts the console in mode 3 and loads `bytes` as the
// data file; the caller releases the store with textstore::ReleaseText.
void PowerOnWithText(const std::string& bytes);

// The lines in the store now, slot 1 first.
std::vector<std::string> StoredLines();

}  // namespace testing_support
