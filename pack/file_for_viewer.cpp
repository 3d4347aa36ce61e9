#include "pack/file_for_viewer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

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

constexpr std::size_t kDecodeBlock = 64 * 1024;

// The text's lines as they are decoded: each packed while the viewer still
// has room, and only counted after.
struct LineTaking {
  std::size_t first;          // the first line to take
  std::size_t shown = 0;      // lines of the viewer taken
  std::size_t lineBytes = 0;  // of the line being decoded
  std::string line;           // as much of it as may still fit
  bool ended = false;         // a DOS text's end mark ended the text
};

// The line just decoded: packed, wrapped, as many of its lines taken as fit.
void TakeLine(LineTaking& taking, ViewerText& text) {
  const std::size_t number = ++text.lineCount;
  const std::string line = std::move(taking.line);
  taking.line.clear();
  taking.lineBytes = 0;
  if (number < taking.first || text.firstLeftOut != 0) return;
  const std::string packed =
      line.empty() ? "\r\n"
                   : PackSource(line, {.padding = false, .lenient = true, .wrap = true}).bytes;
  std::size_t from = 0, taken = 0;
  for (std::size_t lineEnd; (lineEnd = packed.find("\r\n", from)) != packed.npos;
       from = lineEnd + 2, ++taken) {
    if (taking.shown == kShownLines) {
      text.firstLeftOut = number;
      text.partShown = taken;
      return;
    }
    text.bytes.append(packed, from, lineEnd + 2 - from);
    ++taking.shown;
  }
}

// The next piece of the decoded text (UTF-8, LF line ends).
void TakeText(LineTaking& taking, std::string_view utf8, ViewerText& text) {
  while (!utf8.empty() && !taking.ended) {
    const std::size_t stop = std::min(utf8.find('\n'), utf8.find(static_cast<char>(kEndOfText)));
    const std::string_view piece = utf8.substr(0, std::min(stop, utf8.size()));
    // Of a line longer than all the viewer still holds, only what may fit
    // is kept (a character takes at most 4 bytes and at least a column).
    const bool wanted = text.lineCount + 1 >= taking.first && text.firstLeftOut == 0;
    const std::size_t room = (kShownLines - taking.shown + 1) * kMaxLineBytes * 4;
    if (wanted && taking.line.size() < room) {
      taking.line.append(piece.substr(0, room - taking.line.size()));
    }
    taking.lineBytes += piece.size();
    if (stop == std::string_view::npos) return;
    if (utf8[stop] == static_cast<char>(kEndOfText)) {
      taking.ended = true;  // a DOS text's end mark ends it
      return;
    }
    TakeLine(taking, text);
    utf8.remove_prefix(stop + 1);
  }
}

// Whether an encoding writes its line ends (and Ctrl-Z) as the ASCII bytes:
// UTF-8, Kamenický and the 8-bit sets of the PC and of Windows and ISO.
bool AsciiLineEnds(const std::string& encoding) {
  if (encoding == "UTF-8" || IsKamenickyName(encoding)) return true;
  for (const char* family : {"WINDOWS-", "ISO-8859-", "CP8", "IBM8"}) {
    if (strncasecmp(encoding.c_str(), family, std::strlen(family)) == 0) return true;
  }
  return false;
}

// Counts the lines of the rest of a text in such an encoding, as TakeText
// would count them decoded: `afterCr` when the last character was a CR.
void CountLines(LineTaking& taking, std::string_view rest, bool afterCr, ViewerText& text) {
  for (const char byte : rest) {
    if (byte == static_cast<char>(kEndOfText)) break;
    const bool lf = byte == '\n';
    if (lf && afterCr) {
      afterCr = false;
      continue;
    }
    afterCr = byte == '\r';
    if (lf || afterCr) {
      ++text.lineCount;
      taking.lineBytes = 0;
    } else {
      ++taking.lineBytes;
    }
  }
  taking.ended = true;
  if (taking.lineBytes != 0) ++text.lineCount, taking.lineBytes = 0;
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
  DecodedText detected;
  detected.encoding = std::string(options.encoding);
  if (options.encoding.empty()) detected = DetectEncoding(bytes);
  TextDecoder decoder;
  if (!StartDecoding(decoder, detected.encoding, error)) return false;
  text.encoding = detected.encoding;
  text.assumed = detected.assumed;
  // Decoded a block at a time, so that only the lines the viewer gets are
  // ever held, whatever the text's size.
  LineTaking taking;
  taking.first = first;
  std::string utf8;
  for (std::size_t at = 0; at < bytes.size() && !taking.ended; at += kDecodeBlock) {
    if (text.firstLeftOut != 0 && AsciiLineEnds(decoder.encoding)) {
      // The viewer is full: the rest is only counted, on its bytes.
      CountLines(taking, bytes.substr(at), decoder.afterCr, text);
      break;
    }
    utf8.clear();
    DecodeBytes(decoder, bytes.substr(at, kDecodeBlock), utf8);
    TakeText(taking, utf8, text);
  }
  utf8.clear();
  FinishDecoding(decoder, utf8);
  TakeText(taking, utf8, text);
  if (taking.lineBytes != 0) TakeLine(taking, text);  // the last line, without its LF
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
