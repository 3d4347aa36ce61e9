#include "pack/pack_source.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "pack/format.h"
#include "pack/nearest.h"
#include "pack/wrap.h"
#include "pc/code_page.h"
#include "pc/utf8.h"

namespace pack {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kTabStop = 8;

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

std::string CodePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) pc::AppendUtf8(out, c);
  return out;
}

// The character as a message shows it: itself when it is visible, always
// with its code point.
std::string Shown(char32_t c) {
  const std::string name = "(" + CodePointName(c) + ")";
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "control character " + name;
  return "\"" + Utf8(std::u32string_view(&c, 1)) + "\" " + name;
}

// The colour number and the mark's length of a line that begins with "{",
// or nothing when it is no valid mark.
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
// end); on a fault returns it instead.
std::optional<Fault> PackLine(std::string_view line, std::size_t lineNumber, bool lenient,
                              bool wrap, std::string& bytes) {
  const auto fault = [lineNumber](std::size_t column, std::string what) {
    return Fault{lineNumber, column, std::move(what)};
  };
  std::size_t pos = 0;
  if (line.starts_with("{{")) {
    pos = 1;  // the second brace is read as the text's first character
  } else if (line.starts_with('{')) {
    if (const auto mark = ParseColourMark(line)) {
      bytes.push_back(static_cast<char>(kFirstColourCode + mark->first));
      pos = mark->second;
    } else if (!lenient) {
      return fault(1,
                   "bad colour mark: a line that begins with \"{\" needs {0} to {15}, "
                   "or {{ for a \"{\"");
    }
  }
  std::size_t column = pos + 1;
  std::size_t tooLongAt = 0;  // the column whose character passes the 73 bytes
  for (; pos < line.size(); ++column) {
    const std::size_t start = pos;
    const auto c = pc::DecodeUtf8(line, pos);
    if (!c) {
      if (!lenient) {
        char what[64];
        std::snprintf(what, sizeof what, "invalid UTF-8: byte 0x%02X begins no character",
                      static_cast<unsigned>(static_cast<unsigned char>(line[start])));
        return fault(column, what);
      }
      ++pos;
    }
    std::u32string_view put = c ? NearestInCodePage(*c) : std::u32string_view();
    if (c && !pc::KamenickyCode(*c) && !lenient) {
      std::string what = Shown(*c) + " is not in the Kamenický code page";
      if (!put.empty()) what += " (write " + Utf8(put) + " instead)";
      return fault(column, what);
    }
    std::u32string tab;  // a tab reaches the next multiple of eight columns
    if (put.empty() && c == U'\t') {
      tab.assign(kTabStop - bytes.size() % kTabStop, U' ');
      put = tab;
    }
    if (put.empty()) put = U"?";
    for (const char32_t shown : put) {
      const uint8_t code = *pc::KamenickyCode(shown);
      if (bytes.empty() && IsColourCode(code)) {
        if (!lenient) {
          return fault(column, "line begins with " + Shown(shown) + ", byte " +
                                   std::to_string(code) +
                                   ", which the viewer would take for a colour code: begin the "
                                   "line with a space or a colour mark");
        }
        bytes.push_back(' ');
      }
      bytes.push_back(static_cast<char>(code));
    }
    if (bytes.size() > kMaxLineBytes && tooLongAt == 0) tooLongAt = column;
  }
  if (tooLongAt != 0 && !lenient && !wrap) {
    return fault(tooLongAt, "line is " + std::to_string(bytes.size()) +
                                " bytes long in the data file (a colour code counts as one); "
                                "at most " +
                                std::to_string(kMaxLineBytes) + " fit");
  }
  return std::nullopt;
}

}  // namespace

Packed PackSource(std::string_view source, const PackOptions& options) {
  if (source.starts_with(kByteOrderMark)) source.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string_view> lines = SplitLines(source);
  const std::size_t maxLines = kMaxLines - (options.padding ? kPaddingLines : 0);
  Packed packed;
  std::size_t packedLines = 0;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t lineNumber = index + 1;
    std::string bytes;
    std::optional<Fault> fault;
    if (packedLines >= maxLines && !options.lenient) {
      packed.faults.push_back({lineNumber, 1,
                               "the viewer holds at most " + std::to_string(kMaxLines) + " lines" +
                                   (options.padding ? ", the two padding lines among them" : "")});
      break;
    }
    if ((fault = PackLine(lines[index], lineNumber, options.lenient, options.wrap, bytes))) {
      packed.faults.push_back(std::move(*fault));
      ++packedLines;
      continue;
    }
    const std::vector<std::string> wrapped =
        options.wrap ? WrapLine(bytes, kMaxLineBytes) : std::vector<std::string>{bytes};
    bool full = false;
    for (const std::string& piece : wrapped) {
      if ((full = packedLines >= maxLines && !options.lenient)) {
        packed.faults.push_back({lineNumber, 1,
                                 "wrapped, the text needs more than the " +
                                     std::to_string(kMaxLines) + " lines the viewer holds"});
        break;
      }
      packed.bytes += piece;
      packed.bytes += "\r\n";
      ++packedLines;
    }
    if (full) break;
  }
  if (options.padding) {
    for (std::size_t i = 0; i < kPaddingLines; ++i) packed.bytes += "\r\n";
  }
  if (!packed.faults.empty()) packed.bytes.clear();
  return packed;
}

}  // namespace pack
