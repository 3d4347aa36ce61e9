#include "pack/pack_source.h"

#include <cstdio>
#include <utility>

#include "pack/format.h"
#include "pack/nearest.h"
#include "pack/shown_character.h"
#include "pack/wrap.h"
#include "pc/code_page.h"
#include "pc/utf8.h"

namespace pack {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kTabStop = 8;

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) pc::AppendUtf8(out, c);
  return out;
}

// The colour number and the mark's length of a line that begins with "{",
// or what is wrong with the mark.
struct ColourMark {
  int colour = 0;
  std::size_t length = 0;
  std::string fault;  // empty for a valid mark
};

ColourMark ParseColourMark(std::string_view line) {
  const std::string range = "colour codes are {0} to {" + std::to_string(kColourCount - 1) + "}";
  const std::size_t close = line.find('}');
  const std::string_view digits =
      close == std::string_view::npos ? std::string_view() : line.substr(1, close - 1);
  const bool number = !digits.empty() && digits.size() <= 6 &&
                      digits.find_first_not_of("-0123456789") == std::string_view::npos;
  if (!number) {
    return {.fault = "bad colour mark: a line that begins with \"{\" needs {0} to {" +
                     std::to_string(kColourCount - 1) + "}, or {{ for a \"{\""};
  }
  const std::string mark = "bad colour mark {" + std::string(digits) + "}: ";
  int colour = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return {.fault = mark + range};
    colour = colour * 10 + (digit - '0');
  }
  if (colour >= kColourCount) return {.fault = mark + range};
  if (digits.size() > 1 && digits[0] == '0') {
    return {.fault = mark + "write {" + std::to_string(colour) + "}, " + range +
                     " without a leading zero"};
  }
  return {.colour = colour, .length = close + 1, .fault = {}};
}

// Where a line's faults go: nowhere in the lenient packing.
struct LineFaults {
  Faults& faults;
  std::size_t lineNumber;
  bool lenient;
};

void Fault(const LineFaults& to, std::size_t column, std::string what) {
  if (!to.lenient) Add(to.faults, {to.lineNumber, column, std::move(what)});
}

// The line's colour mark into `bytes`, or for "{{" nothing; returns where
// the line's text begins.
std::size_t PackLineStart(std::string_view line, std::string& bytes, const LineFaults& faults) {
  if (line.starts_with("{{")) return 1;  // the second brace is read as the text's first character
  if (!line.starts_with('{')) return 0;
  const ColourMark mark = ParseColourMark(line);
  if (!mark.fault.empty()) {
    Fault(faults, 1, mark.fault);
    return 0;
  }
  bytes.push_back(static_cast<char>(kFirstColourCode + mark.colour));
  return mark.length;
}

// The character at `pos`, in `column`, into `bytes` (a tab as the spaces it
// reaches, a character that the code page lacks as its nearest or '?'),
// with its faults; moves `pos` past it.
void PackCharacter(std::string_view line, std::size_t& pos, std::size_t column, std::string& bytes,
                   const LineFaults& faults, SeenAs& seen) {
  const std::size_t start = pos;
  const auto c = pc::DecodeUtf8(line, pos);
  if (!c) {
    char what[64];
    std::snprintf(what, sizeof what, "invalid UTF-8: byte 0x%02X begins no character",
                  static_cast<unsigned>(static_cast<unsigned char>(line[start])));
    Fault(faults, column, what);
    ++pos;
  }
  const std::optional<uint8_t> seenCode = c ? CodeSeenAs(seen, *c) : std::nullopt;
  std::u32string_view put = seenCode ? std::u32string_view(&pc::kKamenicky[*seenCode], 1)
                            : c      ? NearestInCodePage(*c)
                                     : std::u32string_view();
  std::u32string tab;  // a tab reaches the next multiple of eight columns
  if (c == U'\t') {
    tab.assign(kTabStop - bytes.size() % kTabStop, U' ');
    put = tab;
  } else if (c && !seenCode && !pc::KamenickyCode(*c)) {
    std::string what = ShownCharacter(*c) + " is not in the Kamenický code page";
    if (!put.empty()) what += " (write " + Utf8(put) + " instead)";
    Fault(faults, column, what);
  }
  if (put.empty()) put = U"?";
  for (const char32_t shown : put) {
    const uint8_t code = *pc::KamenickyCode(shown);
    if (bytes.empty() && IsColourCode(code)) {
      Fault(faults, column,
            "line begins with " + ShownCharacter(shown) + ", byte " + std::to_string(code) +
                ", which the viewer would take for a colour code: begin the "
                "line with a space or a colour mark");
      bytes.push_back(' ');
    }
    bytes.push_back(static_cast<char>(code));
    if (c && !seenCode) WarnSeenAs(seen, code, *c, faults.lineNumber, column);
  }
}

