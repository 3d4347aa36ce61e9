// UTF-8 sources to data files and back (pack/), checked against the viewer's
// own load of the bytes where it matters.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "display/screen_font.h"
#include "pack/file_for_viewer.h"
#include "pack/nearest.h"
#include "pack/pack_source.h"
#include "pack/unpack.h"
#include "pc/code_page.h"
#include "pc/utf8.h"
#include "support/fixture_files.h"
#include "support/loaded_text.h"
#include "support/pack_round_trip.h"
#include "textstore/text_store.h"

namespace {

using testing_support::ReadBytes;

const pack::PackOptions kNoPadding{.padding = false};

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) pc::AppendUtf8(out, c);
  return out;
}

std::string FixturePath(const std::string& name) {
  return std::string(VYX_SOURCE_DIR) + "/tests/fixtures/" + name;
}

struct Accepted {
  std::string source;
  std::string bytes;
};

TEST(PackSource, MarksLetterAndLineEnds) {
  const std::string a72(72, 'a');
  const Accepted cases[] = {
      {"Čí ž\n", "\x80\xA1 \x91\r\n"},
      {"{5}\n", "\xCD\r\n"},
      {"{15}a\r\n\n{0}b",
       "\xD7"
       "a\r\n\r\n\xC8"
       "b\r\n"},
      {"{{x}\n{10}{y", "{x}\r\n\xD2{y\r\n"},
      {" ╔═╗\n", " \xC9\xCD\xBB\r\n"},
      {"a{3}\n", "a{3}\r\n"},  // a mark counts only at the start
      {"{1}" + a72 + "\n", "\xC9" + a72 + "\r\n"},
      {"\xEF\xBB\xBFok\n", "ok\r\n"},                                // a byte-order mark is dropped
      {"a\tb\n{2}\tc\t\n", "a       b\r\n\xCA       c       \r\n"},  // tabs to 8 columns
      {"", ""},
  };
  for (const Accepted& c : cases) {
    const pack::Packed packed = pack::PackSource(c.source, kNoPadding);
    EXPECT_TRUE(packed.faults.empty()) << c.source << ": " << packed.faults[0].what;
    EXPECT_EQ(packed.bytes, c.bytes) << c.source;
  }
}

struct Refused {
  std::string source;
  std::vector<std::string> faults;  // each LINE:COLUMN: and the start of what it says
};

// Every fault of a source, each where it stands and saying what to write.
TEST(PackSource, RefusesWithEveryFaultAndWhatToWrite) {
  const std::string a72(72, 'a');
  const Refused cases[] = {
      {"a\n{16}b\n", {"2:1: bad colour mark {16}: colour codes are {0} to {15}"}},
      {"{-1}\n", {"1:1: bad colour mark {-1}: colour codes are {0} to {15}"}},
      {"a\nb\n{03}\n",
       {"3:1: bad colour mark {03}: write {3}, colour codes are {0} to {15} without a leading "
        "zero"}},
      {"{x}\n", {"1:1: bad colour mark: a line that begins with \"{\" needs {0} to {15}, or {{"}},
      {"{7\n", {"1:1: bad colour mark: a line that begins"}},
      {"a\nb\xC3(\n", {"2:2: invalid UTF-8: byte 0xC3 begins no character"}},
      {"\xC0\xAF\n", {"1:1: invalid UTF-8: byte 0xC0", "1:2: invalid UTF-8: byte 0xAF"}},
      {"ab\xED\xA0\x80\n", {"1:3: invalid UTF-8", "1:4: invalid UTF-8", "1:5: invalid UTF-8"}},
      {"x „a“\n",
       {"1:3: \"„\" (U+201E) is not in the Kamenický code page (write \" instead)",
        "1:5: \"“\" (U+201C) is not in the Kamenický code page (write \" instead)"}},
      {"ž–\n", {"1:2: \"–\" (U+2013) is not in the Kamenický code page (write - instead)"}},
      {"{3}wait…\n", {"1:8: \"…\" (U+2026) is not in the Kamenický code page (write ... instead)"}},
      {"☺\n", {"1:1: \"☺\" (U+263A) is not in the Kamenický code page"}},
      {"a\nb\x01"
       "c\n",
       {"2:2: control character (U+0001) is not in the Kamenický code page"}},
      {"═══\n", {"1:1: line begins with \"═\" (U+2550), byte 205, which the viewer would take"}},
      {"ok\n{1}a" + a72 + "ccc\n", {"2:76: line is 77 bytes long in the data file"}},
      // faults past the length are reported in column order with it
      {a72 + "bb☺\n", {"1:74: line is 75 bytes long", "1:75: \"☺\" (U+263A)"}},
      {"\t" + a72 + "\n", {"1:67: line is 80 bytes long"}},  // a tab takes 8 columns
      {"{{╚☺\t\x7F\n", {"1:4: \"☺\"", "1:6: control character (U+007F)"}},
  };
  for (const Refused& c : cases) {
    const pack::Packed packed = pack::PackSource(c.source, kNoPadding);
    std::vector<std::string> got;
    for (const pack::Fault& fault : packed.faults) {
      got.push_back(std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " +
                    fault.what);
    }
    ASSERT_EQ(got.size(), c.faults.size()) << c.source << (got.empty() ? "" : ": " + got[0]);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(got[i].starts_with(c.faults[i])) << got[i] << "\n  wanted: " << c.faults[i];
    }
    EXPECT_TRUE(packed.bytes.empty()) << c.source;
  }
}

