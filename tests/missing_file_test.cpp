// The screen shown when the data file is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/unprivileged.h"

namespace {

using namespace testing_support;

// The three texts are 35, 50 and 29 characters long, one screen column each, which gives the
// lengths and column limits in ExpectMessage. A changed text needs those numbers changed too.
const std::string kRow5 = "Nenalezen datový soubor vyx!!!.TXT.";
const std::string kRow6 = "Instalace není úplná....prosím nainstalujte znovu.";
const std::string kRow8 = "Stiskni libovolnou klávesu...";

// Checks the whole 25 by 80 screen, not just the message, so stray output anywhere fails. An
// ASSERT here leaves only this helper; the calling test goes on.
void ExpectMessage(const nlohmann::json& d) {
  EXPECT_EQ(TextAt(d, 5, 1, 35), kRow5);
  EXPECT_EQ(TextAt(d, 6, 1, 50), kRow6);
  EXPECT_EQ(TextAt(d, 8, 1, 29), kRow8);
  EXPECT_EQ(CharAt(d, 5, 16), 0x98) << "ý as a Kamenický byte";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // Grey on black is the untouched screen, where the character must be a blank too. In the
      // coloured cells only the attribute is checked, as the text was compared above.
      int attr = 0x07;
      if ((r == 5 && c <= 35) || (r == 6 && c <= 50)) attr = 0x0C;
      if (r == 8 && c <= 29) attr = 0x0E;
      ASSERT_EQ(AttrAt(d, r, c), attr) << r << "," << c;
      bool written = attr != 0x07;
      if (!written) {
        ASSERT_EQ(CharAt(d, r, c), ' ') << r << "," << c;
      }
    }
  }
  EXPECT_EQ(d["font"], "builtin");
}

TEST(MissingFile, MessageBeepsAndAnyKeyEndsWithThirteen) {
  for (const char* key : {"x", "Up", "F1", "Esc"}) {
    std::string dir = MakeTempDir();
    // The beeps take 400 ms, so the dump at 1000 ms catches the program waiting for its key, and
    // the key comes after it.
    std::string script = "wait 1000\ndump " + dir + "/waiting.json\nkey " + key + "\n";
    VyxRun run = RunVyx(dir, script);
    EXPECT_EQ(run.status, 13) << key;
    nlohmann::json waiting = nlohmann::json::parse(ReadBytes(dir + "/waiting.json"));
    ExpectMessage(waiting);
    // The prompt fills columns 1 to 29, so the cursor stands right behind it.
    EXPECT_EQ(waiting["cursor"]["col"], 30);
    EXPECT_EQ(waiting["cursor"]["row"], 8);
    EXPECT_TRUE(waiting["cursor"]["visible"].get<bool>());
    ASSERT_EQ(waiting["tones"].size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(waiting["tones"][i]["hz"], 1000);
      EXPECT_DOUBLE_EQ(waiting["tones"][i]["ms"].get<double>(), 100.0);
    }
    // Start to start: 100 ms of tone, then 100 ms of silence.
    EXPECT_DOUBLE_EQ(waiting["tones"][1]["start_ms"].get<double>() -
                         waiting["tones"][0]["start_ms"].get<double>(),
                     200.0);
    // The message is still on the screen once the program has ended.
    ExpectMessage(run.dump);
  }
}

TEST(MissingFile, AKeyAlreadyWaitingEndsRightAfterTheBeeps) {
  VyxRun run = RunVyx(MakeTempDir(), "key Enter\n");
  EXPECT_EQ(run.status, 13);
  // Two beeps of 200 ms each, silence included, make 400 ms. The early key neither cuts them short
  // nor gets lost, which would leave the program waiting.
  double end = run.dump["time_ms"].get<double>();
  EXPECT_GE(end, 400.0);
  EXPECT_LT(end, 401.0);
}

TEST(MissingFile, BreakWritesCaretCBehindThePromptAndEndsWith255) {
  for (const char* when : {"wait 100", "wait 1000"}) {  // during the beeps, during the wait
    VyxRun run = RunVyx(MakeTempDir(), std::string(when) + "\nbreak\n");
    EXPECT_EQ(run.status, 255) << when;
    // ^C lands in columns 30 and 31, where the cursor waited, and takes the prompt's colour.
    // ExpectMessage would fail here, since it wants those cells blank.
    EXPECT_EQ(TextAt(run.dump, 8, 30, 2), "^C") << when;
    EXPECT_EQ(AttrAt(run.dump, 8, 30), 0x0E) << when;
    EXPECT_EQ(AttrAt(run.dump, 8, 31), 0x0E) << when;
  }
}

