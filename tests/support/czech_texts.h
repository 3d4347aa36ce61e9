// The Czech texts that people bring to vyx: the same three lines in every
// encoding and line end a Czech text comes in. `vyx FILE` is tested on them
// (text_file_test.cpp), and the page on the same table (vyx_czech_texts
// writes it for tests/web/node_test.py).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The three lines: every Czech and Slovak letter.
extern const std::vector<std::string> kCzechLines;

// `utf8` in `encoding`, through iconv itself (the test's own conversion).
std::string Encoded(const std::string& utf8, const char* encoding);
// `utf8` in Kamenický, by the PC's code page table.
std::string InKamenicky(const std::string& utf8);
std::string Joined(const std::vector<std::string>& lines, const std::string& end);

struct CzechText {
  std::string label;  // "CP852, line end of 2 byte(s)"
  std::string bytes;
};

// kCzechLines in UTF-8 (with and without a byte-order mark), Windows-1250,
// ISO 8859-2, CP852, Kamenický and UTF-16 of both byte orders with a mark,
// each with LF, CR LF and CR after every line, in the encoding's own code
// units. Every one is shown as kCzechLines, and detected for sure.
std::vector<CzechText> CzechTexts();

}  // namespace testing_support
