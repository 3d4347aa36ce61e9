// Sources and data files read as streams: blocks cut anywhere give what the
// whole text gives, the reading stops where the rest is pointless, and an
// endless stream ends.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pack/line_splitter.h"
#include "pack/pack_source.h"
#include "pack/unpack.h"

namespace {

// The lines of `text` put in blocks of `block` bytes.
std::vector<std::string> Lines(pack::LineEnd end, std::string_view text, std::size_t block,
                               std::size_t kept = 0) {
  // With `kept` at 0 no line is cut; otherwise it is the most bytes a line may have.
  pack::LineSplitter splitter = pack::MakeLineSplitter(end, kept);
  std::vector<std::string> lines;
  pack::SplitLine line;
  for (std::size_t at = 0; at < text.size(); at += block) {
    pack::PutBytes(splitter, text.substr(at, block));
    // One block can complete several lines or none, so all that are ready are taken before the
    // next block goes in. Each is copied, because `line` is filled again on the next turn.
    while (pack::TakeLine(splitter, line)) {
      lines.push_back(std::string(line.bytes) + (line.Cut() ? "<cut>" : ""));
    }
  }
  // Gives the text behind the last line end. When the text ends with a line end there is nothing
  // left, so "x\n" yields one line and not an empty second one.
  if (pack::TakeLastLine(splitter, line)) lines.emplace_back(line.bytes);
  return lines;
}

TEST(LineSplitter, LinesWhereverTheBlocksAreCut) {
  using pack::LineEnd;
  struct Case {
    LineEnd end;
    std::string text;
    std::vector<std::string> lines;
  };
  // With kLf, one CR before the LF goes with it and any other stays in the line. With kCr, the CR
  // ends the line and an LF straight after it is swallowed, while an LF elsewhere is a character.
  // So "c\nd\r\r\n" gives "c\nd" and then an empty line.
  const Case cases[] = {
      {LineEnd::kLf, "a\nb\r\n\nc", {"a", "b", "", "c"}},
      {LineEnd::kLf, "a\rb\n\r", {"a\rb", ""}},  // a CR ends no line, but one before the end
      {LineEnd::kLf, "x\n", {"x"}},
      {LineEnd::kLf, "", {}},
      {LineEnd::kCr, "a\r\nb\rc\nd\r\r\n", {"a", "b", "c\nd", ""}},
      {LineEnd::kCr, "\r\n\r\n", {"", ""}},
      {LineEnd::kCr, "a\n", {"a\n"}},
  };
  for (const Case& c : cases) {
    // Blocks of one byte part every CR from its LF, and the largest size holds the whole text with
    // room to spare.
    for (std::size_t block = 1; block <= c.text.size() + 1; ++block) {
      EXPECT_EQ(Lines(c.end, c.text, block), c.lines) << c.text << " in blocks of " << block;
    }
  }
}

TEST(LineSplitter, TooLongLineComesOutAsSoonAsKnownAndIsTheLast) {
  for (const std::size_t block : {1, 3, 100}) {
    // With a bound of 5, "abcdefgh" comes out as "abcde" marked as cut, and "x" is never given,
    // though its bytes are still put in.
    EXPECT_EQ(Lines(pack::LineEnd::kLf, "abc\nabcdefgh\nx\n", block, 5),
              (std::vector<std::string>{"abc", "abcde<cut>"}))
        << block;
  }
  // A line of exactly the bound, with its CR, is whole.
  EXPECT_EQ(Lines(pack::LineEnd::kLf, "abcde\r\nz", 1, 5),
            (std::vector<std::string>{"abcde", "z"}));
}

// Sources from pieces that the rules care about, packed whole and in blocks.
TEST(PackBytes, BlocksCutAnywherePackAsTheWholeSource) {
  // Characters of several bytes, CR LF and the byte-order mark can be split between blocks. "\xC3"
  // alone is the start of a character that may never be completed, and two runs of 40 on one line
  // exceed the 73 bytes that a line may have.
  const std::string pieces[] = {"a",
                                "{5}",
                                "\n",
                                "\r\n",
                                "č",
                                "{16}",
                                "═",
                                "„",
                                "\t",
                                "\xC3",
                                "\xEF\xBB\xBF",
                                std::string(40, 'x')};
  // The fixed seed gives the same sources on every run, so a failure can be repeated.
  std::mt19937 random(17);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    for (int i = static_cast<int>(random() % 30); i > 0; --i)
      text += pieces[random() % std::size(pieces)];
    // Over six rounds the two remainders go through all four combinations of the options.
    const pack::PackOptions options{.padding = round % 2 == 0, .lenient = round % 3 == 0};
    const pack::Packed whole = pack::PackSource(text, options);
    const std::size_t block = 1 + random() % 7;
    pack::Packing packing = pack::StartPacking(options);
    for (std::size_t at = 0; at < text.size(); at += block) {
      pack::PackBytes(packing, std::string_view(text).substr(at, block));
    }
    const pack::Packed blocks = pack::FinishPacking(packing);
    EXPECT_EQ(blocks.bytes, whole.bytes) << text;
    ASSERT_EQ(blocks.faults.size(), whole.faults.size()) << text;
    // size() also counts the faults that were left out, so the loop goes over the shown ones only.
    for (std::size_t i = 0; i < whole.faults.shown.size(); ++i) {
      EXPECT_EQ(blocks.faults[i].what, whole.faults[i].what) << text;
      EXPECT_EQ(blocks.faults[i].column, whole.faults[i].column) << text;
    }
  }
}

