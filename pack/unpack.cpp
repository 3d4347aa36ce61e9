#include "pack/unpack.h"

#include "pack/format.h"
#include "pc/code_page.h"
#include "pc/utf8.h"

namespace pack {

namespace {

// The file's lines as the viewer counts them: a CR ends a line, with an LF
// right after it; a line end at the very end adds no line.
std::vector<std::string_view> ViewerLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\r', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (start < text.size() && text[start] == '\n') ++start;
    if (start == text.size()) break;
  }
  return lines;
}

void Note(Unpacked& out, std::size_t line, std::size_t column, std::string what) {
  out.notes.push_back({line, column, std::move(what)});
}

}  // namespace

Unpacked UnpackDataFile(std::string_view bytes) {
  Unpacked out;
  std::string_view text = bytes;
  const std::size_t end = text.find(static_cast<char>(kEndOfText));
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::vector<std::string_view> lines = ViewerLines(text);
  // Where a byte 26 stands: after the last line, or on a line of its own.
  const bool lineEndLast = text.ends_with('\r') || text.ends_with("\r\n");
  const std::size_t endLine = lines.size() + (lineEndLast ? 1 : 0);
  const std::size_t endColumn = lineEndLast ? 1 : lines.back().size() + 1;
  if (lines.size() >= kPaddingLines && lines.back().empty() && lines[lines.size() - 2].empty()) {
    out.padded = true;
    lines.resize(lines.size() - kPaddingLines);
  } else if (text.empty()) {
    lines.clear();  // an empty file is an empty source
  }
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t lineNumber = index + 1;
    const std::string_view line = lines[index];
    if (lineNumber == kMaxLines + 1) {
      Note(out, lineNumber, 1,
           "the viewer reads the first " + std::to_string(kMaxLines) +
               " lines, not this one and those after it");
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<uint8_t>(line[i]);
      const std::size_t column = i + 1;
      if (i == 0 && IsColourCode(byte)) {
        out.source += "{" + std::to_string(byte - kFirstColourCode) + "}";
        continue;
      }
      if (i == 0 && byte == '{') out.source += '{';
      const char32_t shown = pc::kKamenicky[byte];
      pc::AppendUtf8(out.source, shown);
      if (byte == '\n') {
        Note(out, lineNumber, column, "an LF without a CR before it is a character of its line");
      } else if (byte < 0x20) {
        std::string what = "control byte " + std::to_string(byte) + ", shown as \"";
        pc::AppendUtf8(what, shown);
        Note(out, lineNumber, column, what + "\"");
      }
    }
    if (line.size() > kMaxLineBytes) {
      Note(out, lineNumber, kMaxLineBytes + 1,
           "the viewer shows the first " + std::to_string(kMaxLineBytes) + " of the line's " +
               std::to_string(line.size()) + " bytes");
    }
    out.source += '\n';
  }
  if (end != std::string_view::npos) {
    Note(out, endLine, endColumn,
         "a byte 26 ends the text; the viewer reads none of the " +
             std::to_string(bytes.size() - end - 1) + " bytes after it");
  }
  return out;
}

}  // namespace pack
