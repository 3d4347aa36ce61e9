// The bytes that the viewer gets for a file a user names: a data file as it
// is, a text in any common encoding converted as PackSource would,
// leniently, its long lines wrapped, from the line the user asked for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pack/text_encoding.h"

namespace pack {

struct ViewerOptions {
  std::string_view encoding;  // the text's encoding; empty: detected
  std::size_t firstLine = 1;  // the text's line that the served text starts at
};

struct ViewerText {
  std::string bytes;             // the data file the viewer reads
  bool asIs = false;             // the file was a data file, served as it is
  std::string encoding;          // the encoding a text was read in
  bool assumed = false;          // detection was unsure of it
  std::size_t lineCount = 0;     // the lines of the file
  std::size_t firstLeftOut = 0;  // the first line not wholly in `bytes`; 0 when none is
  std::size_t partShown = 0;     // of that line, the panel lines in `bytes`; 0: none
};

// True when `bytes` are a data file to show as they are: Kamenický bytes
// (or ASCII) whose every line ends with a CR and fits the panel, without a
// tab (which only a text holds).
bool IsDataFile(std::string_view bytes);

// A text read for the viewer as it comes, in blocks cut anywhere: only what
// the viewer gets is kept (converted and wrapped as it is decoded; a data
// file's lines as they are, while the text may still be one), the rest is
// counted.
struct ViewerReading {
  std::string encoding;  // asked for; empty: detected
  std::size_t first = 1;
  ViewerText text;  // the text's lines as they are taken
  // Whether the text is a data file to serve as it is (IsDataFile), as far
  // as read, and its lines from `first` on, as many as the viewer reads.
  bool dataFile = true;
  bool dataFileEnded = false;  // its end mark was seen: no more is looked at
  bool lastWasCr = false;
  bool lastByteLf = false;
  bool nothingYet = true;
  bool beyondAscii = false;
  std::size_t lineLength = 0;
  std::size_t asIsLine = 1;     // the line being read
  std::size_t asIsKept = 0;     // of its lines from `first` on, those kept
  bool asIsSkipLf = false;      // an LF right after the CR before `first` is not kept
  std::string asIs;             // the data file's bytes the viewer reads
  EncodingDetection detection;  // while no encoding is known
  bool decoding = false;        // the decoder has started
  TextDecoder decoder;
  std::size_t shown = 0;      // lines of the viewer taken
  std::size_t lineBytes = 0;  // of the line being decoded
  std::string line;           // as much of it as may still fit
  bool ended = false;         // a DOS text's end mark ended the text
  std::string utf8;           // a block decoded
};

// Starts reading a text for the viewer.
void StartViewerReading(ViewerReading& reading, const ViewerOptions& options);
// The next block of the text; false with a message in `error` when its
// encoding is unknown.
bool ReadForViewer(ViewerReading& reading, std::string_view bytes, std::string& error);
// The text's end: what the viewer gets in `text`, as TextForViewer gives it;
// false with a message in `error` when the encoding is unknown.
bool FinishViewerReading(ViewerReading& reading, ViewerText& text, std::string& error);

// `bytes` for the viewer: as they are when IsDataFile (and no other
// encoding is asked for), else decoded (DecodeText) and packed with
// characters that the code page lacks as their nearest, else "?", marks
// kept, tabs expanded and long lines wrapped, up to what the viewer holds.
// False with a message in `error` when the encoding is unknown.
bool TextForViewer(std::string_view bytes, const ViewerOptions& options, ViewerText& text,
                   std::string& error);

// TextForViewer's bytes with the encoding detected, from the first line.
std::string DataFileFor(std::string_view bytes);

}  // namespace pack
