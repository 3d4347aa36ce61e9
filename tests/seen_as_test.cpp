// What a reader sees where the viewer's own font draws another glyph than
// the code page's character: the font's table, vyx-pack's warnings of such
// characters and their reverse, and the man page's table of them.
#include "pack/seen_as.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "display/screen_font.h"
#include "pack/pack_source.h"
#include "pack/unpack.h"
#include "pc/code_page.h"
#include "pc/utf8.h"
#include "support/fixture_files.h"

namespace {

const pack::PackOptions kWithFont{.padding = false, .seenAs = display::kScreenFontSeenAs.data()};
const pack::PackOptions kLenientWithFont{
    .padding = false, .lenient = true, .seenAs = display::kScreenFontSeenAs.data()};

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) pc::AppendUtf8(out, c);
  return out;
}

// The table lists what the font's own glyphs depict where that differs from
// the code page, CH for 40h, and nothing for the blank FFh.
TEST(SeenAs, TableIsTheFontsOwnGlyphs) {
  std::set<int> listed;
  for (int code = 0; code < 256; ++code) {
    const char* seen = display::kScreenFontSeenAs[code];
    const char32_t meaning = display::kScreenFontMeanings[code];
    if (seen != nullptr) listed.insert(code);
    if (code == 0x40) {
      EXPECT_STREQ(seen, "CH");
    } else if (meaning != pc::kKamenicky[code] && meaning != U' ') {
      EXPECT_STREQ(seen, Utf8({&meaning, 1}).c_str()) << std::hex << code;
    } else {
      EXPECT_EQ(seen, nullptr) << std::hex << code;
    }
  }
  EXPECT_EQ(listed, (std::set<int>{0x40, 0x7B, 0x7D, 0xAC, 0xAD, 0xE1, 0xE2, 0xE3, 0xFE}));
}

// Every code a source can give, written twice in a line: one warning, at the
// first, for each code the table lists, and none for any other.
TEST(SeenAs, EveryListedCodeWarnsAndNoOther) {
  for (int code = 0x20; code < 256; ++code) {
    const std::string c = Utf8({&pc::kKamenicky[code], 1});
    const pack::Packed packed = pack::PackSource("x" + c + c + "\n", kWithFont);
    ASSERT_TRUE(packed.faults.empty()) << std::hex << code << ": " << packed.faults[0].what;
    EXPECT_EQ(packed.bytes, "x" + std::string(2, static_cast<char>(code)) + "\r\n");
    const char* seen = display::kScreenFontSeenAs[code];
    if (seen == nullptr) {
      EXPECT_TRUE(packed.warnings.empty()) << std::hex << code << ": " << packed.warnings[0].what;
      continue;
    }
    ASSERT_EQ(packed.warnings.size(), 1u) << std::hex << code;
    EXPECT_EQ(packed.warnings[0].line, 1u);
    EXPECT_EQ(packed.warnings[0].column, 2u);
    EXPECT_NE(packed.warnings[0].what.find("\"" + c + "\""), std::string::npos)
        << packed.warnings[0].what;
    EXPECT_NE(packed.warnings[0].what.find(std::string(" is seen as ") + seen + ":"),
              std::string::npos)
        << packed.warnings[0].what;
  }
}

// Columns count the source line's characters, a mark's and a tab's among
// them; each character is warned of once in the whole source, strict or
// lenient; without the font's table nothing is.
TEST(SeenAs, WarnsOnceAtTheFirstPlaceOfEach) {
  const std::string source = "{3}čau\t@ a @\n{{x @\nž }}\n";
  for (const pack::PackOptions& options : {kWithFont, kLenientWithFont}) {
    const pack::Packed packed = pack::PackSource(source, options);
    ASSERT_EQ(packed.warnings.size(), 3u) << options.lenient;
    EXPECT_EQ(packed.warnings[0].what,
              "\"@\" (U+0040) is seen as CH: the viewer's font draws byte 64 so (said at its "
              "first place only)");
    const std::size_t places[3][2] = {{1, 8}, {2, 2}, {3, 3}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(packed.warnings[i].line, places[i][0]) << i;
      EXPECT_EQ(packed.warnings[i].column, places[i][1]) << i;
    }
    EXPECT_NE(packed.warnings[1].what.find("\"{\" (U+007B) is seen as ▬"), std::string::npos);
    EXPECT_FALSE(packed.bytes.empty()) << "a warning keeps nothing from being written";
  }
  EXPECT_TRUE(pack::PackSource("{{x @ }\n", {.padding = false}).warnings.empty());
}

// A character that the code page lacks but a glyph shows packs as that
// glyph's code, strict and lenient; one that the code page holds keeps its
// own code, so that a decoded data file packs to the same bytes.
TEST(SeenAs, WhatTheReaderSeesPacksAsItsGlyph) {
  struct Case {
    const char* written;
    uint8_t code;
  };
  const Case cases[] = {{"©", 0xAC}, {"×", 0xE2}, {"▣", 0xFE}, {"▬", 0x7B},
                        {"▪", 0x7D}, {"▓", 0xB2}, {"░", 0xB0}, {"▒", 0xB1}};
  for (const Case& c : cases) {
    const std::string bytes = "a" + std::string(1, static_cast<char>(c.code)) + "\r\n";
    for (const pack::PackOptions& options : {kWithFont, kLenientWithFont}) {
      const pack::Packed packed = pack::PackSource(std::string("a") + c.written + "\n", options);
      EXPECT_TRUE(packed.faults.empty()) << c.written;
      EXPECT_TRUE(packed.warnings.empty()) << c.written << ": " << packed.warnings[0].what;
      EXPECT_EQ(packed.bytes, bytes) << c.written;
    }
    const pack::Unpacked unpacked = pack::UnpackDataFile(bytes);
    EXPECT_EQ(pack::PackSource(unpacked.source, kWithFont).bytes, bytes) << c.written;
  }
  // Without the font's table, © is no character of the code page.
  EXPECT_FALSE(pack::PackSource("©\n", {.padding = false}).faults.empty());
}

// A character as the man page's roff writes it.
std::string Roff(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "\\[u%04X]", static_cast<unsigned>(c));
    out += c < 0x80 ? std::string(1, static_cast<char>(c)) : escaped;
  }
  return out;
}

std::u32string Decoded(std::string_view utf8) {
  std::u32string text;
  for (std::size_t pos = 0; pos < utf8.size();) text += pc::DecodeUtf8(utf8, pos).value_or(U'?');
  return text;
}

// vyx-pack(1)'s table: every code the font's table lists, none other.
TEST(SeenAs, ManPageListsTheTable) {
  std::string expected;
  for (int code = 0; code < 256; ++code) {
    const char* seen = display::kScreenFontSeenAs[code];
    if (seen == nullptr) continue;
    char row[64];
    std::snprintf(row, sizeof row, "%02Xh   %s        %s\n", code,
                  Roff({&pc::kKamenicky[code], 1}).c_str(), Roff(Decoded(seen)).c_str());
    expected += row;
  }
  EXPECT_EQ(testing_support::VyxPackManPageTable("WHAT THE READER SEES"), expected);
}

}  // namespace
