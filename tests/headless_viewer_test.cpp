// Whole runs of the viewer under `vyx --headless`: the first page, the key
// rules on the bundled document, the end marker, the exit, and the host's
// own rules for scripts, limits and memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixture_files.h"
#include "support/format_model.h"
#include "support/headless_run.h"

namespace {

using namespace testing_support;

constexpr int kStatusAttr = 0x2B;  // light cyan on green

// The bundled document's lines, as the store holds them.
std::vector<std::string> DocumentLines() {
  return ModelLines(ReadBytes(BundledDocumentPath()));
}

// Holds while the range fits the text. A page shows 19 lines, yet the range spans 20 numbers: top
// 1 gives "1-20", so the second number is where PgDn leads.
std::string StatusRange(int top, int count) {
  return " Zobrazeny řádky " + std::to_string(top) + "-" + std::to_string(top + 19) + " z " +
         std::to_string(count) + " ";
}

// The first line in view, read back from the status row.
int TopFromStatus(const nlohmann::json& dump) {
  // The status text starts in column 10 and its words fill 17 cells, so the number starts in
  // column 27. stoi stops at the dash: "20-39" gives 20. With the end marker there it meets
  // letters and throws, so callers rule the marker out first.
  std::string field = TextAt(dump, 23, 27, 5);  // after " Zobrazeny řádky "
  return std::stoi(field);
}

bool MarkerShown(const nlohmann::json& dump) {
  return TextAt(dump, 23, 10, 30) == "       *  Konec textu  *      ";
}

TEST(HeadlessViewer, FirstPageOfTheBundledDocument) {
  std::vector<std::string> lines = DocumentLines();
  const int count = static_cast<int>(lines.size());
  ASSERT_GE(count, 120);
  VyxRun run = RunVyx(DirWithBundledDocument(), "wait 2000\n");
  // 124 is the host's status for a run stopped by its limit: the viewer was still showing its page
  // when the dump was taken.
  ASSERT_EQ(run.status, 124) << run.err;
  const nlohmann::json& d = run.dump;
  // The 17 cells of " Zobrazeny řádky " are counted by hand because size() counts UTF-8 bytes, and
  // ř and á take two each. The rest is ASCII: with 120 lines, "1-20 z 120 " adds 11, so the text
  // fills 28 cells and the frame goes on in column 38.
  const int cells = 17 + static_cast<int>(("1-20 z " + std::to_string(count) + " ").size());
  EXPECT_EQ(TextAt(d, 23, 10, cells), StatusRange(1, count));
  for (int c = 10; c < 10 + cells; ++c) EXPECT_EQ(AttrAt(d, 23, c), kStatusAttr) << c;
  EXPECT_EQ(TextAt(d, 23, 10 + cells, 5), "═════");
  EXPECT_EQ(TextAt(d, 23, 55, 10), " Strana:0 ");
  // Each line in the colour of the last colour code at or above it.
  int colour = 11;
  // A first byte from 200 to 215 is a colour code: 212 selects colour 12, attribute 0x2C on the
  // green page. It still takes up its cell, shown as a space, and the colour holds for later lines
  // until another code.
  for (int i = 1; i <= 19; ++i) {
    std::string line = lines[i - 1];
    auto first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
    if (first >= 200 && first <= 215) {
      colour = first - 200;
      line[0] = ' ';
    }
    for (int c = 0; c < 74; ++c) {
      int expected = c < static_cast<int>(line.size()) ? static_cast<unsigned char>(line[c]) : ' ';
      ASSERT_EQ(CharAt(d, i + 3, c + 4), expected) << "line " << i << " column " << c + 4;
      if (c < static_cast<int>(line.size())) {
        ASSERT_EQ(AttrAt(d, i + 3, c + 4), 0x20 | colour) << "line " << i;
      }
    }
  }
  EXPECT_FALSE(d["cursor"]["visible"].get<bool>()) << "the cursor is parked";
}

TEST(HeadlessViewer, EveryNavigationKeyMovesTheFirstLine) {
  const int count = static_cast<int>(DocumentLines().size());
  const int end = count - 19, last = count - 20;
  struct Case {
    const char* keys;
    int top;  // 0: the end position, with the marker
  };
  // PgDn moves by 19 lines, so two of them and Up go 1, 20, 39, 38. The capitals G, H, I, O, P and
  // Q have the character codes that are the scan codes of Home, Up, PgUp, End, Down and PgDn, and
  // act as those keys; the small letters do nothing.
  const Case cases[] = {
      {"PgDn", 20},
      {"Q", 20},
      {"Down", 2},
      {"P", 2},
      {"PgDn PgDn Up", 38},
      {"PgDn PgDn H", 38},
      {"PgDn PgDn PgUp", 20},
      {"PgDn PgDn I", 20},
      {"PgDn Home", 1},
      {"PgDn G", 1},
      {"End", 0},
      {"O", 0},
      {"End Up", last},
      {"End PgUp", end - 19},
      {"End Down", 0},
      {"End PgDn", 0},
      {"Up", 1},
      {"PgUp", 1},
      {"g h i o p q", 1},
      {"Left Right F1 Enter Tab Insert Delete a 0x47", 1},
  };
  for (const Case& c : cases) {
    // The steps end at 1700 ms, before the limit of 1800, so the dump shows the screen after the
    // last key has been handled.
    std::string script = "wait 1500\nkey " + std::string(c.keys) + "\nwait 200\n";
    VyxRun run = RunVyx(DirWithBundledDocument(), script, {"--limit", "1800"});
    ASSERT_FALSE(run.dump.is_null()) << run.err;
    if (c.top == 0) {
      EXPECT_TRUE(MarkerShown(run.dump)) << c.keys;
      // Only the low four bits, the text colour, are compared, over the marker's 30 cells.
      for (int col = 10; col < 40; ++col) EXPECT_EQ(AttrAt(run.dump, 23, col) & 0x0F, 5) << c.keys;
    } else if (std::string(c.keys).find("0x47") != std::string::npos) {
      EXPECT_EQ(TopFromStatus(run.dump), 1) << "0x47 is G: Home";
    } else {
      EXPECT_FALSE(MarkerShown(run.dump)) << c.keys;
      EXPECT_EQ(TopFromStatus(run.dump), c.top) << c.keys;
    }
  }
}

TEST(HeadlessViewer, EscSoundsTheToneAndLeavesABlankScreen) {
  VyxRun run = RunVyx(DirWithBundledDocument(), "wait 1500\nkey Esc\n");
  EXPECT_EQ(run.status, 255);
  const nlohmann::json& d = run.dump;
  EXPECT_EQ(d["exit_code"], 255);
  ASSERT_EQ(d["tones"].size(), 1u);
  EXPECT_EQ(d["tones"][0]["hz"], 400);
  EXPECT_DOUBLE_EQ(d["tones"][0]["ms"].get<double>(), 40.0);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(CharAt(d, r, c), ' ') << r << "," << c;
      ASSERT_EQ(AttrAt(d, r, c), 0x0F) << r << "," << c;
    }
  }
  EXPECT_EQ(d["cursor"]["col"], 1);
  EXPECT_EQ(d["cursor"]["row"], 1);
  EXPECT_TRUE(d["cursor"]["visible"].get<bool>());
  EXPECT_EQ(d["font"], "builtin");
  // The tone comes before the fade-out, which takes its 64 frames.
  double toneAt = d["tones"][0]["start_ms"].get<double>();
  // Measured from the tone's start, so its own 40 ms count too. The bound takes 63 frames of 14.2
  // ms, one fewer than the fade has: 934.6 ms in all.
  EXPECT_GT(d["time_ms"].get<double>() - toneAt, 40.0 + 63 * 14.2);
}

