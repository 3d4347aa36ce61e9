#include "pack/file_for_viewer.h"

#include <algorithm>

#include "pack/format.h"
#include "pack/pack_source.h"
#include "pack/text_encoding.h"

namespace pack {

namespace {

// The lines of a data file from line `first` on (the viewer's lines end at
// each CR, an LF right after it belonging to the end).
void ServeAsIs(std::string_view bytes, std::size_t first, ViewerText& text) {
  text.asIs = true;
  std::size_t line = 1, start = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] != '\r') continue;
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    if (++line == first) start = at + 1;
  }
  text.lineCount = bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r' ? line - 1 : line;
  if (first > 1 && first > line) start = bytes.size();
  text.bytes = bytes.substr(start);
  if (text.lineCount >= first && text.lineCount - first + 1 > kMaxLines) {
    text.firstLeftOut = first + kShownLines;
  }
}

}  // namespace

bool IsDataFile(std::string_view bytes) {
  std::size_t lineLength = 0;
  bool beyondAscii = false;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte == '\n' && (at == 0 || bytes[at - 1] != '\r')) return false;
    if (byte == '\t') return false;  // a text's: vyx-pack expands every tab
    if (byte == '\r' || byte == '\n') {
      lineLength = 0;
    } else if (byte == static_cast<char>(kEndOfText)) {
      break;  // the viewer reads no further
    } else if (++lineLength > kMaxLineBytes) {
      return false;
    }
    beyondAscii = beyondAscii || static_cast<unsigned char>(byte) >= 0x80;
  }
  return !beyondAscii || IsKamenickyName(DetectEncoding(bytes).encoding);
}

bool TextForViewer(std::string_view bytes, const ViewerOptions& options, ViewerText& text,
                   std::string& error) {
  text = {};
  const std::size_t first = std::max<std::size_t>(options.firstLine, 1);
  if ((options.encoding.empty() || IsKamenickyName(options.encoding)) && IsDataFile(bytes)) {
    ServeAsIs(bytes, first, text);
    return true;
  }
  DecodedText decoded;
  if (!DecodeText(bytes, options.encoding, decoded, error)) return false;
  text.encoding = decoded.encoding;
  text.assumed = decoded.assumed;
  std::string_view source = decoded.utf8;
  // A DOS text's end mark ends it.
  if (const std::size_t end = source.find(static_cast<char>(kEndOfText)); end != source.npos) {
    source = source.substr(0, end);
  }
  std::size_t shown = 0;
  const PackOptions packing{.padding = false, .lenient = true, .wrap = true};
  for (std::size_t number = 1; !source.empty(); ++number) {
    const std::size_t end = std::min(source.find('\n'), source.size());
    const std::string_view line = source.substr(0, end);
    source.remove_prefix(std::min(end + 1, source.size()));
    text.lineCount = number;
    if (number < first || text.firstLeftOut != 0) continue;
    // Of a line longer than all the viewer still holds, only what may fit
    // is packed (a character takes at most 4 bytes and at least a column).
    const std::size_t room = (kShownLines - shown + 1) * kMaxLineBytes * 4;
    const std::string packed =
        line.empty() ? "\r\n" : PackSource(line.substr(0, room), packing).bytes;
    std::size_t from = 0;
    for (std::size_t lineEnd; (lineEnd = packed.find("\r\n", from)) != packed.npos;
         from = lineEnd + 2) {
      if (shown == kShownLines) {
        text.firstLeftOut = number;
        break;
      }
      text.bytes.append(packed, from, lineEnd + 2 - from);
      ++shown;
    }
  }
  for (std::size_t i = 0; i < kPaddingLines; ++i) text.bytes += "\r\n";
  return true;
}

std::string DataFileFor(std::string_view bytes) {
  ViewerText text;
  std::string error;
  TextForViewer(bytes, {}, text, error);
  return text.bytes;
}

}  // namespace pack
