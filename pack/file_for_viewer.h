// The bytes that the viewer gets for a file a user names: a data file as it
// is, a text in any common encoding converted as PackSource would,
// leniently, its long lines wrapped, from the line the user asked for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