TEST(HeadlessViewer, KeysTypedDuringStartUpWaitAndAreTakenInOrder) {
  VyxRun run =
      RunVyx(DirWithBundledDocument(), "key PgDn PgDn Up\nwait 1500\n", {"--limit", "1500"});
  EXPECT_EQ(TopFromStatus(run.dump), 38);
}

TEST(HeadlessViewer, OutOfMemoryPrintsTheRuntimeErrorAndRunsNothing) {
  // 59199 and 59200 sit on either side of the smallest memory size that starts the program, so a
  // change in what it needs shows up here.
  VyxRun run = RunVyx(DirWithBundledDocument(), "", {"--memory", "59199"});
  EXPECT_EQ(run.status, 203);
  EXPECT_TRUE(run.out.starts_with("Runtime error 203 at ")) << run.out;
  EXPECT_TRUE(run.out.ends_with(".\r\n"));
  // The dump is written even for this failure and repeats the output exactly, carriage return
  // included. No writes and the built-in font show that it stopped before drawing.
  EXPECT_EQ(run.dump["stdout"], run.out);
  EXPECT_EQ(run.dump["font"], "builtin");
  EXPECT_EQ(run.dump["writes"], 0);
  EXPECT_TRUE(run.dump["tones"].empty());
  VyxRun enough = RunVyx(DirWithBundledDocument(), "", {"--memory", "59200", "--limit", "100"});
  EXPECT_EQ(enough.status, 124);
  EXPECT_TRUE(enough.out.empty());
}

