#include "pack/file_for_viewer.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pack/format.h"
#include "pack/pack_source.h"
#include "pack/text_encoding.h"

namespace pack {

namespace {

constexpr std::size_t kDecodeBlock = 64 * 1024;

// The line just decoded: packed, wrapped, as many of its lines taken as fit.
void TakeLine(ViewerReading& taking) {
  ViewerText& text = taking.text;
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
void TakeText(ViewerReading& taking, std::string_view utf8) {
  const ViewerText& text = taking.text;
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
    TakeLine(taking);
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

// The first LF or CR in bytes[at, size), or size.
std::size_t LineEndAt(const char* bytes, std::size_t at, std::size_t size) {
  for (; at < size; ++at) {
    if (bytes[at] == '\n' || bytes[at] == '\r') return at;
  }
  return size;
}

// The LFs in `bytes`, 32 bytes a step (on x86-64 with the vector units the
// processor has): each lane of `lanes` counts the LFs seen in its place, up
// to 255 of them.
using Bytes32 = uint8_t __attribute__((vector_size(32)));
#if defined(__x86_64__)
[[gnu::target_clones("avx2", "default")]]
#endif
std::size_t
CountLfs(std::string_view bytes) {
  std::size_t count = 0, at = 0;
  while (at + 32 <= bytes.size()) {
    Bytes32 lanes{};
    for (int step = 0; step < 255 && at + 32 <= bytes.size(); ++step, at += 32) {
      Bytes32 block;
      std::memcpy(&block, bytes.data() + at, sizeof block);
      lanes -= reinterpret_cast<Bytes32>(block == '\n');  // -1 where an LF is
    }
    for (int lane = 0; lane < 32; ++lane) count += lanes[lane];
  }
  return count + static_cast<std::size_t>(std::count(bytes.begin() + at, bytes.end(), '\n'));
}

// Counts the lines of the next piece of a text in such an encoding, as
// TakeText would count them decoded, up to a DOS text's end mark.
void CountLines(ViewerReading& taking, std::string_view rest) {
  const std::size_t mark = rest.find(static_cast<char>(kEndOfText));
  if (mark != std::string_view::npos) {
    rest = rest.substr(0, mark);
    taking.ended = true;
  }
  CheckPassedBytes(taking.decoder, rest);
  bool afterCr = taking.decoder.afterCr;
  std::size_t& lineCount = taking.text.lineCount;
  if (rest.find('\r') == std::string_view::npos) {  // LF line ends alone: counted fast
    taking.decoder.afterCr = afterCr && rest.empty();
    if (afterCr && rest.starts_with('\n')) rest.remove_prefix(1);
    const std::size_t lastEnd = rest.rfind('\n');
    lineCount += CountLfs(rest);
    taking.lineBytes = lastEnd == std::string_view::npos ? taking.lineBytes + rest.size()
                                                         : rest.size() - lastEnd - 1;
    return;
  }
  const std::size_t size = rest.size();
  const char* bytes = rest.data();
  std::size_t start = 0;  // of the line being counted
  for (std::size_t at = 0; at < size;) {
    if (afterCr && bytes[at] == '\n') ++at, start = at;
    afterCr = false;
    const std::size_t end = LineEndAt(bytes, at, size);
    if (end == size) {
      taking.lineBytes += size - start;
      break;
    }
    ++lineCount;
    taking.lineBytes = 0;
    afterCr = bytes[end] == '\r';
    at = start = end + 1;
  }
  taking.decoder.afterCr = afterCr;
}

// The data file test (IsDataFile) and its lines from `first` on, as far as
// the viewer reads them, on the next block.
void ReadDataFile(ViewerReading& reading, std::string_view bytes) {
  if (!reading.dataFile) return;
  for (const char byte : bytes) {
    const bool afterCr = reading.lastWasCr;
    reading.lastWasCr = byte == '\r';
    if (!reading.dataFileEnded) {
      if ((byte == '\n' && (reading.nothingYet || !afterCr)) || byte == '\t') {
        reading.dataFile = false;  // a text's line end, or a tab, which vyx-pack expands
        reading.asIs.clear();
        return;
      }
      reading.nothingYet = false;
      if (byte == '\r' || byte == '\n') {
        reading.lineLength = 0;
      } else if (byte == static_cast<char>(kEndOfText)) {
        reading.dataFileEnded = true;  // the viewer reads no further
      } else if (++reading.lineLength > kMaxLineBytes) {
        reading.dataFile = false;
        reading.asIs.clear();
        return;
      }
      if (!reading.dataFileEnded) {
        reading.beyondAscii = reading.beyondAscii || static_cast<unsigned char>(byte) >= 0x80;
      }
    }
    // The lines as the viewer reads them: a CR ends one, an LF right after
    // it belongs to the end; past its first kMaxLines, or its end mark, no
    // byte is read.
    const bool skipped = reading.asIsSkipLf && byte == '\n';
    reading.asIsSkipLf = false;
    if (reading.asIsLine >= reading.first && !skipped && reading.asIsKept < kMaxLines &&
        (reading.asIs.empty() || reading.asIs.back() != static_cast<char>(kEndOfText))) {
      reading.asIs.push_back(byte);
      if (byte == '\r') ++reading.asIsKept;
    }
    if (byte == '\r') {
      ++reading.asIsLine;
      reading.asIsSkipLf = reading.asIsLine == reading.first;
    }
  }
}

// The reading's data file as the viewer's text.
void ServeAsIs(ViewerReading& reading, ViewerText& text) {
  text = {};
  text.asIs = true;
  text.bytes = std::move(reading.asIs);
  const std::size_t line = reading.asIsLine;
  text.lineCount = reading.nothingYet || reading.lastWasCr || reading.lastByteLf ? line - 1 : line;
  if (text.lineCount >= reading.first && text.lineCount - reading.first + 1 > kMaxLines) {
    text.firstLeftOut = reading.first + kShownLines;
  }
}

// Starts decoding in the encoding asked for, or the one detected.
bool StartText(ViewerReading& reading, std::string& error) {
  DecodedText detected;
  detected.encoding = reading.encoding;
  if (reading.encoding.empty()) detected = reading.detection.found;
  if (!StartDecoding(reading.decoder, detected.encoding, error)) return false;
  reading.decoding = true;
  reading.text.encoding = detected.encoding;
  reading.text.assumed = detected.assumed;
  return true;
}

// The next bytes of the text, decoded a block at a time, so that only the
// lines the viewer gets are ever held; once it is full, the rest is only
// counted, on its bytes, where the encoding writes line ends as ASCII.
void ReadText(ViewerReading& reading, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size() && !reading.ended; at += kDecodeBlock) {
    const std::string_view block = bytes.substr(at, kDecodeBlock);
    if (reading.text.firstLeftOut != 0 && AsciiLineEnds(reading.decoder.encoding)) {
      CountLines(reading, block);
      continue;
    }
    reading.utf8.clear();
    DecodeBytes(reading.decoder, block, reading.utf8);
    TakeText(reading, reading.utf8);
  }
}

}  // namespace

bool IsDataFile(std::string_view bytes) {
  ViewerReading reading;
  ReadDataFile(reading, bytes);
  return reading.dataFile &&
         (!reading.beyondAscii || IsKamenickyName(DetectEncoding(bytes).encoding));
}

void StartViewerReading(ViewerReading& reading, const ViewerOptions& options) {
  reading = {};
  reading.encoding = std::string(options.encoding);
  reading.first = std::max<std::size_t>(options.firstLine, 1);
  // Only a text read as Kamenický (or as detected) may be a data file.
  reading.dataFile = reading.encoding.empty() || IsKamenickyName(reading.encoding);
}

bool ReadForViewer(ViewerReading& reading, std::string_view bytes, std::string& error) {
  ReadDataFile(reading, bytes);
  reading.lastByteLf = !bytes.empty() ? bytes.back() == '\n' : reading.lastByteLf;
  if (!reading.decoding) {
    if (reading.encoding.empty()) {
      bytes.remove_prefix(DetectFrom(reading.detection, bytes));
      if (!reading.detection.done) return true;
    }
    if (!StartText(reading, error)) return false;
    ReadText(reading, reading.detection.head);
    reading.detection.head = {};
  }
  ReadText(reading, bytes);
  return true;
}

bool FinishViewerReading(ViewerReading& reading, ViewerText& text, std::string& error) {
  if (!reading.decoding) {
    FinishDetection(reading.detection);
    if (!StartText(reading, error)) return false;
    ReadText(reading, reading.detection.head);
    reading.detection.head = {};
  }
  reading.utf8.clear();
  FinishDecoding(reading.decoder, reading.utf8);
  TakeText(reading, reading.utf8);
  if (reading.lineBytes != 0) TakeLine(reading);  // the last line, without its LF
  // UTF-8 that was detected holds a fault after its start: a guess after all.
  if (reading.encoding.empty() && MetFaults(reading.decoder)) reading.text.assumed = true;
  const bool kamenicky = IsKamenickyName(reading.encoding.empty() ? reading.detection.found.encoding
                                                                  : reading.encoding);
  if (reading.dataFile && (!reading.beyondAscii || kamenicky)) {
    ServeAsIs(reading, text);
    return true;
  }
  text = std::move(reading.text);
  for (std::size_t i = 0; i < kPaddingLines; ++i) text.bytes += "\r\n";
  return true;
}

bool TextForViewer(std::string_view bytes, const ViewerOptions& options, ViewerText& text,
                   std::string& error) {
  text = {};
  ViewerReading reading;
  StartViewerReading(reading, options);
  return ReadForViewer(reading, bytes, error) && FinishViewerReading(reading, text, error);
}

std::string DataFileFor(std::string_view bytes) {
  ViewerText text;
  std::string error;
  TextForViewer(bytes, {}, text, error);
  return text.bytes;
}

}  // namespace pack
