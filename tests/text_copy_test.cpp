#include "hosts/shared/text_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pc/power.h"

namespace {

// A screen of the viewer's shape: a clock row, a framed panel, a status row.
hosts::ScreenRows Screen(int firstLine, const std::string& clock = "12:00:00") {
  hosts::ScreenRows rows;
  rows.fill(std::string(80, ' '));
  // 7 + 63 + 8 + 2 makes 80 columns, which holds only for a clock of eight characters.
  rows[0] = "  Title" + std::string(63, ' ') + clock + "  ";
  for (int row = 3; row < 22; ++row) {
    const std::string line = "line " + std::to_string(firstLine + row - 3);
    // The padding counts bytes as columns, which works because the line is plain ASCII.
    rows[row] = "░║ " + line + std::string(74 - line.size(), ' ') + "║░";
  }
  rows[22] = "░╚══ Zobrazeny řádky " + std::to_string(firstLine) + " ══╝░";
  return rows;
}

TEST(TextCopy, AnnouncesOnlyWhatCameOntoTheScreen) {
  hosts::ScreenRows blank;
  blank.fill(std::string(80, ' '));
  struct Case {
    const char* what;
    hosts::ScreenRows before, now;
    std::string announced;
  };
  const Case cases[] = {
      {"nothing changed", Screen(1), Screen(1), ""},
      {"a clock tick", Screen(1), Screen(1, "12:00:01"), ""},
      // Rows 3-20 move up; the bottom row is new although like the one before.
      {"a step down: the line it brings, and the status", Screen(1), Screen(2),
       "line 20\nZobrazeny řádky 2"},
      {"a whole new page", Screen(1), Screen(101),
       "line 101\nline 102\nline 103\nline 104\nline 105\nline 106\nline 107\nline 108\n"
       "line 109\nline 110\nline 111\nline 112\nline 113\nline 114\nline 115\nline 116\n"
       "line 117\nline 118\nline 119\nZobrazeny řádky 101"},
      {"the first screen, frame glyphs left out", blank, Screen(1),
       "Title 12:00:00\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\n"
       "line 9\nline 10\nline 11\nline 12\nline 13\nline 14\nline 15\nline 16\nline 17\n"
       "line 18\nline 19\nZobrazeny řádky 1"},
      {"a screen cleared: nothing to read", Screen(1), blank, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::AnnouncedLines(c.before, c.now), c.announced) << c.what;
  }
}

TEST(TextCopy, OnlyAFewShortChangesAreUpdatesInPlace) {
  hosts::ScreenRows before;
  before.fill(std::string(80, ' '));
  for (int row : {5, 6, 7}) before[row] = "  0000000000" + std::string(68, ' ');
  hosts::ScreenRows now = before;
  // The last two zeros turn to spaces, so this row differs in 2 columns and row 6 in 1.
  now[5] = "  00000000" + std::string(70, ' ');  // 2 columns
  now[6] = "  0000000001" + std::string(68, ' ');
  EXPECT_EQ(hosts::AnnouncedLines(before, now), "") << "two rows in place";
  // A third changed row ends the silence for all three, though each change is as short as before.
  now[7] = "  0000000002" + std::string(68, ' ');
  EXPECT_EQ(hosts::AnnouncedLines(before, now), "00000000\n0000000001\n0000000002") << "three rows";
  // Starting again from the old screen leaves a single changed row, so only the width of its
  // change can decide.
  now = before;
  now[5] = "  1111111111" + std::string(68, ' ');  // 10 columns
  EXPECT_EQ(hosts::AnnouncedLines(before, now), "1111111111") << "one long change";
}

TEST(TextCopy, ARowThatTicksIsNotAnnouncedForItsTick) {
  hosts::RowFlags ticking{};
  hosts::NoteTickingRows(Screen(1), Screen(2), ticking);  // a step down ticks nothing
  EXPECT_EQ(ticking, hosts::RowFlags{});
  hosts::NoteTickingRows(Screen(1), Screen(1, "12:00:01"), ticking);
  hosts::RowFlags clock{};
  clock[0] = true;
  EXPECT_EQ(ticking, clock) << "a clock tick marks its row";
  struct Case {
    const char* what;
    hosts::ScreenRows before, now;
    std::string announced;
  };
  const Case cases[] = {
      {"a step down with the tick that waited", Screen(1), Screen(2, "12:00:03"),
       "line 20\nZobrazeny řádky 2"},
      {"the ticking row given a new title", Screen(1),
       [] {
         hosts::ScreenRows rows = Screen(1);
         rows[0] = "  Another title, long" + std::string(50, ' ') + "12:00:00  ";
         return rows;
       }(),
       "Another title, long 12:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::AnnouncedLines(c.before, c.now, ticking), c.announced) << c.what;
  }
  EXPECT_EQ(hosts::AnnouncedLines(Screen(1), Screen(2, "12:00:03")),
            "Title 12:00:03\nline 20\nZobrazeny řádky 2")
      << "a row not known to tick";
}

TEST(TextCopy, SpokenRowsLeaveTheFrameOut) {
  EXPECT_EQ(hosts::SpokenRow("░╚═══ Zobrazeny řádky 1-20 z 230 ═══ Strana:0 ═══╝░"),
            "Zobrazeny řádky 1-20 z 230 Strana:0");
  EXPECT_EQ(hosts::SpokenRow("░░░░░░░░"), "");
  EXPECT_EQ(hosts::SpokenRow("░║  Vítejte!   Čtete   ║░"), "Vítejte! Čtete");
}

TEST(TextCopy, AnUpdateInPlaceWaitsForItsTurnAndAnyOtherChangeIsCopiedAtOnce) {
  // The cases on either side of the limit follow this constant, but the tick at 1'000'000 is
  // refused only while the constant is larger than that.
  constexpr int64_t kTurn = hosts::kInPlaceCopyUs;
  struct Case {
    const char* what;
    hosts::ScreenRows copied, now;
    int64_t sinceCopyUs;
    bool due;
  };
  // Elapsed time alone makes nothing due, a small change is due from exactly kTurn on, and a step
  // down is due even at 0.
  const Case cases[] = {
      {"nothing changed, long ago", Screen(1), Screen(1), 10 * kTurn, false},
      {"a clock tick after a copy", Screen(1), Screen(1, "12:00:01"), 1'000'000, false},
      {"a clock tick just before its turn", Screen(1), Screen(1, "12:00:04"), kTurn - 1, false},
      {"a clock tick in its turn", Screen(1), Screen(1, "12:00:05"), kTurn, true},
      {"a step down right after a copy", Screen(1), Screen(2), 0, true},
      {"a step down, with a tick that waited", Screen(1), Screen(2, "12:00:03"), 3'000'000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::CopyDue(c.copied, c.now, c.sinceCopyUs), c.due) << c.what;
  }
}

TEST(TextCopy, RowsAreTheCellsThroughTheGlyphMeanings) {
  pc::PowerOn({});
  pc::adapter.text[4][0].character = 0xAC;  // ¼ in the built-in font
  pc::adapter.meanings[0xAD] = U'©';        // as a font load would set it
  pc::adapter.text[4][1].character = 0xAD;
  const hosts::ScreenRows rows = hosts::ScreenRowsOf(pc::adapter);
  // The row is 80 cells but 82 bytes, as each of the two glyphs takes two bytes in UTF-8.
  EXPECT_EQ(rows[4], "¼©" + std::string(78, ' '));
  EXPECT_EQ(rows[0], std::string(80, ' '));
}

}  // namespace