TEST(HeadlessViewer, LimitStopsARunningProgram) {
  // The script is over at 100 ms, but running out of steps does not end the run; the limit does.
  // The program never exited itself, so its exit code is null while the host returns 124.
  VyxRun run = RunVyx(DirWithBundledDocument(), "wait 100\n", {"--limit", "700"});
  EXPECT_EQ(run.status, 124);
  EXPECT_TRUE(run.dump["exit_code"].is_null());
  EXPECT_DOUBLE_EQ(run.dump["time_ms"].get<double>(), 700.0);
}

TEST(HeadlessViewer, StepsAfterTheProgramEndsAreNotRun) {
  std::string dir = DirWithBundledDocument();
  // Esc ends the program during the long wait, so the dump step is never reached. Leftover steps
  // are no error: the status stays the program's own 255.
  VyxRun run = RunVyx(dir, "wait 1200\nkey Esc\nwait 5000\ndump " + dir + "/late.json\n");
  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(ReadBytes(dir + "/late.json").empty());
}

TEST(HeadlessScript, FaultyScriptsAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* script;
    const char* line;
  };
  // Blank and comment lines count towards the line number, as the third case shows. Where a good
  // line precedes the bad one, the null dump proves that the whole script is checked before its
  // first step.
  const Case cases[] = {
      {"wait 10\nfly 3\n", "line 2"},
      {"wait\n", "line 1"},
      {"# fine\n\nwait ten\n", "line 3"},
      {"wait -5\n", "line 1"},
      {"key Up Sideways\n", "line 1"},
      {"key\n", "line 1"},
      {"key 0xZZ\n", "line 1"},
      {"wait 1\nbreak now\n", "line 2"},
      {"dump\n", "line 1"},
      {"wait 1 2\n", "line 1"},
  };
  for (const Case& c : cases) {
    std::string dir = DirWithBundledDocument();
    VyxRun run = RunVyx(dir, c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << c.script << " → " << run.err;
    EXPECT_TRUE(run.dump.is_null()) << "nothing ran: " << c.script;
  }
}

TEST(HeadlessScript, CommentsBlankLinesAndKeyNamesAreAccepted) {
  VyxRun run = RunVyx(DirWithBundledDocument(),
                      "# start\n\n  wait 1500   # let it fade in\nkey pgdn\nwait 1.5\n",
                      {"--limit", "1700"});
  EXPECT_EQ(run.status, 124) << run.err;
  EXPECT_EQ(TopFromStatus(run.dump), 20);
}

TEST(HeadlessOptions, BadOptionsAndMissingScriptsAreClearErrors) {
  std::string dir = DirWithBundledDocument();
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--script", dir + "/no-such-script"},
      {"--headless", "--clock", "25:00:00"},
      {"--headless", "--clock", "9:5:5"},
      {"--headless", "--memory", "lots"},
      {"--script", dir + "/x"},
      {"--headless", "--terminal"},
      {"--frobnicate"},
      {"--headless", "--scale", "2"},
  };
  for (const auto& args : cases) {
    VyxRun run = RunVyxArgs(dir, args);
    // Status 2 means a refused command line, apart from 124 for the limit and 255 for the viewer's
    // own exit.
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_FALSE(run.err.empty()) << args.back();
  }
  VyxRun help = RunVyxArgs(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  VyxRun version = RunVyxArgs(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("vyx ")) << version.out;
}

}  // namespace
