#include "pack/pack_source.h"

#include <cstdio>
#include <utility>

#include "language/sentence.h"
#include "language/translation.h"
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
  const std::string range =
      language::Sentence(language::Tr("colour codes are {0} to {%d}"), kColourCount - 1);
  const std::size_t close = line.find('}');
  const std::string_view digits =
      close == std::string_view::npos ? std::string_view() : line.substr(1, close - 1);
  const bool number = !digits.empty() && digits.size() <= 6 &&
                      digits.find_first_not_of("-0123456789") == std::string_view::npos;
  if (!number) {
    return {.fault = language::Sentence(
                language::Tr("bad colour mark: a line that begins with \"{\" needs {0} to {%d}, "
                             "or {{ for a \"{\""),
                kColourCount - 1)};
  }
  const std::string mark = std::string(digits);
  const std::string outOfRange =
      language::Sentence(language::Tr("bad colour mark {%s}: %s"), mark.c_str(), range.c_str());
  int colour = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return {.fault = outOfRange};
    colour = colour * 10 + (digit - '0');
  }
  if (colour >= kColourCount) return {.fault = outOfRange};
  if (digits.size() > 1 && digits[0] == '0') {
    return {.fault = language::Sentence(
                language::Tr("bad colour mark {%s}: write {%d}, %s without a leading zero"),
                mark.c_str(), colour, range.c_str())};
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
    Fault(faults, column,
          language::Sentence(language::Tr("invalid UTF-8: byte 0x%02X begins no character"),
                             static_cast<unsigned>(static_cast<unsigned char>(line[start]))));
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
    Fault(faults, column,
          put.empty() ? language::Sentence(language::Tr("%s is not in the Kamenický code page"),
                                           ShownCharacter(*c).c_str())
                      : language::Sentence(
                            language::Tr("%s is not in the Kamenický code page (write %s instead)"),
                            ShownCharacter(*c).c_str(), Utf8(put).c_str()));
  }
  if (put.empty()) put = U"?";
  for (const char32_t shown : put) {
    const uint8_t code = *pc::KamenickyCode(shown);
    if (bytes.empty() && IsColourCode(code)) {
      Fault(faults, column,
            language::Sentence(language::Tr("line begins with %s, byte %d, which the viewer "
                                            "would take for a colour code: begin the line with "
                                            "a space or a colour mark"),
                               ShownCharacter(shown).c_str(), static_cast<int>(code)));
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
      Fault(to, column, language::Tr("line is too long"));
    }
  }
  if (tooLongAt != 0 && !lenient && tooLongFault < faults.shown.size()) {
    faults.shown[tooLongFault].what = language::Sentence(
        language::Tr("line is %zu bytes long in the data file (a colour code counts as one); at "
                     "most %zu fit"),
        bytes.size(), static_cast<std::size_t>(kMaxLineBytes));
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
             language::Sentence(options.padding
                                    ? language::Tr("the viewer holds at most %zu lines, the two "
                                                   "padding lines among them")
                                    : language::Tr("the viewer holds at most %zu lines"),
                                static_cast<std::size_t>(kMaxLines))});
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
    AddLast(packing.packed.faults,
            {lineNumber, end,
             language::Sentence(language::Tr("line runs on past %zu bytes; the rest of "
                                             "the source is not read"),
                                static_cast<std::size_t>(kLongestSourceLine))});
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
      AddLast(packing.packed.faults,
              {lineNumber, 1,
               language::Sentence(language::Tr("wrapped, the text needs more than the "
                                               "%zu lines the viewer holds"),
                                  static_cast<std::size_t>(kMaxLines))});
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