// Feeds `block` until the packing says it needs no more; the blocks it took.
int BlocksTaken(pack::Packing& packing, std::string_view block) {
  // Starts at 1 because the call that answers false has taken a block as well.
  int taken = 1;
  while (pack::PackBytes(packing, block)) {
    // No expected count is -1, so a packing that never stops fails the test instead of hanging it.
    if (++taken > 100000) return -1;  // read on without end
  }
  return taken;
}

TEST(PackBytes, EndlessSourcesStopAtTheFirstPointlessFault) {
  pack::Packing lines = pack::StartPacking({});
  EXPECT_EQ(BlocksTaken(lines, "ok\n"), 799);
  pack::Packed packed = pack::FinishPacking(lines);
  ASSERT_EQ(packed.faults.size(), 1u);
  EXPECT_EQ(packed.faults[0].line, 799u);
  EXPECT_TRUE(packed.bytes.empty());

  pack::Packing zeros = pack::StartPacking({});
  // 16 blocks of 4096 bytes are exactly 65536; the 17th goes past them.
  EXPECT_EQ(BlocksTaken(zeros, std::string(4096, '\0')), 17);  // 64 KiB and the byte past
  packed = pack::FinishPacking(zeros);
  EXPECT_EQ(packed.faults.shown.size(), pack::kMostFaultsShown);
  EXPECT_EQ(packed.faults.size(), 65536u + 2);  // every byte, the length, the stop
  EXPECT_EQ(packed.faults[0].column, 1u);
  // The notice of the stop is the last one shown, even though the faults before it far outnumber
  // the places.
  EXPECT_NE(packed.faults.shown.back().what.find("the rest of the source is not read"),
            std::string::npos);
}

TEST(PackSource, AtMostTwentyFaultsShownThenCounted) {
  std::string source;
  for (int i = 0; i < 30; ++i) source += "☺☺\n";
  const pack::Packed packed = pack::PackSource(source, {});
  EXPECT_EQ(packed.faults.shown.size(), 20u);
  EXPECT_EQ(packed.faults.leftOut, 40u);
  EXPECT_EQ(packed.faults[19].line, 10u);
  EXPECT_EQ(packed.faults[19].column, 2u);
}

TEST(UnpackBytes, EndlessDataFilesStop) {
  struct Case {
    std::string block;
    int blocks;  // taken before the unpacking needs no more
    std::string last;
  };
  const Case cases[] = {
      {"ok\r\n", 801, "801:1: the viewer reads the first 800 lines"},
      {"\r\n", 803, "801:1: the viewer reads the first 800 lines"},  // not all padding
      {std::string(4096, 'a'), 17, "1:74: the viewer shows the first 73 bytes of this line"},
      {"ab\x1A", 1, "1:3: a byte 26 ends the text; the viewer reads nothing after it"},
  };
  for (const Case& c : cases) {
    pack::Unpacking unpacking = pack::StartUnpacking();
    int taken = 1;
    while (pack::UnpackBytes(unpacking, c.block) && taken < 100000) ++taken;
    EXPECT_EQ(taken, c.blocks) << c.last;
    // An endless stream has no file size to give, hence nullopt.
    const pack::Unpacked unpacked = pack::FinishUnpacking(unpacking, std::nullopt);
    ASSERT_FALSE(unpacked.notes.empty()) << c.last;
    const pack::Fault& last = unpacked.notes.shown.back();
    const std::string got =
        std::to_string(last.line) + ":" + std::to_string(last.column) + ": " + last.what;
    EXPECT_TRUE(got.starts_with(c.last)) << got;
  }
}

TEST(UnpackDataFile, LineFeedsNotedOnceWithTheirCount) {
  // No LF here follows a CR, so all of it is one line: the LFs stand in columns 4, 8 and 14 and
  // the control byte in 15. The single note stands at the first LF, and a lone LF gets no count.
  const pack::Unpacked unpacked = pack::UnpackDataFile("one\ntwo\nthree\n\x01");
  ASSERT_EQ(unpacked.notes.size(), 2u);
  EXPECT_EQ(unpacked.notes[0].column, 4u);
  EXPECT_EQ(unpacked.notes[0].what,
            "an LF without a CR before it is a character of its line (3 such LFs in the file)");
  EXPECT_EQ(unpacked.notes[1].column, 15u);
  EXPECT_EQ(pack::UnpackDataFile("a\nb").notes[0].what,
            "an LF without a CR before it is a character of its line");
}

// The padding is found at the end of the stream however it was cut.
TEST(UnpackBytes, PaddingAcrossBlocks) {
  // The two empty lines before "b" look just like padding until "b" arrives. They must stay in the
  // source, and only the two at the end are dropped.
  const std::string file = "a\r\n\r\n\r\nb\r\n\r\n\r\n";
  for (std::size_t block = 1; block <= file.size(); ++block) {
    pack::Unpacking unpacking = pack::StartUnpacking();
    for (std::size_t at = 0; at < file.size(); at += block) {
      pack::UnpackBytes(unpacking, std::string_view(file).substr(at, block));
    }
    const pack::Unpacked unpacked = pack::FinishUnpacking(unpacking, file.size());
    EXPECT_TRUE(unpacked.padded) << block;
    EXPECT_EQ(unpacked.source, "a\n\n\nb\n") << block;
  }
}

}  // namespace
