// vyx_make_document SOURCE OUTPUT
//
// Turns the UTF-8 source of the bundled document into the viewer's data file:
// one Kamenický byte per character, CR LF after every line, the last one too.
//
// The source, line by line:
//   - A line ends at LF; a CR right before the LF (or at the end of the file)
//     belongs to the line end. An LF at the very end adds no empty line.
//   - "{N}" at the start of a line, N being 0 to 15 in decimal without a
//     leading zero, is a colour mark: it becomes the one byte 200 + N, which
//     the viewer takes as a colour code (colour N for this line and the lines
//     after it) and shows as a space. The rest of the line follows as text;
//     "{N}" alone gives a line that is only the code byte.
//   - "{{" at the start of a line stands for a literal "{".
//   - Any other "{" at the start of a line is an error ("{16}", "{x}", "{05}").
//     Elsewhere in a line "{" is an ordinary character.
//   - Every character must have a code in the Kamenický code page, and a line
//     without a mark must not begin with one whose code is 200 to 215 (such
//     as ╚ or ═): the viewer would take it for a colour code.
//   - A line may hold at most 73 bytes in the data file, the code byte
//     included, and the file at most 800 lines: what the viewer stores.
//
// Every fault is reported as "SOURCE:LINE: ..."; with any fault the tool
// writes nothing and exits with status 1.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/code_page.h"

namespace tools {

constexpr std::size_t kMaxLineBytes = 73;
constexpr std::size_t kMaxLines = 800;
constexpr int kFirstColourCode = 200;
constexpr int kColourCount = 16;

// Splits the source into lines at LF, dropping a CR that ends a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Decodes the UTF-8 sequence at text[pos] and moves pos past it; nothing when
// the sequence is malformed: a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length;
  return value;
}

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// Reads the colour mark at the start of a line that begins with "{": the
// colour number and the mark's length, or nothing when it is no valid mark.
std::optional<std::pair<int, std::size_t>> ParseColourMark(std::string_view line) {
  const std::size_t close = line.find('}');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view digits = line.substr(1, close - 1);
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) {
    return std::nullopt;
  }
  int colour = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    colour = colour * 10 + (digit - '0');
  }
  if (colour >= kColourCount) return std::nullopt;
  return std::pair{colour, close + 1};
}

// Converts one source line into its bytes in the data file (without the line
// end). On a fault returns nothing and puts the reason into `error`.
std::optional<std::string> ConvertLine(std::string_view line, std::string& error) {
  std::string bytes;
  std::size_t pos = 0;
  if (line.starts_with("{{")) {
    pos = 1;  // the second brace is read as the text's first character
  } else if (line.starts_with('{')) {
    const auto mark = ParseColourMark(line);
    if (!mark) {
      error = "bad colour mark: a line that begins with \"{\" needs {0} to {15}, or {{ for a \"{\"";
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(kFirstColourCode + mark->first));
    pos = mark->second;
  }
  for (std::size_t column = pos + 1; pos < line.size(); ++column) {
    const std::size_t start = pos;
    const auto c = DecodeUtf8(line, pos);
    if (!c) {
      error = "invalid UTF-8 in column " + std::to_string(column);
      return std::nullopt;
    }
    const auto code = pc::KamenickyCode(*c);
    const std::string shown(line.substr(start, pos - start));
    if (!code) {
      error = "character " + (*c >= 0x20 ? "\"" + shown + "\" " : std::string()) + "(" +
              CodePointName(*c) + ") in column " + std::to_string(column) +
              " has no Kamenický code";
      return std::nullopt;
    }
    if (bytes.empty() && *code >= kFirstColourCode && *code < kFirstColourCode + kColourCount) {
      error = "line begins with \"" + shown + "\" (byte " + std::to_string(*code) +
              "), which the viewer would take for a colour code";
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*code));
  }
  if (bytes.size() > kMaxLineBytes) {
    error = "line is " + std::to_string(bytes.size()) +
            " bytes long in the data file (a colour code counts as one); at most " +
            std::to_string(kMaxLineBytes) + " fit";
    return std::nullopt;
  }
  return bytes;
}

// Converts the whole source; reports every faulty line on standard error and
// gives nothing back when there was one.
std::optional<std::string> ConvertDocument(std::string_view sourceName, std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::string document;
  bool faulty = false;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t lineNumber = index + 1;
    std::string error;
    std::optional<std::string> bytes;
    if (lineNumber > kMaxLines) {
      error = "the viewer holds at most " + std::to_string(kMaxLines) + " lines";
    } else {
      bytes = ConvertLine(lines[index], error);
    }
    if (!bytes) {
      std::cerr << sourceName << ':' << lineNumber << ": " << error << '\n';
      faulty = true;
      if (lineNumber > kMaxLines) break;
      continue;
    }
    document += *bytes;
    document += "\r\n";
  }
  if (faulty) return std::nullopt;
  return document;
}

}  // namespace tools

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vyx_make_document SOURCE OUTPUT\n";
    return 2;
  }
  const std::string sourceName = argv[1];
  const std::string outputName = argv[2];

  std::ifstream source(sourceName, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(source), {}};
  if (!source.is_open() || source.bad()) {
    std::cerr << sourceName << ": cannot read: " << std::strerror(errno) << '\n';
    return 1;
  }
  const std::optional<std::string> document = tools::ConvertDocument(sourceName, text);
  if (!document) return 1;

  std::ofstream output(outputName, std::ios::binary | std::ios::trunc);
  output << *document;
  output.close();
  if (!output) {
    std::cerr << outputName << ": cannot write: " << std::strerror(errno) << '\n';
    return 1;
  }
  return 0;
}
