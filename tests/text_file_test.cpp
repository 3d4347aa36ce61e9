// The texts people bring to `vyx FILE`: every common encoding and line end,
// long lines, texts longer than the viewer holds, standard input, binary
// files, FIFOs and files without end. Checked on the screen the PC shows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "pack/format.h"
#include "pack/text_encoding.h"
#include "pack/wrap.h"
#include "pc/code_page.h"
#include "pc/utf8.h"
#include "support/czech_texts.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/pty_session.h"

namespace {

using testing_support::CzechTexts;
using testing_support::Encoded;
using testing_support::InKamenicky;
using testing_support::Joined;
using testing_support::kCzechLines;
using testing_support::MakeTempDir;
using testing_support::ReadBytes;
using testing_support::RunProgramIn;
using testing_support::RunVyx;
using testing_support::TextAt;
using testing_support::WriteBytes;

constexpr int kFirstTextRow = 4, kPageRows = 19, kTextColumn = 4, kPanelWidth = 73;

// The panel's lines as the screen shows them, trailing blanks dropped.
std::vector<std::string> PanelLines(const nlohmann::json& dump) {
  std::vector<std::string> lines;
  for (int row = kFirstTextRow; row < kFirstTextRow + kPageRows; ++row) {
    std::string line = TextAt(dump, row, kTextColumn, kPanelWidth);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

testing_support::VyxRun Show(const std::string& dir, const std::vector<std::string>& args) {
  return RunVyx(dir, "wait 2500\n", [&] {
    std::vector<std::string> all = {"--limit", "2500"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }());
}

TEST(TextFile, EveryEncodingAndLineEndShowsTheCzechLetters) {
  const std::string dir = MakeTempDir();
  for (const auto& [label, bytes] : CzechTexts()) {
    WriteBytes(dir + "/czech.txt", bytes);
    const auto run = Show(dir, {"czech.txt"});
    ASSERT_EQ(run.status, 124) << label << ": " << run.err;
    const std::vector<std::string> shown = PanelLines(run.dump);
    for (size_t i = 0; i < kCzechLines.size(); ++i) {
      EXPECT_EQ(shown[i], kCzechLines[i]) << label;
    }
    EXPECT_EQ(shown[3], "") << label;
    EXPECT_EQ(run.err, "") << label << ": sure of these";
  }
}

// A short text does not tell Windows-1250 from ISO 8859-2: the guess is
// named, and --encoding settles it.
TEST(TextFile, AnUnsureGuessIsNamedAndEncodingOverridesIt) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/short.txt", Encoded("Dobrý den, pane Čížku.\n", "ISO-8859-2"));
  const auto guessed = Show(dir, {"short.txt"});
  ASSERT_EQ(guessed.status, 124) << guessed.err;
  EXPECT_EQ(std::count(guessed.err.begin(), guessed.err.end(), '\n'), 1) << guessed.err;
  EXPECT_EQ(guessed.err.rfind("vyx: short.txt: read as ", 0), 0u) << guessed.err;
  EXPECT_NE(guessed.err.find("assumed (--encoding NAME"), std::string::npos) << guessed.err;

  const auto told = Show(dir, {"--encoding", "ISO-8859-2", "short.txt"});
  ASSERT_EQ(told.status, 124) << told.err;
  EXPECT_EQ(PanelLines(told.dump)[0], "Dobrý den, pane Čížku.");
  EXPECT_EQ(told.err, "");

  const auto unknown = Show(dir, {"--encoding", "NO-SUCH-SET", "short.txt"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown encoding \"NO-SUCH-SET\""), std::string::npos) << unknown.err;
  EXPECT_TRUE(unknown.dump.is_null());
}

// Every page of a long text, from Home to End, as the viewer pages it: a
// page that overlaps the lines before it (the last one) adds what is new.
std::vector<std::string> AllShownLines(const std::string& dir, const std::string& file, int pages) {
  std::string script = "wait 2500\n";
  for (int page = 0; page < pages; ++page) {
    script += "dump page" + std::to_string(page) + ".json\nkey PgDn\nwait 200\n";
  }
  script += "key End\nwait 200\ndump page" + std::to_string(pages) + ".json\n";
  const auto run = RunVyx(dir, script, {"--limit", std::to_string(3000 + pages * 250), file});
  EXPECT_EQ(run.status, 124) << run.err;
  std::vector<std::string> lines;
  for (int page = 0; page <= pages; ++page) {
    const std::vector<std::string> shown = PanelLines(
        nlohmann::json::parse(ReadBytes(dir + "/page" + std::to_string(page) + ".json")));
    size_t overlap = std::min(shown.size(), lines.size());
    while (overlap > 0 && !std::equal(shown.begin(), shown.begin() + static_cast<long>(overlap),
                                      lines.end() - static_cast<long>(overlap))) {
      --overlap;
    }
    lines.insert(lines.end(), shown.begin() + static_cast<long>(overlap), shown.end());
  }
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Long lines wrap at a word, a longer word is broken, tabs reach every
// eighth column: every word of the text is on the screen, none cut.
TEST(TextFile, LongLinesWrapAndNothingIsCut) {
  const std::string dir = MakeTempDir();
  std::string text;
  const std::string longWord(150, 'x');
  for (int i = 0; i < 60; ++i) {
    text += "Line " + std::to_string(i) +
            " of a licence, where each sentence runs on past the edge of the panel, "
            "as in a text that a person wrote without a break,\tand a tab " +
            (i % 10 == 0 ? longWord : std::string("word")) + " end" + std::to_string(i) + "\n";
  }
  WriteBytes(dir + "/long.txt", text);
  const std::vector<std::string> shown = AllShownLines(dir, "long.txt", 12);
  std::string all;
  for (const std::string& line : shown) all += line + "\n";
  EXPECT_EQ(Words(all).size(), Words(text).size() + 6 * 2)
      << "each 150-letter word is broken over three lines";
  std::string joinedWords, textWords;
  for (const std::string& w : Words(all)) joinedWords += w;
  for (const std::string& w : Words(text)) textWords += w;
  EXPECT_EQ(joinedWords, textWords);
  // A break comes after a whole word, and no tab reaches the screen.
  EXPECT_EQ(all.find("senten\n"), std::string::npos);
  EXPECT_EQ(all.find('\t'), std::string::npos);
  for (const std::string& line : shown) EXPECT_LE(line.size(), 73u * 2) << line;
}

// The GNU GPL, version 3, as Debian ships it: 14 of its lines are longer
// than the panel, and not one of its characters may be lost.
TEST(TextFile, TheGplLosesNothing) {
  const std::string gpl = ReadBytes("/usr/share/common-licenses/GPL-3");
  ASSERT_FALSE(gpl.empty()) << "base-files ships /usr/share/common-licenses/GPL-3";
  const std::string dir = MakeTempDir();
  const std::vector<std::string> shown = AllShownLines(dir, "/usr/share/common-licenses/GPL-3", 37);
  std::string all;
  for (const std::string& line : shown) all += line + "\n";
  const auto visible = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return c > ' '; });
  };
  EXPECT_EQ(visible(all), visible(gpl));
  EXPECT_EQ(Words(all), Words(gpl));
}

TEST(TextFile, ALongerTextSaysWhatWasLeftOutAndPlusNStartsThere) {
  const std::string dir = MakeTempDir();
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "line " + std::to_string(i) + "\n";
  WriteBytes(dir + "/thousand.txt", text);
  const auto whole = Show(dir, {"thousand.txt"});
  ASSERT_EQ(whole.status, 124);
  EXPECT_EQ(PanelLines(whole.dump)[0], "line 1");
  EXPECT_EQ(whole.err,
            "vyx: thousand.txt: the text from line 799 of 1000 on was left out (the viewer "
            "holds 798 lines); vyx +799 thousand.txt starts there\n");

  const auto rest =
      RunVyx(dir, "wait 2500\nkey End\nwait 300\n", {"--limit", "3000", "+799", "thousand.txt"});
  ASSERT_EQ(rest.status, 124) << rest.err;
  EXPECT_EQ(PanelLines(rest.dump).back(), "line 1000");
  EXPECT_EQ(rest.err, "");
  const auto start = Show(dir, {"+799", "thousand.txt"});
  EXPECT_EQ(PanelLines(start.dump)[0], "line 799");

  // Counted alike in another encoding, with CR and CR LF line ends, up to a
  // DOS text's end mark, also far past the lines the viewer holds.
  std::string dos;
  const std::string padding(60, '.');
  for (int i = 1; i <= 3000; ++i) {
    dos +=
        "\xF8\xE1"
        "dek " +
        std::to_string(i) + padding + (i % 2 ? "\r" : "\r\n");
  }
  WriteBytes(dir + "/dos.txt", dos + "\x1A" + "after the end\r\n");
  const auto counted = Show(dir, {"--encoding", "WINDOWS-1250", "dos.txt"});
  EXPECT_EQ(PanelLines(counted.dump)[0], "řádek 1" + padding);
  EXPECT_NE(counted.err.find("from line 799 of 3000 on"), std::string::npos) << counted.err;

  const auto zero = Show(dir, {"+0", "thousand.txt"});
  EXPECT_EQ(zero.status, 2);
  const auto alone = Show(dir, {"+5"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_NE(alone.err.find("+N is for a FILE"), std::string::npos) << alone.err;
}

// A line longer than all the viewer holds is shown as far as it fits: the
// note says what of it was shown and what was left out, and where +N
// starts at the lines after it.
TEST(TextFile, ALineLongerThanTheViewerHoldsIsSaidToBeCut) {
  std::string longLine;
  for (int i = 0; i < 20'000; ++i) longLine += "word ";  // over 1,300 lines wrapped
  struct Case {
    const char* name;
    std::string text;
    std::string firstShown;  // the panel's first line
    std::string note;        // after "vyx: long.txt: "
  };
  std::string before797;
  for (int i = 1; i <= 797; ++i) before797 += "short " + std::to_string(i) + "\n";
  const std::string holds = " left out (the viewer holds 798 lines)";
  const Case cases[] = {
      {"the whole text one line", longLine, "word",
       "line 1 of 1 was cut after the first 798 lines it wraps to; the rest of it was" + holds},
      {"lines before and after it", "one\ntwo\n" + longLine + "\nfour\nfive\n", "one",
       "line 3 of 5 was cut after the first 796 lines it wraps to; the rest of it and lines 4 "
       "to 5 were" +
           holds + "; vyx +4 long.txt starts after it"},
      {"room for one line of it", before797 + longLine + "\nlast\n", "short 1",
       "line 798 of 799 was cut after the first line it wraps to; the rest of it and line 799 "
       "were" +
           holds + "; vyx +799 long.txt starts after it"},
  };
  const std::string dir = MakeTempDir();
  for (const Case& c : cases) {
    WriteBytes(dir + "/long.txt", c.text);
    const auto run = Show(dir, {"long.txt"});
    ASSERT_EQ(run.status, 124) << c.name << ": " << run.err;
    EXPECT_EQ(PanelLines(run.dump)[0].substr(0, c.firstShown.size()), c.firstShown) << c.name;
    EXPECT_EQ(run.err, "vyx: long.txt: " + c.note + "\n") << c.name;
  }
  const auto after = Show(dir, {"+799", "long.txt"});
  EXPECT_EQ(PanelLines(after.dump)[0], "last");
  EXPECT_EQ(after.err, "");
}

TEST(TextFile, MinusReadsStandardInput) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/s", "wait 2500\n");
  WriteBytes(dir + "/latin2.txt", Encoded(Joined(kCzechLines, "\r\n"), "ISO-8859-2"));
  const auto run =
      RunProgramIn(dir, "/bin/sh",
                   {"-c",
                    std::string("exec \"$0\" --headless --script s --limit 2500 --dump d.json - "
                                "< latin2.txt"),
                    VYX_BINARY});
  ASSERT_EQ(run.status, 124) << run.err;
  const auto dump = nlohmann::json::parse(ReadBytes(dir + "/d.json"));
  for (size_t i = 0; i < kCzechLines.size(); ++i) EXPECT_EQ(PanelLines(dump)[i], kCzechLines[i]);

  const auto piped = RunProgramIn(
      dir, "/bin/sh",
      {"-c", "printf 'z roury\\n' | \"$0\" --headless --script s --limit 2500 --dump d.json -",
       VYX_BINARY});
  ASSERT_EQ(piped.status, 124) << piped.err;
  EXPECT_EQ(PanelLines(nlohmann::json::parse(ReadBytes(dir + "/d.json")))[0], "z roury");
}

TEST(TextFile, ABinaryFileIsRefusedUnlessAskedFor) {
  const std::string dir = MakeTempDir();
  struct Case {
    const char* name;
    std::string bytes;
    bool binary;
  };
  std::string controls;
  for (int i = 0; i < 300; ++i) controls += "\x01\x02\x03\x04 a";
  const Case cases[] = {
      {"nul.bin", std::string("ELF\0\0\0text", 10), true},
      {"controls.bin", controls, true},
      {"late-nul.txt", std::string(70 * 1024, 'a') + std::string(1, '\0'), false},
      {"text.txt", "Ahoj\tsvěte\f\n\x1b\n", false},
  };
  for (const Case& c : cases) {
    WriteBytes(dir + "/" + c.name, c.bytes);
    const auto run = Show(dir, {c.name});
    if (c.binary) {
      EXPECT_EQ(run.status, 2) << c.name;
      EXPECT_EQ(run.err, "vyx: " + std::string(c.name) +
                             ": looks like a binary file (NUL bytes or mostly control "
                             "characters); --binary shows it anyway\n");
      EXPECT_TRUE(run.dump.is_null());
      const auto shown = Show(dir, {"--binary", c.name});
      EXPECT_EQ(shown.status, 124) << c.name << shown.err;
      EXPECT_NE(PanelLines(shown.dump)[0], "") << c.name;
    } else {
      EXPECT_EQ(run.status, 124) << c.name << run.err;
    }
  }
}

// However the document is found, at most 64 MiB of it is read: a sparse
// file of 100 GiB ends at once, and stderr says that it was cut.
TEST(TextFile, EveryDocumentIsReadWithinTheBound) {
  const std::string dir = MakeTempDir();
  const std::string found = dir + "/vyx!!!.TXT";
  WriteBytes(found, "Začátek\r\n");  // Kamenický would hold no "č": a text, then zeros
  ASSERT_EQ(truncate(found.c_str(), int64_t{100} << 30), 0);
  const std::string note = ": only its first 64 MiB were read\n";

  const auto byName = RunVyx(dir, "wait 2500\n", {"--limit", "2500", "-C", dir});
  ASSERT_EQ(byName.status, 124) << byName.err;
  EXPECT_EQ(byName.err, "vyx: vyx!!!.TXT" + note);

  const std::string elsewhere = MakeTempDir();
  const auto throughC = RunVyx(elsewhere, "wait 2500\n", {"--limit", "2500", "-C", dir});
  EXPECT_EQ(throughC.err, "vyx: vyx!!!.TXT" + note);

  const auto asFile = Show(elsewhere, {"--binary", found});
  ASSERT_EQ(asFile.status, 124) << asFile.err;
  EXPECT_EQ(asFile.err.rfind("vyx: " + found + note, 0), 0u) << asFile.err;

  const auto endless = Show(elsewhere, {"--binary", "/dev/zero"});
  ASSERT_EQ(endless.status, 124) << endless.err;
  EXPECT_EQ(endless.err.rfind("vyx: /dev/zero" + note, 0), 0u) << endless.err;

  // A file of /proc that reads without end, in entries of 8 bytes.
  const std::string proc = MakeTempDir();
  ASSERT_EQ(symlink("/proc/self/pagemap", (proc + "/vyx!!!.TXT").c_str()), 0);
  const auto endlessByName = RunVyx(proc, "wait 2500\n", {"--limit", "2500", "-C", proc});
  EXPECT_EQ(endlessByName.status, 124) << endlessByName.err;
  EXPECT_EQ(endlessByName.err, "vyx: vyx!!!.TXT" + note);

  const auto small = Show(dir, {"-C", testing_support::DirWithBundledDocument()});
  EXPECT_EQ(small.err, "") << "a document within the bound is not cut";
}

// Past the bound the lines read are only the least the text has, and the
// note says so; a text of exactly 64 MiB is read whole and counted true.
// The big inputs are made as the test runs: a pipe, and sparse files.
TEST(TextFile, TheCountPastTheBoundIsTheLeastTheTextHas) {
  const std::string dir = MakeTempDir();
  WriteBytes(dir + "/s", "wait 100\n");
  const std::string holds = " on was left out (the viewer holds 798 lines)";
  // 8 bytes a line: the 64 MiB end at a line's end, and more lines follow.
  const auto piped = RunProgramIn(
      dir, "/bin/sh",
      {"-c", "yes 'řádek' | head -c 100000000 | \"$0\" --headless --script s --limit 100 -",
       VYX_BINARY});
  ASSERT_EQ(piped.status, 124) << piped.err;
  EXPECT_EQ(piped.err,
            "vyx: standard input: only its first 64 MiB were read\n"
            "vyx: standard input: the text from line 799 of at least 8388608" +
                holds + "; vyx +799 - starts there\n");

  // A sparse file: 1,000 lines, then zeros to 64 MiB (one more line), and
  // then past it.
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "line " + std::to_string(i) + "\n";
  for (const bool past : {false, true}) {
    const std::string path = dir + (past ? "/past.txt" : "/exact.txt");
    WriteBytes(path, text);
    ASSERT_EQ(truncate(path.c_str(), (int64_t{64} << 20) + (past ? 1 : 0)), 0);
    const auto run = Show(dir, {"--binary", path});
    ASSERT_EQ(run.status, 124) << run.err;
    EXPECT_EQ(PanelLines(run.dump)[0], "line 1");
    const std::string cut = past ? "vyx: " + path + ": only its first 64 MiB were read\n" : "";
    EXPECT_EQ(run.err, cut + "vyx: " + path + ": the text from line 799 of " +
                           (past ? "at least " : "") + "1001" + holds + "; vyx +799 " + path +
                           " starts there\n")
        << path;
    const auto beyond = Show(dir, {"+2000", "--binary", path});
    EXPECT_NE(beyond.err.find(past ? ": +2000 is past the last line read, 1001\n"
                                   : ": +2000 is past its last line, 1001\n"),
              std::string::npos)
        << beyond.err;
  }
}

// Detection looks at the text's start: plain ASCII there does not tell, so
// it reads on to where the text does; a UTF-8 text with a fault far past
// its start is said to be assumed UTF-8, as a faulty start would be.
TEST(TextFile, DetectionReadsOnWhileTheStartDoesNotTell) {
  const std::string dir = MakeTempDir();
  std::string ascii;
  for (int i = 1; i <= 700; ++i)
    ascii += "line " + std::to_string(i) + std::string(100, '.') + "\n";
  ASSERT_GT(ascii.size(), pack::kDetectBytes);
  WriteBytes(dir + "/late.txt", ascii + Encoded(Joined(kCzechLines, "\n"), "WINDOWS-1250"));
  const auto late = Show(dir, {"+701", "late.txt"});
  ASSERT_EQ(late.status, 124) << late.err;
  EXPECT_EQ(PanelLines(late.dump)[0], kCzechLines[0]);
  EXPECT_EQ(late.err, "");

  std::string utf8;
  while (utf8.size() < 3 * pack::kMostDetectBytes) utf8 += Joined(kCzechLines, "\n");
  WriteBytes(dir + "/sound.txt", utf8 + "konec\n");
  WriteBytes(dir + "/fault.txt", utf8 + "kone\xE8\n");
  const auto sound = Show(dir, {"sound.txt"});
  EXPECT_EQ(sound.err.find("assumed"), std::string::npos) << sound.err;
  const auto fault = Show(dir, {"fault.txt"});
  ASSERT_EQ(fault.status, 124) << fault.err;
  EXPECT_EQ(PanelLines(fault.dump)[0], kCzechLines[0]);
  EXPECT_EQ(fault.err.rfind("vyx: fault.txt: read as UTF-8, which was assumed (--encoding NAME "
                            "names another)\n",
                            0),
            0u)
      << fault.err;
}

// A FIFO without a writer is waited for, as less waits; a signal still
// ends the wait, and what the writer sends is the document.
TEST(TextFile, AFifoWaitsForItsWriter) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  WriteBytes(dir + "/s", "wait 2500\n");
  const auto written = RunProgramIn(
      dir, "/bin/sh",
      {"-c",
       "\"$0\" --headless --script s --limit 2500 --dump d.json fifo & pid=$!; sleep 0.5;"
       " kill -0 $pid && echo waited; printf 'Pozdě, ale přece\\n' > fifo; wait $pid",
       VYX_BINARY});
  EXPECT_EQ(written.status, 124) << written.err;
  EXPECT_EQ(written.out, "waited\n");
  EXPECT_EQ(PanelLines(nlohmann::json::parse(ReadBytes(dir + "/d.json")))[0], "Pozdě, ale přece");

  const auto ended = RunProgramIn(
      dir, "/bin/sh",
      {"-c", "\"$0\" --headless --limit 2500 fifo & pid=$!; sleep 0.3; kill -TERM $pid; wait $pid",
       VYX_BINARY});
  EXPECT_EQ(ended.status, 128 + 15) << ended.err;
}

// `vyx -` in a terminal: the text from the pipe, the keys from the terminal.
TEST(TextFile, MinusInATerminalTakesKeysFromTheTerminal) {
  const std::string dir = MakeTempDir();
  testing_support::PtySession session = testing_support::StartInPty(
      dir, {"-c", "printf 'Z roury do vyx\\n' | exec \"$1\" --terminal -", "sh", VYX_BINARY},
      {"LC_ALL=C.UTF-8"}, 80, 25, "/bin/sh");
  const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (session.output.find("Z roury do vyx") == std::string::npos && !session.ended &&
         std::chrono::steady_clock::now() < shown) {
    testing_support::ReadPty(session, 50);
  }
  EXPECT_NE(session.output.find("Z roury do vyx"), std::string::npos) << session.output;
  testing_support::WritePty(session, "\x1b");
  EXPECT_EQ(testing_support::WaitForExit(session, 10'000), 255) << "Esc reached vyx";
  EXPECT_TRUE(testing_support::SameModes(testing_support::PtyModes(session), session.startModes));
  testing_support::ClosePty(session);
}

// `vyx -` typed at a terminal has no text to read: it says how to give one.
TEST(TextFile, MinusFromATerminalIsRefused) {
  testing_support::PtySession session =
      testing_support::StartInPty(MakeTempDir(), {"--terminal", "-"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(testing_support::WaitForExit(session, 5'000), 2);
  EXPECT_NE(session.output.find("vyx: -: standard input is a terminal; pipe a text into vyx -"),
            std::string::npos)
      << session.output;
  testing_support::ClosePty(session);
}

// Esc on the terminal ends the wait for a FIFO's writer, the terminal's
// modes given back.
TEST(TextFile, EscEndsTheWaitForAFifo) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  testing_support::PtySession session =
      testing_support::StartInPty(dir, {"--terminal", "fifo"}, {"LC_ALL=C.UTF-8"});
  testing_support::ReadPty(session, 500);
  ASSERT_FALSE(session.ended) << "vyx waits for the writer: " << session.output;
  testing_support::WritePty(session, "\x1b");
  EXPECT_EQ(testing_support::WaitForExit(session, 5'000), 255) << session.output;
  EXPECT_NE(session.output.find("fifo: Esc while waiting for a writer"), std::string::npos)
      << session.output;
  EXPECT_TRUE(testing_support::SameModes(testing_support::PtyModes(session), session.startModes));
  testing_support::ClosePty(session);
}

// Code units written by hand, as iconv would never write a bad one: 2 or 4
// bytes each, little- or big-endian.
std::string Units(const std::u32string& units, size_t width, bool bigEndian) {
  std::string bytes;
  for (const char32_t unit : units) {
    for (size_t i = 0; i < width; ++i) {
      const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
      bytes.push_back(static_cast<char>((unit >> shift) & 0xFF));
    }
  }
  return bytes;
}

// One code unit that is no character (a lone surrogate, a code point past
// U+10FFFF) is one U+FFFD where it stands, and every later line is read
// as it was written, as `iconv -c` keeps them: decoded in blocks of any
// size, shown by `vyx FILE`, and named by vyx-pack as the one fault.
TEST(TextFile, OneBadCodeUnitIsOneReplacementAndTheRestIsKept) {
  struct Case {
    const char* name;
    size_t width;
    bool bigEndian;
    char32_t bad;
    bool atLineEnd;  // the bad unit right before the line's LF
  };
  const Case cases[] = {
      {"UTF-16LE, a lone high surrogate", 2, false, 0xD800, false},
      {"UTF-16LE, a lone low surrogate", 2, false, 0xDC00, false},
      {"UTF-16LE, a lone high surrogate before LF", 2, false, 0xDBFF, true},
      {"UTF-16BE, a lone high surrogate", 2, true, 0xDBFF, false},
      {"UTF-16BE, a lone low surrogate", 2, true, 0xDFFF, false},
      {"UTF-32LE, past U+10FFFF", 4, false, 0x110000, false},
      {"UTF-32BE, far past U+10FFFF", 4, true, 0xFFFFFFFF, false},
      {"UTF-32LE, a surrogate", 4, false, 0xD800, false},
      {"UTF-32BE, a surrogate before LF", 4, true, 0xDC00, true},
  };
  const std::vector<std::string> after = {"line three", "line four"};
  const std::string dir = MakeTempDir();
  for (const Case& c : cases) {
    const std::u32string badLine = c.atLineEnd ? std::u32string(U"bad here ") + c.bad
                                               : std::u32string(U"bad ") + c.bad + U" here";
    const std::string bytes =
        Units(U"\uFEFFline one\n" + badLine + U"\nline three\nline four\n", c.width, c.bigEndian);
    const std::string shownBad = c.atLineEnd ? "bad here ?" : "bad ? here";
    const std::string decodedBad = c.atLineEnd ? "bad here \uFFFD" : "bad \uFFFD here";

    for (size_t block = 1; block <= 5; ++block) {
      pack::TextDecoder decoder;
      std::string error, utf8;
      ASSERT_TRUE(pack::StartDecoding(decoder, pack::DetectEncoding(bytes).encoding, error));
      for (size_t at = 0; at < bytes.size(); at += block) {
        pack::DecodeBytes(decoder, std::string_view(bytes).substr(at, block), utf8);
      }
      pack::FinishDecoding(decoder, utf8);
      EXPECT_EQ(utf8, "line one\n" + decodedBad + "\nline three\nline four\n")
          << c.name << ", in blocks of " << block;
    }

    WriteBytes(dir + "/bad.txt", bytes);
    const auto run = Show(dir, {"bad.txt"});
    ASSERT_EQ(run.status, 124) << c.name << ": " << run.err;
    const std::vector<std::string> shown = PanelLines(run.dump);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
              (std::vector<std::string>{"line one", shownBad, "line three", "line four", ""}))
        << c.name;

    const auto packed = RunProgramIn(dir, VYX_PACK_BINARY, {"--check", "bad.txt"});
    EXPECT_EQ(packed.status, 1) << c.name;
    const std::string place = c.atLineEnd ? "bad.txt:2:10: " : "bad.txt:2:5: ";
    EXPECT_EQ(packed.err.rfind(place, 0), 0u) << c.name << ": " << packed.err;
    EXPECT_EQ(std::count(packed.err.begin(), packed.err.end(), '\n'), 1)
        << c.name << ": one fault, no other: " << packed.err;
  }
}

// Decoded as a stream in blocks of any size, a text comes out as decoded
// whole: a sequence, a CR LF or a byte-order mark cut by a block waits.
TEST(TextDecoder, BlocksOfAnySizeDecodeAsTheWhole) {
  const std::string text = Joined(kCzechLines, "\r\n") + "konec\r";
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", "\xEF\xBB\xBF" + text},
      {"UTF-16", Encoded("\uFEFF" + text, "UTF-16LE")},
      {"WINDOWS-1250", Encoded(text, "WINDOWS-1250")},
      {"Kamenický", InKamenicky(text)},
  };
  const std::string want = Joined(kCzechLines, "\n") + "konec\n";
  for (const auto& [encoding, bytes] : cases) {
    for (size_t block = 1; block <= 5; ++block) {
      pack::TextDecoder decoder;
      std::string error, utf8;
      ASSERT_TRUE(pack::StartDecoding(decoder, encoding, error)) << error;
      for (size_t at = 0; at < bytes.size(); at += block) {
        pack::DecodeBytes(decoder, std::string_view(bytes).substr(at, block), utf8);
      }
      pack::FinishDecoding(decoder, utf8);
      EXPECT_EQ(utf8, want) << encoding << " in blocks of " << block;
    }
  }
}

TEST(WrapLine, BreaksAfterTheLastSpaceThatFits) {
  struct Case {
    std::string line;
    size_t width;
    std::vector<std::string> lines;
  };
  const std::string colour(1, static_cast<char>(pack::kFirstColourCode + 3));
  const std::string box(1, static_cast<char>(pack::kFirstColourCode));
  const Case cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      {"one two three", 7, {"one two", "three"}},
      {"one two  three", 8, {"one two", "three"}},  // the spaces at the break go
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"ab cdefghijkl", 5, {"ab", "cdefg", "hijkl"}},
      {colour + "aa bb cc", 6, {colour + "aa bb", "cc"}},
      {"aaaa " + box + "bb", 5, {"aaaa", " " + box + "bb"}},  // never a colour code at the start
  };
  for (const Case& c : cases) EXPECT_EQ(pack::WrapLine(c.line, c.width), c.lines) << c.line;
}

}  // namespace