TEST(MissingFile, NameMatchIgnoresCaseButADirectoryIsMissing) {
  std::string found = MakeTempDir();
  WriteBytes(found + "/VYX!!!.txt", "hello\r\n");
  VyxRun run = RunVyx(found, "", {"--limit", "1500"});
  EXPECT_EQ(run.status, 124) << "the viewer runs";
  // The font tells the viewer from the missing-file screen, for which ExpectMessage wants
  // "builtin".
  EXPECT_EQ(run.dump["font"], "loaded");

  std::string directory = MakeTempDir();
  mkdir((directory + "/vyx!!!.TXT").c_str(), 0755);
  VyxRun missing = RunVyx(directory, "wait 500\nkey x\n");
  EXPECT_EQ(missing.status, 13);
  ExpectMessage(missing.dump);
}

// Of the files that bear the name in any letter case, the first usable one
// is the document: an unusable exact name does not hide it.
TEST(MissingFile, AnUnusableExactNameDoesNotHideAUsableOne) {
  // Two ways for the exact name to be unusable: a directory, and a link whose target does not
  // exist.
  for (bool dangling : {false, true}) {
    const std::string dir = MakeTempDir();
    if (dangling) {
      ASSERT_EQ(symlink("nowhere", (dir + "/vyx!!!.TXT").c_str()), 0);
    } else {
      mkdir((dir + "/vyx!!!.TXT").c_str(), 0755);
    }
    WriteBytes(dir + "/VYX!!!.TXT", "hello\r\n");
    VyxRun run = RunVyx(dir, "wait 1500\n", {"--limit", "1500"});
    EXPECT_EQ(run.status, 124) << "the viewer runs";
    EXPECT_EQ(TextAt(run.dump, 4, 4, 5), "hello");
  }
}

// When none is usable, the missing-file screen stays as the program draws
// it, and afterwards the host says why each was passed over, in the order
// they were tried: the exact name, then the others in byte order.
TEST(MissingFile, TheHostSaysWhyEachFileOfTheNameWasRefused) {
  // Static, so that the lambda below can use it without a capture.
  static std::string dir;
  dir = MakeTempDir();
  chmod(dir.c_str(), 0777);  // the run writes its script and dump here
  mkdir((dir + "/vyx!!!.TXT").c_str(), 0755);
  WriteBytes(dir + "/VYX!!!.TXT", "locked\r\n");
  // Mode 0 does not stop root from reading, so the refusal shows only in a run without privilege.
  chmod((dir + "/VYX!!!.TXT").c_str(), 0);
  ASSERT_EQ(mkfifo((dir + "/vyx!!!.txt").c_str(), 0644), 0);
  // The link leads to the FIFO, yet its refusal is reported under the link's own name.
  ASSERT_EQ(symlink("vyx!!!.txt", (dir + "/Vyx!!!.txt").c_str()), 0);
  const int status = RunUnprivileged([] {
    VyxRun run = RunVyx(dir, "wait 500\nkey x\n");
    // Capitals sort before small letters in byte order: "VY", then "Vy", then "vy". Only the start
    // of stderr is compared.
    const std::string expected =
        "vyx: vyx!!!.TXT: is a directory\n"
        "vyx: VYX!!!.TXT: Permission denied\n"
        "vyx: Vyx!!!.txt: not a regular file\n"
        "vyx: vyx!!!.txt: not a regular file\n";
    if (run.status != 13 || !run.err.starts_with(expected)) {
      std::fprintf(stderr, "status %d, stderr:\n%s", run.status, run.err.c_str());
      return 1;
    }
    ExpectMessage(run.dump);
    // Turns a failed expectation in ExpectMessage into the status that is checked below.
    return testing::Test::HasFailure() ? 1 : 0;
  });
  ASSERT_NE(status, kCannotDropRights);
  EXPECT_EQ(status, 0);
}

}  // namespace