// Converts one source line into its bytes in the data file (without the line
// end), adding every fault found on it to `faults`, in column order. After a
// fault the line is read on as the lenient packing would, so that the line's
// length still counts right. Returns the column after the line's last.
std::size_t PackLine(std::string_view line, std::size_t lineNumber, bool lenient, bool wrap,
                     std::string& bytes, Faults& faults, SeenAs& seen) {
  const LineFaults to{faults, lineNumber, lenient};
  std::size_t pos = PackLineStart(line, bytes, to);
  std::size_t column = pos + 1;
  std::size_t tooLongAt = 0;     // the column whose character passes the 73 bytes
  std::size_t tooLongFault = 0;  // its fault's place among those shown
  for (; pos < line.size(); ++column) {
    PackCharacter(line, pos, column, bytes, to, seen);
    if (bytes.size() > kMaxLineBytes && tooLongAt == 0 && !wrap) {
      // Said here, in column order; how long the line is, once that is known.
      tooLongAt = column;
      tooLongFault = faults.shown.size();
      Fault(to, column, "line is too long");
    }
  }
  if (tooLongAt != 0 && !lenient && tooLongFault < faults.shown.size()) {
    faults.shown[tooLongFault].what =
        "line is " + std::to_string(bytes.size()) +
        " bytes long in the data file (a colour code counts as one); at most " +
        std::to_string(kMaxLineBytes) + " fit";
  }
  return column;
}

// Packs one line of the source; false when it makes the rest pointless.
bool PackNextLine(Packing& packing, const SplitLine& line) {
  const PackOptions& options = packing.options;
  const std::size_t lineNumber = ++packing.lineNumber;
  const std::size_t maxLines = kMaxLines - (options.padding ? kPaddingLines : 0);
  if (packing.packedLines >= maxLines && !options.lenient) {
    AddLast(packing.packed.faults,
            {lineNumber, 1,
             "the viewer holds at most " + std::to_string(kMaxLines) + " lines" +
                 (options.padding ? ", the two padding lines among them" : "")});
    return false;
  }
  std::string_view text = line.bytes;
  if (lineNumber == 1 && text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  std::string bytes;
  const std::size_t faultsBefore = packing.packed.faults.size();
  const std::size_t end = PackLine(text, lineNumber, options.lenient, options.wrap, bytes,
                                   packing.packed.faults, packing.seen);
  if (line.Cut()) {
    AddLast(packing.packed.faults, {lineNumber, end,
                                    "line runs on past " + std::to_string(kLongestSourceLine) +
                                        " bytes; the rest of the source is not read"});
    return false;
  }
  if (packing.packed.faults.size() != faultsBefore) {
    ++packing.packedLines;
    return true;
  }
  const std::vector<std::string> wrapped =
      options.wrap ? WrapLine(bytes, kMaxLineBytes) : std::vector<std::string>{bytes};
  for (const std::string& piece : wrapped) {
    if (packing.packedLines >= maxLines && !options.lenient) {
      AddLast(packing.packed.faults, {lineNumber, 1,
                                      "wrapped, the text needs more than the " +
                                          std::to_string(kMaxLines) + " lines the viewer holds"});
      return false;
    }
    packing.packed.bytes += piece;
    packing.packed.bytes += "\r\n";
    ++packing.packedLines;
  }
  return true;
}

}  // namespace

Packing StartPacking(const PackOptions& options) {
  Packing packing;
  packing.options = options;
  packing.seen = StartSeenAs(options.seenAs);
  packing.splitter = MakeLineSplitter(LineEnd::kLf, options.lenient ? 0 : kLongestSourceLine);
  return packing;
}

bool PackBytes(Packing& packing, std::string_view bytes) {
  if (packing.done) return false;
  PutBytes(packing.splitter, bytes);
  SplitLine line;
  while (TakeLine(packing.splitter, line)) {
    if (!PackNextLine(packing, line)) {
      packing.done = true;
      return false;
    }
  }
  return true;
}

Packed FinishPacking(Packing& packing) {
  SplitLine line;
  if (!packing.done && TakeLastLine(packing.splitter, line)) PackNextLine(packing, line);
  Packed& packed = packing.packed;
  if (packing.options.padding) {
    for (std::size_t i = 0; i < kPaddingLines; ++i) packed.bytes += "\r\n";
  }
  packed.warnings = std::move(packing.seen.warnings);
  if (!packed.faults.empty()) packed.bytes.clear();
  return std::move(packed);
}

Packed PackSource(std::string_view source, const PackOptions& options) {
  Packing packing = StartPacking(options);
  PackBytes(packing, source);
  return FinishPacking(packing);
}

}  // namespace pack