TEST(PackSource, ReportsEveryFaultyLineAndKeepsNothing) {
  const pack::Packed packed = pack::PackSource("{x}\nok\n═\nfine\n{99}\n", kNoPadding);
  ASSERT_EQ(packed.faults.size(), 3u);
  EXPECT_EQ(packed.faults[0].line, 1u);
  EXPECT_EQ(packed.faults[1].line, 3u);
  EXPECT_EQ(packed.faults[2].line, 5u);
  EXPECT_TRUE(packed.bytes.empty());
}

TEST(PackSource, LineLimitCountsThePadding) {
  std::string lines798, lines799, lines800;
  for (int i = 0; i < 798; ++i) lines798 += "a\n";
  lines799 = lines798 + "b\n";
  lines800 = lines799 + "c\n";
  EXPECT_TRUE(pack::PackSource(lines798, {}).faults.empty());
  const pack::Packed over = pack::PackSource(lines799, {});
  ASSERT_EQ(over.faults.size(), 1u);
  EXPECT_EQ(over.faults[0].line, 799u);
  EXPECT_TRUE(pack::PackSource(lines800, kNoPadding).faults.empty());
  EXPECT_EQ(pack::PackSource(lines800 + "d\n", kNoPadding).faults.at(0).line, 801u);
}

// The viewer never shows a file's last two lines: with the padding, the
// author's last line is followed by exactly two empty ones in the store.
TEST(PackSource, PaddingIsTheTwoLinesTheViewerHides) {
  const pack::Packed packed = pack::PackSource("{14}one\ntwo\nlast\n", {});
  ASSERT_TRUE(packed.faults.empty());
  testing_support::PowerOnWithText(packed.bytes);
  const std::vector<std::string> lines = testing_support::StoredLines();
  textstore::ReleaseText();
  EXPECT_EQ(lines, (std::vector<std::string>{"\xD6one", "two", "last", "", ""}));
}

