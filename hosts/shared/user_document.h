// The document as the command line points at it: a file the user named (or
// standard input), served to the PC's DOS, or, when none was found, where
// to look instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace hosts {

// What the command line asks of the FILE it names.
struct UserFile {
  std::string path;      // "-": standard input
  std::string encoding;  // empty: detected
  bool binary = false;   // shown even when it looks binary
  size_t firstLine = 1;  // the line that the served text starts at
};

// Statuses of a FILE that is not served.
inline constexpr int kUnreadableFileStatus = 1;
inline constexpr int kRefusedFileStatus = 2;  // binary, an unknown encoding
inline constexpr int kWaitEndedStatus = 255;  // Esc while waiting for a FIFO's writer, or the load

// Reads `file` and serves it under `name` (the name the program opens): a
// data file as it is, a text in any encoding converted as vyx-pack would,
// leniently, wrapped. A FIFO (or a pipe on standard input) is waited for as
// less waits, Esc on the terminal ending the wait (and the load: keys other
// than Esc are kept in typedAhead, for the terminal host); at most
// pc::kLargestDocument bytes are read. 0, with the lines to say when vyx
// ends in `notes` (an assumed encoding, lines left out, the bound); else
// the status to end with and a message in `error`.
int ServeUserFile(const UserFile& file, const char* name, pc::ServedFile& served,
                  std::vector<std::string>& notes, std::string& error);

// ServeUserFile for a file read again while the PC runs (a save that vyx
// --watch saw): the terminal's keys are then the host's, not watched.
int ServeUserFileAgain(const UserFile& file, const char* name, pc::ServedFile& served,
                       std::vector<std::string>& notes, std::string& error);

// The line to say when a document found by name was cut at
// pc::kLargestDocument.
std::string CutDocumentNote(const std::string& name);

// One line for the person who met the missing-file screen: the folder that
// was searched for `name`, and how to open the installed document, if one
// is installed beside this executable.
std::string MissingDocumentHint(const char* name);

}  // namespace hosts
