// The bundled document as its readers see it: pages as the contents name
// them, every Czech and Slovak letter, and colours that stand out from the
// panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/power.h"
#include "support/fixture_files.h"
#include "support/headless_run.h"
#include "support/utf8_decode.h"
#include "tools/panel_colours.h"

namespace {

using testing_support::DirWithBundledDocument;
using testing_support::ReadBytes;
using testing_support::RunVyx;
using testing_support::TextAt;

constexpr int kPageLines = 19;
constexpr int kPanelTop = 4, kPanelRows = 19, kPanelLeft = 4, kPanelColumns = 74;

std::string Source() {
  return ReadBytes(testing_support::BundledSourcePath());
}

std::vector<std::string> SourceLines() {
  std::vector<std::string> lines;
  std::string text = Source();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::u32string Decoded(const std::string& utf8) {
  const std::vector<char32_t> characters = testing_support::DecodeUtf8(utf8);
  return {characters.begin(), characters.end()};
}

TEST(BundledDocument, HoldsEveryCzechAndSlovakLetter) {
  const std::u32string text = Decoded(Source());
  for (const char32_t letter : std::u32string_view(U"áäčďéěíĺľňóôŕřšťúůýžÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ")) {
    EXPECT_NE(text.find(letter), std::u32string::npos) << static_cast<unsigned>(letter);
  }
}

// The foreground colour of the cell at `row`, `column` (1-based).
int ColourAt(const nlohmann::json& dump, int row, int column) {
  return dump["attrs"][row - 1][column - 1].get<int>() & 15;
}

// The colour of the first character in the panel below `row`; -1 for none.
int ColourOfTextBelow(const nlohmann::json& dump, int row) {
  for (int r = row + 1; r < kPanelTop + kPanelRows; ++r) {
    for (int column = kPanelLeft; column < kPanelLeft + kPanelColumns; ++column) {
      if (dump["chars"][r - 1][column - 1].get<int>() != ' ') return ColourAt(dump, r, column);
    }
  }
  return -1;
}

// The contents page lists "Strana N  Title"; after N times PgDn the frame
// says Strana:N and the panel's first row is that chapter's heading, in a
// colour of its own.
TEST(BundledDocument, ContentsNamePagesAsTheFrameNumbersThem) {
  const std::vector<std::string> lines = SourceLines();
  ASSERT_EQ(lines.size() % kPageLines, 0u) << "whole pages of 19 lines";
  ASSERT_GE(lines.size(), 200u);
  std::vector<std::pair<int, std::string>> contents;  // page, title
  for (int i = 0; i < kPageLines; ++i) {
    std::string line = lines[i];
    for (std::size_t at = line.find("Strana "); at != std::string::npos;
         at = line.find("Strana ", at + 1)) {
      const int page = std::stoi(line.substr(at + 7));
      std::size_t title = line.find_first_not_of(" 0123456789", at + 7);
      std::size_t titleEnd = line.find("   ", title);
      contents.emplace_back(page, line.substr(title, titleEnd - title));
    }
  }
  const int pages = static_cast<int>(lines.size()) / kPageLines;
  ASSERT_EQ(static_cast<int>(contents.size()), pages) << "every page in the contents";

  std::string script = "wait 2500\n";
  for (int page = 0; page < pages; ++page) {
    script += "dump page" + std::to_string(page) + ".json\nkey PgDn\nwait 100\n";
  }
  const std::string dir = DirWithBundledDocument();
  RunVyx(dir, script, {"--limit", "10000"});
  for (const auto& [page, title] : contents) {
    const auto dump =
        nlohmann::json::parse(ReadBytes(dir + "/page" + std::to_string(page) + ".json"));
    const std::string frame = dump["text"][22].get<std::string>();
    EXPECT_NE(frame.find("Strana:" + std::to_string(page) + " "), std::string::npos) << frame;
    // Headings are the titles in capitals: compare the first letters loosely.
    const std::u32string heading = Decoded(TextAt(dump, kPanelTop, kPanelLeft + 1, 40));
    const std::u32string wanted = Decoded(title);
    if (page == 0) continue;  // the title page opens with the program's name
    ASSERT_GE(heading.size(), wanted.size()) << title;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const char32_t c = wanted[i];
      const bool same = heading[i] == c || heading[i] == c - 32 ||  // ASCII and Latin-1
                        heading[i] == c - 1;                        // Latin Extended-A pairs
      EXPECT_TRUE(same) << "page " << page << " heading for '" << title << "'";
    }
    EXPECT_NE(ColourAt(dump, kPanelTop, kPanelLeft + 1), ColourOfTextBelow(dump, kPanelTop))
        << "page " << page << ": the heading in the colour of the text below it";
  }
}

// Every character on every page, at both phases of the blink, stands out
// from the panel by the contrast vyx-pack asks of every document (3:1): so
// none is in the blinking colour 5 (yellow 2.9, blue 2.76), in yellow (2.9)
// or in the panel's default light cyan (2.54).
TEST(BundledDocument, EveryColourIsReadableOnThePanel) {
  pc::PowerOn({});
  uint8_t palette[16];
  std::copy(std::begin(pc::adapter.palette), std::end(pc::adapter.palette), palette);
  const int pages = static_cast<int>(SourceLines().size()) / kPageLines;
  std::string script = "wait 2500\n";
  for (int page = 0; page < pages; ++page) {
    const std::string name = "colours" + std::to_string(page);
    script += "dump " + name + "a.json\nwait 500\ndump " + name + "b.json\nkey PgDn\nwait 100\n";
  }
  const std::string dir = DirWithBundledDocument();
  RunVyx(dir, script, {"--limit", "20000"});
  std::set<int> used;
  for (int page = 0; page < pages; ++page) {
    for (const char* phase : {"a", "b"}) {
      const auto dump = nlohmann::json::parse(
          ReadBytes(dir + "/colours" + std::to_string(page) + phase + ".json"));
      std::vector<uint8_t> dac = dump["dac"].get<std::vector<uint8_t>>();
      for (int row = kPanelTop; row < kPanelTop + kPanelRows; ++row) {
        for (int column = kPanelLeft; column < kPanelLeft + kPanelColumns; ++column) {
          if (dump["chars"][row - 1][column - 1].get<int>() == ' ') continue;
          const int attr = dump["attrs"][row - 1][column - 1].get<int>();
          const int fore = attr & 15, back = attr >> 4 & 7;
          used.insert(fore);
          const double ratio = tools::Contrast(tools::DacRgb(&dac[palette[fore] * 3u]),
                                               tools::DacRgb(&dac[palette[back] * 3u]));
          EXPECT_GE(ratio, tools::kLeastContrast)
              << "page " << page << " row " << row << " column " << column << ": colour " << fore
              << " on " << back;
          if (ratio < tools::kLeastContrast) return;
        }
      }
    }
  }
  EXPECT_GE(used.size(), 3u) << "text, headings and tables";
}

// The hosts in the lines of `lines` that begin (after a colour mark and
// blanks) with a host option and its meaning: "--window     the PC in ...".
std::set<std::string> HostOptions(const std::vector<std::string>& lines) {
  static const std::regex kHostLine(R"(^(\{[0-9]+\})? +--([a-z]+)  )");
  std::set<std::string> hosts;
  for (const std::string& line : lines) {
    std::smatch found;
    if (std::regex_search(line, found, kHostLine)) hosts.insert(found[2]);
  }
  return hosts;
}

// The last page lists the hosts this build has (and --help lists), none of
// them said to be missing.
TEST(BundledDocument, ListsTheHostsTheBuildHas) {
  std::set<std::string> built;
  std::stringstream names(VYX_BUILT_HOSTS);
  for (std::string name; std::getline(names, name, ',');) built.insert(name);
  ASSERT_FALSE(built.empty());

  const std::vector<std::string> lines = SourceLines();
  const auto page = std::find(lines.begin(), lines.end(), "{1}HOSTITELÉ A INSTALACE");
  ASSERT_NE(page, lines.end());
  const std::vector<std::string> lastPage(page, lines.end());
  EXPECT_EQ(HostOptions(lastPage), built);
  for (const std::string& line : lastPage) {
    EXPECT_EQ(line.find("chybí"), std::string::npos) << line;
  }

  const std::string help =
      testing_support::RunVyxArgs(testing_support::MakeTempDir(), {"--help"}).out;
  std::vector<std::string> hostsSection;
  std::stringstream helpLines(help.substr(help.find("\nHosts (")));
  std::getline(helpLines, hostsSection.emplace_back());
  for (std::string line; std::getline(helpLines, line) && !line.empty();) {
    hostsSection.push_back(line);
  }
  EXPECT_EQ(HostOptions(hostsSection), built) << help;
}

}  // namespace