// The bundled source is packed as vyx-pack packs it, with the font's table:
// it writes ©, × and ▣ as the reader sees them, which decode as the code
// page's characters of their bytes; it gives no warning (the fixture of
// every character gives them all).
TEST(PackRoundTrip, BundledSourceAndEveryCharacter) {
  const pack::PackOptions withFont{.seenAs = display::kScreenFontSeenAs.data()};
  for (const std::string& path :
       {testing_support::BundledSourcePath(), FixturePath("every_character.utf8.txt")}) {
    const std::string source = ReadBytes(path);
    ASSERT_FALSE(source.empty()) << path;
    const pack::Packed packed = pack::PackSource(source, withFont);
    ASSERT_TRUE(packed.faults.empty()) << path << ": " << packed.faults[0].what;
    if (path == testing_support::BundledSourcePath()) {
      EXPECT_TRUE(packed.warnings.empty()) << packed.warnings[0].what;
    }
    const pack::Unpacked unpacked = pack::UnpackDataFile(packed.bytes);
    EXPECT_TRUE(unpacked.padded);
    EXPECT_TRUE(unpacked.notes.empty()) << unpacked.notes[0].what;
    std::u32string decoded;
    for (std::size_t pos = 0; pos < source.size();) {
      const char32_t c = pc::DecodeUtf8(source, pos).value_or(U'?');
      decoded += c == U'©' ? U'¼' : c == U'×' ? U'Γ' : c == U'▣' ? U'■' : c;
    }
    EXPECT_EQ(unpacked.source, Utf8(decoded)) << path;
    EXPECT_EQ(pack::PackSource(unpacked.source, {}).bytes, packed.bytes) << path;
  }
}

// The fixture really holds every byte a source can give: 20h-FFh, and each
// colour code as a mark.
TEST(PackRoundTrip, FixtureCoversTheCodePage) {
  const std::string bytes =
      pack::PackSource(ReadBytes(FixturePath("every_character.utf8.txt")), {}).bytes;
  std::set<unsigned char> seen(bytes.begin(), bytes.end());
  for (int code = 0x20; code < 0x100; ++code)
    EXPECT_TRUE(seen.count(static_cast<unsigned char>(code))) << code;
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_NE(bytes.find("\r\n" + std::string(1, static_cast<char>(200 + colour))),
              std::string::npos)
        << colour;
  }
}

TEST(PackRoundTrip, WithoutPaddingAndTrailingEmptyLines) {
  // Packed without padding, a source that ends in two empty lines decodes
  // to one that the padding gives back; any other to one packed without.
  for (const std::string_view source : {"a\n\n\n", "a\n\n", "a\n", "\n", ""}) {
    const std::string bytes = pack::PackSource(source, kNoPadding).bytes;
    const pack::Unpacked unpacked = pack::UnpackDataFile(bytes);
    const pack::PackOptions again{.padding = unpacked.padded};
    EXPECT_EQ(pack::PackSource(unpacked.source, again).bytes, bytes) << source;
  }
}

// Random sources and data files from pieces that the rules care about: the
// round trip holds for every one (the fuzzer tries far more).
TEST(PackRoundTrip, RandomSourcesAndDataFiles) {
  // The first ones alone make sources that mostly pack.
  const std::string pieces[] = {"a",
                                " ",
                                "{{",
                                "}",
                                "{5}",
                                "{15}",
                                "\n",
                                "\r\n",
                                "č",
                                "ŕ",
                                "\xCD",
                                "{",
                                "{16}",
                                "\r",
                                "═",
                                "„",
                                "\t",
                                "\xC3",
                                "\x1A",
                                "\x0A",
                                "\x80",
                                "\xFF",
                                std::string(40, 'x')};
  constexpr std::size_t kMostlyPacking = 10;
  std::mt19937 random(2026);
  int packedCount = 0, plainCount = 0;  // sources packed, data files decoded without notes
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 24);
    const std::size_t choice = round % 2 == 0 ? kMostlyPacking : std::size(pieces);
    for (int i = 0; i < count; ++i) text += pieces[random() % choice];
    EXPECT_EQ(testing_support::SourceRoundTripFault(text, round % 4 < 2), "") << text;
    EXPECT_EQ(testing_support::DataFileRoundTripFault(text), "") << text;
    packedCount += pack::PackSource(text, {}).faults.empty();
    plainCount += pack::UnpackDataFile(text).notes.empty();
  }
  // Both kinds of case are common enough to count.
  EXPECT_GT(packedCount, 1000);
  EXPECT_GT(plainCount, 300);
}

struct Foreign {
  std::string what;
  std::string bytes;
  std::string source;
  std::vector<std::pair<std::size_t, std::size_t>> notesAt;
};

