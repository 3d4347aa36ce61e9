// The key rules that move the first line in view, at the bounds that the
// rules compute, and what each key leaves in the status row.
#include <gtest/gtest.h>

#include <string>

#include "console/text_console.h"
#include "pc/adapter.h"
#include "pc/power.h"
#include "support/loaded_text.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"
#include "viewer/viewer_run.h"

namespace {

using namespace viewer;

void LoadLines(int count) {
  // The text stays loaded for the caller, who has to call ReleaseText when done.
  testing_support::PowerOnWithText(testing_support::NumberedLines(count));
}

// The key rules of one pass, from `top`.
int16_t AfterKey(int16_t top, uint8_t key) {
  // Both inputs of ApplyKey are set directly, so a case does not depend on where the one before it
  // ended. The key must be used up afterwards, even one that does nothing.
  topLine = top;
  keyCode = key;
  ApplyKey();
  EXPECT_EQ(keyCode, kNoKey);
  return topLine;
}

bool MarkerShown() {
  std::string row;
  // Columns count from 1 and the cells from 0, so columns 10 to 39 are cells 9 to 38, the 30
  // characters of the string below.
  for (int c = 10; c < 40; ++c) row += static_cast<char>(pc::adapter.text[22][c - 1].character);
  return row == "       *  Konec textu  *      ";
}

struct KeyCase {
  int16_t from;
  uint8_t key;
  int16_t to;
  bool marker;  // the end-of-text marker is in the status row afterwards
};

void RunCases(int lines, const std::vector<KeyCase>& cases) {
  // One load serves all the rows, and the screen carries over between them. A row without the
  // marker that follows one with it therefore also checks that the marker is taken away again.
  LoadLines(lines);
  for (const KeyCase& c : cases) {
    EXPECT_EQ(AfterKey(c.from, c.key), c.to)
        << lines << " lines, from " << c.from << " key " << int(c.key);
    EXPECT_EQ(MarkerShown(), c.marker)
        << lines << " lines, from " << c.from << " key " << int(c.key);
  }
  textstore::ReleaseText();
}

TEST(KeyRules, HundredLines) {
  RunCases(100, {
                    {1, kScanHome, 1, false},
                    {50, kScanHome, 1, false},
                    {1, kScanUp, 1, false},
                    {50, kScanUp, 49, false},
                    {81, kScanUp, 80, false},  // from the end position: the last page
                    {1, kScanPgUp, 1, false},
                    {10, kScanPgUp, 1, false},
                    {81, kScanPgUp, 62, false},
                    {1, kScanDown, 2, false},
                    {80, kScanDown, 81, true},
                    {81, kScanDown, 81, true},
                    {61, kScanPgDn, 80, false},
                    {62, kScanPgDn, 81, true},
                    {81, kScanPgDn, 81, true},
                    {1, kScanEnd, 81, true},
                    {81, kScanEnd, 81, true},
                });
}

TEST(KeyRules, TwentyOneLines) {
  RunCases(21, {
                   {1, kScanDown, 2, true},
                   {1, kScanPgDn, 2, true},
                   {1, kScanEnd, 2, true},
                   {2, kScanUp, 1, false},
                   {2, kScanPgUp, 1, false},
                   {2, kScanHome, 1, false},
               });
}

// Shorter texts end at 2 after the one page from line 1.
TEST(KeyRules, ShortTexts) {
  for (int lines : {1, 5, 19, 20}) {
    RunCases(lines, {
                        {1, kScanDown, 2, true},
                        {1, kScanPgDn, 2, true},
                        {1, kScanEnd, 2, true},
                        {2, kScanUp, 1, false},
                        {2, kScanPgUp, 1, false},
                        {2, kScanDown, 2, true},
                    });
  }
}

TEST(KeyRules, CapitalLettersActAsTheNavigationKeysAndOthersDoNothing) {
  LoadLines(100);
  const std::pair<char, int16_t> letters[] = {{'G', 1},  {'H', 49}, {'I', 31},
                                              {'O', 81}, {'P', 51}, {'Q', 69}};
  for (auto [letter, to] : letters) {
    EXPECT_EQ(AfterKey(50, static_cast<uint8_t>(letter)), to) << letter;
  }
  // Taken after the letters have drawn, so that the comparison covers only the keys below. An
  // unchanged top line alone would not reveal a needless redraw.
  uint64_t writes = pc::adapter.writes;
  for (uint8_t key : {uint8_t('g'), uint8_t('h'), uint8_t('q'), uint8_t(' '), uint8_t(75),
                      uint8_t(77), uint8_t(59), kNoKey, uint8_t(32)}) {
    EXPECT_EQ(AfterKey(50, key), 50) << int(key);
  }
  EXPECT_EQ(pc::adapter.writes, writes) << "other keys draw nothing";
  textstore::ReleaseText();
}

}  // namespace
