// The files a user names for output (vyx-pack's data files and sources, a
// headless run's dumps and PNG frames), written as cp and editors write
// them:
//   - a regular file is replaced all at once: the bytes go into a temporary
//     file in its folder that has no name until it is complete, then takes
//     the old file's place with the old file's modes (and owner, where that
//     may be kept). A reader sees the old contents or the new; a failure,
//     or a kill at any moment, leaves the old file and nothing beside it.
//   - a symbolic link is followed: its target is replaced, the link stays.
//     A link to nothing is refused with ENOENT, as cp refuses to write
//     through it: the name it holds may be a mistake.
//   - a file with other hard links is written in place, so that every link
//     sees the new bytes: they go into the temporary first, and over the
//     file's own only once complete, with the disk space for them taken
//     first. A failure before that leaves the file as it was; only a
//     device's error or a kill while they go over leaves it in part, and a
//     reader may see a mix meanwhile.
//   - a read-only file is refused with EACCES, even where the folder would
//     let it be replaced (and for root, who may write any file).
//   - a device, FIFO or socket is written in place, there being nothing to
//     replace: every write and the close are checked, so a full device is
//     ENOSPC.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace pack {

struct OutputFile {
  int fd = -1;
  bool inPlace = false;    // written as it is: a device, FIFO, socket, or standard output
  std::string target;      // the regular file to replace, links followed
  std::string temporary;   // the temporary's name once it has one
  bool replacing = false;  // `target` exists: its modes and owner go over
  bool linked = false;     // `target` has other hard links: written in place at the end
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// True when `path` is a symbolic link (or a chain of them) to no file.
bool IsDanglingLink(const std::string& path);

// Opens `path` for output: the device it names, or an unnamed temporary
// beside the file it names. False with errno set (and nothing left open).
bool OpenOutputFile(const std::string& path, OutputFile& out);
// Standard output, written in place.
OutputFile StandardOutput();
// False with errno set when not every byte was written.
bool WriteOutput(OutputFile& out, std::string_view bytes);
// Closes the output: the temporary takes the target's place, flushed to the
// disk (or, for a hard-linked target, is copied into it). False with errno
// set when that failed; the target is then as it was (but for a device's
// error while a hard-linked target is written).
bool FinishOutputFile(OutputFile& out);
// Closes the output and leaves the target as it was (a device keeps what was
// written to it).
void AbandonOutputFile(OutputFile& out);

// All of the above for one block of bytes.
bool WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace pack