TEST(UnpackDataFile, AnyDataFileReadably) {
  const std::string long80(80, 'x');
  const Foreign cases[] = {
      {"colour byte mid-line",
       "ab\xCD"
       "c\r\n\xCDx\r\n",
       "ab═c\n{5}x\n",
       {}},
      {"bare LF", "ab\ncd\r\nef", "ab◙cd\nef\n", {{1, 3}}},
      {"byte 26 mid-line",
       std::string("ab\x1A"
                   "cd\r\n",
                   7),
       "ab\n",
       {{1, 3}}},
      {"byte 26 after a line end",
       std::string("ab\r\n\x1A"
                   "junk",
                   9),
       "ab\n",
       {{2, 1}}},
      {"control byte",
       std::string("a\x01\x00"
                   "b",
                   4),
       "a☺ b\n",
       {{1, 2}, {1, 3}}},
      {"lone CR and a brace", "x\r{y\r", "x\n{{y\n", {}},
      {"longer than the viewer keeps", long80 + "\r\n", long80 + "\n", {{1, 74}}},
      {"no line end at the end",
       "\x80"
       "au",
       "Čau\n",
       {}},
  };
  for (const Foreign& c : cases) {
    const pack::Unpacked unpacked = pack::UnpackDataFile(c.bytes);
    EXPECT_EQ(unpacked.source, c.source) << c.what;
    EXPECT_FALSE(unpacked.padded) << c.what;
    std::vector<std::pair<std::size_t, std::size_t>> at;
    for (const pack::Fault& note : unpacked.notes) at.emplace_back(note.line, note.column);
    EXPECT_EQ(at, c.notesAt) << c.what;
  }
}

TEST(NearestInCodePage, StandInsKeepTheLook) {
  const std::pair<char32_t, std::u32string_view> cases[] = {
      {U'„', U"\""}, {U'’', U"'"}, {U'–', U"-"}, {U'—', U"-"}, {U'…', U"..."},
      {U'ő', U"ö"},  {U'ą', U"a"}, {U'Ł', U"L"}, {U'č', U"č"}, {U'✓', U""},
  };
  for (const auto& [c, nearest] : cases) {
    EXPECT_EQ(Utf8(pack::NearestInCodePage(c)), Utf8(nearest)) << static_cast<unsigned>(c);
  }
  // Every stand-in is made of characters that the code page holds.
  for (char32_t c = 0xA0; c < 0x2200; ++c) {
    for (char32_t shown : pack::NearestInCodePage(c)) {
      EXPECT_TRUE(pc::KamenickyCode(shown)) << static_cast<unsigned>(c);
    }
  }
}

TEST(DataFileFor, ConvertsTextsAndKeepsDataFiles) {
  const Accepted cases[] = {
      // a data file, and an ASCII text with CR LF line ends: as they are
      {"\x80\xA1 \x91\r\n", "\x80\xA1 \x91\r\n"},
      {"{5}plain\r\n", "{5}plain\r\n"},
      // UTF-8 texts: marks kept, stand-ins, "?" for the rest, tabs to 8
      {"{5}„Čau“ ✓\n",
       "\xCD\"\x80"
       "au\" ?\r\n\r\n\r\n"},
      {"ab\tc\n", "ab      c\r\n\r\n\r\n"},
      {"═ x\n{x}\n", " \xCD x\r\n{x}\r\n\r\n\r\n"},
      // a Linux text without any accent still needs its line ends
      {"one\ntwo\n", "one\r\ntwo\r\n\r\n\r\n"},
      // a DOS text: its tabs expanded, a long line wrapped, its end mark the end
      {"a\tb\r\n", "a       b\r\n\r\n\r\n"},
      {std::string(70, 'w') + " tail\r\n\x1A", std::string(70, 'w') + "\r\ntail\r\n\r\n\r\n"},
      // a Kamenický text with LF line ends: its colour codes kept as codes
      {"\xCE\x80\xA1\x91\x87\x88\xA8\xA9\x98\n",
       "\xCE\x80\xA1\x91\x87\x88\xA8\xA9\x98\r\n\r\n\r\n"},
  };
  for (const Accepted& c : cases) EXPECT_EQ(pack::DataFileFor(c.source), c.bytes) << c.source;
}

}  // namespace
