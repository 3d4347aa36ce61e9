#include "pack/unpack.h"

#include "language/sentence.h"
#include "language/translation.h"
#include "pack/format.h"
#include "pc/code_page.h"
#include "pc/utf8.h"

namespace pack {

namespace {

void Note(Unpacking& unpacking, std::size_t line, std::size_t column, std::string what) {
  Add(unpacking.unpacked.notes, {line, column, std::move(what)});
}

// A note on where the reading ends: always shown.
void LastNote(Unpacking& unpacking, std::size_t line, std::size_t column, std::string what) {
  AddLast(unpacking.unpacked.notes, {line, column, std::move(what)});
}

// Line `lineNumber` goes into the source; false when it is past the lines
// that the viewer reads.
bool StartLine(Unpacking& unpacking, std::size_t lineNumber) {
  if (lineNumber <= kMaxLines) return true;
  LastNote(
      unpacking, lineNumber, 1,
      language::Sentence(
          language::Tr("the viewer reads the first %zu lines, not this one and those after it"),
          static_cast<std::size_t>(kMaxLines)));
  return false;
}

// The empty lines held back, but `keep` of them: they are no padding.
bool WriteHeldLines(Unpacking& unpacking, std::size_t keep) {
  for (; unpacking.emptyLinesHeld > keep; --unpacking.emptyLinesHeld) {
    if (!StartLine(unpacking, unpacking.lineNumber - unpacking.emptyLinesHeld + 1)) return false;
    unpacking.unpacked.source += '\n';
  }
  return true;
}

void WriteByte(Unpacking& unpacking, std::size_t lineNumber, std::size_t column, uint8_t byte) {
  std::string& source = unpacking.unpacked.source;
  if (column == 1 && IsColourCode(byte)) {
    source += "{" + std::to_string(byte - kFirstColourCode) + "}";
    return;
  }
  if (column == 1 && byte == '{') source += '{';
  const char32_t shown = pc::kKamenicky[byte];
  pc::AppendUtf8(source, shown);
  if (byte == '\n') {
    if (unpacking.lineFeeds++ == 0) {
      unpacking.lineFeedNote = unpacking.unpacked.notes.shown.size();
      Note(unpacking, lineNumber, column,
           language::Tr("an LF without a CR before it is a character of its line"));
    }
  } else if (byte < 0x20) {
    std::string character;
    pc::AppendUtf8(character, shown);
    Note(unpacking, lineNumber, column,
         language::Sentence(language::Tr("control byte %d, shown as \"%s\""),
                            static_cast<int>(byte), character.c_str()));
  }
}

// One line of the data file; false when the rest need not be read.
bool UnpackNextLine(Unpacking& unpacking, const SplitLine& line) {
  const std::size_t lineNumber = ++unpacking.lineNumber;
  if (line.length == 0) {
    ++unpacking.emptyLinesHeld;
    return WriteHeldLines(unpacking, kPaddingLines);
  }
  if (!WriteHeldLines(unpacking, 0) || !StartLine(unpacking, lineNumber)) return false;
  for (std::size_t i = 0; i < line.bytes.size(); ++i) {
    WriteByte(unpacking, lineNumber, i + 1, static_cast<uint8_t>(line.bytes[i]));
  }
  if (line.Cut()) {
    LastNote(unpacking, lineNumber, kMaxLineBytes + 1,
             language::Sentence(language::Tr("the viewer shows the first %zu bytes of this line, "
                                             "which runs on past %zu: the rest of the file is "
                                             "not read"),
                                static_cast<std::size_t>(kMaxLineBytes),
                                static_cast<std::size_t>(kLongestDataLine)));
  } else if (line.length > kMaxLineBytes) {
    Note(unpacking, lineNumber, kMaxLineBytes + 1,
         language::Sentence(language::Tr("the viewer shows the first %zu of the line's %zu bytes"),
                            static_cast<std::size_t>(kMaxLineBytes),
                            static_cast<std::size_t>(line.length)));
  }
  unpacking.unpacked.source += '\n';
  return !line.Cut();
}

}  // namespace

Unpacking StartUnpacking() {
  Unpacking unpacking;
  unpacking.splitter = MakeLineSplitter(LineEnd::kCr, kLongestDataLine);
  return unpacking;
}

bool UnpackBytes(Unpacking& unpacking, std::string_view bytes) {
  if (unpacking.done) return false;
  const std::size_t end = bytes.find(static_cast<char>(kEndOfText));
  // Without a byte 26, `end` is npos and the whole block goes in; otherwise the byte and what
  // follows it never reach the splitter.
  PutBytes(unpacking.splitter, bytes.substr(0, end));
  SplitLine line;
  while (TakeLine(unpacking.splitter, line)) {
    if (!UnpackNextLine(unpacking, line)) {
      // `done` without `endOfText` tells FinishUnpacking that the reading stopped early, even if
      // this block holds a byte 26.
      unpacking.done = true;
      return false;
    }
  }
  if (end == std::string_view::npos) {
    unpacking.bytesRead += bytes.size();
    return true;
  }
  // Where the byte 26 stands: on the line not yet ended, or on a line of
  // its own after the last.
  unpacking.endOfText = unpacking.bytesRead + end;
  unpacking.endLine = unpacking.lineNumber + 1;
  unpacking.endColumn = unpacking.splitter.length + 1;
  unpacking.done = true;
  return false;
}

Unpacked FinishUnpacking(Unpacking& unpacking, std::optional<std::size_t> totalBytes) {
  SplitLine line;
  // Stopped short of the end (not by a byte 26): the rest is not the viewer's.
  bool readOn = !unpacking.done || unpacking.endOfText;
  if (readOn && TakeLastLine(unpacking.splitter, line)) readOn = UnpackNextLine(unpacking, line);
  Unpacked& unpacked = unpacking.unpacked;
  if (readOn && unpacking.emptyLinesHeld >= kPaddingLines) {
    unpacked.padded = true;
    unpacking.emptyLinesHeld -= kPaddingLines;
  }
  if (readOn) WriteHeldLines(unpacking, 0);
  if (unpacking.lineFeeds > 1 && unpacking.lineFeedNote < unpacked.notes.shown.size()) {
    unpacked.notes.shown[unpacking.lineFeedNote].what += language::Sentence(
        language::Tr(" (%zu such LFs in the file)"), static_cast<std::size_t>(unpacking.lineFeeds));
  }
  if (unpacking.endOfText) {
    const std::string what =
        totalBytes && *totalBytes > *unpacking.endOfText
            ? language::Sentence(
                  language::Tr("a byte 26 ends the text; the viewer reads none of the %zu bytes "
                               "after it"),
                  static_cast<std::size_t>(*totalBytes - *unpacking.endOfText - 1))
            : std::string(
                  language::Tr("a byte 26 ends the text; the viewer reads nothing after it"));
    LastNote(unpacking, unpacking.endLine, unpacking.endColumn, what);
  }
  return std::move(unpacked);
}

Unpacked UnpackDataFile(std::string_view bytes) {
  Unpacking unpacking = StartUnpacking();
  UnpackBytes(unpacking, bytes);
  return FinishUnpacking(unpacking, bytes.size());
}

}  // namespace pack
