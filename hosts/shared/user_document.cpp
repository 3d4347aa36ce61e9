#include "hosts/shared/user_document.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hosts/shared/excerpt.h"
#include "hosts/shared/key_watch.h"
#include "pack/file_for_viewer.h"
#include "pack/format.h"
#include "pack/text_encoding.h"

namespace hosts {

namespace {

enum class ReadEnd { kWhole, kCut, kEscaped, kFault };

// A file read in blocks to its end, or to pc::kLargestDocument bytes (kCut
// when there was more). A FIFO without a writer, or a pipe with nothing in
// it yet, is waited for, with Esc on the watched terminal ending the wait
// (kEscaped).
struct BoundedRead {
  int fd = -1;
  int flags = 0;  // the file's own, given back at the end
  bool wait = false;
  std::size_t done = 0;  // bytes read
  ReadEnd end = ReadEnd::kWhole;
};

void StartBoundedRead(BoundedRead& reading, int fd) {
  reading = {};
  reading.fd = fd;
  struct stat st;
  reading.wait = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);  // a writer may not have come yet
  reading.flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, reading.flags | O_NONBLOCK);
}

// The next block of the file into `block`; false at the end of the reading
// (`end` says why, errno for a fault).
bool ReadBounded(BoundedRead& reading, std::string& block, KeyWatch& watch) {
  const auto bound = static_cast<std::size_t>(pc::kLargestDocument);
  block.resize(64 * 1024);
  while (reading.end == ReadEnd::kWhole) {
    if (reading.wait && !WaitReadable(watch, reading.fd)) {
      reading.end = ReadEnd::kEscaped;
      break;
    }
    // One byte past the bound tells whether there is more.
    const ssize_t got =
        read(reading.fd, block.data(), std::min(block.size(), bound + 1 - reading.done));
    reading.wait = got < 0 && errno == EAGAIN;
    if (got == 0) break;
    if (got < 0 && (reading.wait || errno == EINTR)) continue;
    if (got < 0) {
      reading.end = ReadEnd::kFault;
      break;
    }
    block.resize(static_cast<std::size_t>(got));
    if (reading.done + block.size() > bound) {
      block.resize(bound - reading.done);
      reading.end = ReadEnd::kCut;
    }
    reading.done += block.size();
    if (!block.empty()) return true;
  }
  block.clear();
  return false;
}

// The file's own flags given back, errno kept.
void FinishBoundedRead(const BoundedRead& reading) {
  const int error = errno;
  fcntl(reading.fd, F_SETFL, reading.flags);
  errno = error;
}

// Opens `path` for ReadBounded without waiting for a FIFO's writer (the
// wait is ReadBounded's); standard input for "-". -1 with errno set.
int OpenUserFile(const std::string& path) {
  if (path == "-") return STDIN_FILENO;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

std::string MiB(int64_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// The folder of the installed document, as the install lays it out beside
// the executable (bin/ and share/vyx/ under one prefix); empty when there is
// no document there.
std::string InstalledDocumentFolder(const char* name) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = (exe.parent_path() / VYX_DATA_FROM_BIN).lexically_normal();
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (strcasecmp(entry.path().filename().c_str(), name) == 0) {
      return folder.string();
    }
  }
  return {};
}

// The note on a text whose line `firstLeftOut` the viewer holds only the
// start of: what of it was shown, what was left out, where vyx +N starts
// at the lines after it; `lines` the text's count of lines as said.
std::string CutLineNote(const UserFile& file, const std::string& shown,
                        const pack::ViewerText& text, const std::string& lines) {
  const std::size_t cut = text.firstLeftOut, next = cut + 1, count = text.lineCount;
  const std::string part = text.partShown == 1
                               ? std::string("the first line")
                               : "the first " + std::to_string(text.partShown) + " lines";
  const std::string after = next > count    ? " was"
                            : next == count ? " and line " + std::to_string(next) + " were"
                                            : " and lines " + std::to_string(next) + " to " +
                                                  std::to_string(count) + " were";
  std::string note = shown + ": line " + std::to_string(cut) + " of " + lines + " was cut after " +
                     part + " it wraps to; the rest of it" + after +
                     " left out (the viewer holds " + std::to_string(pack::kShownLines) + " lines)";
  if (next <= count) {
    note += "; vyx +" + std::to_string(next) + " " + (file.path == "-" ? std::string("-") : shown) +
            " starts after it";
  }
  return note;
}

// How reading a user's file for the viewer went.
struct ViewerRead {
  ReadEnd end = ReadEnd::kWhole;
  int readError = 0;     // errno of a fault
  bool binary = false;   // it looks binary, and was not read on
  bool refused = false;  // its encoding is unknown: `error` says why
};

// Reads the open `fd` into `viewer` a block at a time, keeping only what
// the viewer gets: the start until it shows whether the file is binary,
// then the text's lines. Closes `fd` (not standard input).
ViewerRead ReadUserText(int fd, const UserFile& file, pack::ViewerReading& viewer,
                        std::string& error, KeyWatch& watch) {
  ViewerRead read;
  BoundedRead reading;
  StartBoundedRead(reading, fd);
  std::string head, block;
  while (head.size() < pack::kBinaryLookBytes && ReadBounded(reading, block, watch)) {
    head += block;
  }
  pack::StartViewerReading(viewer, {.encoding = file.encoding, .firstLine = file.firstLine});
  read.binary = !file.binary && pack::LooksBinary(head);
  if (!read.binary) {
    read.refused = !pack::ReadForViewer(viewer, head, error);
    head = {};
    while (!read.refused && ReadBounded(reading, block, watch)) {
      read.refused = !pack::ReadForViewer(viewer, block, error);
    }
  }
  FinishBoundedRead(reading);
  read.end = reading.end;
  read.readError = errno;
  if (fd > STDIN_FILENO) close(fd);
  return read;
}

// The notes on what of the text the viewer got: an assumed encoding, a
// text cut at the bound, the lines left out, a +N past the end.
void NoteWhatWasShown(const UserFile& file, const std::string& shown, const pack::ViewerText& text,
                      ReadEnd end, std::vector<std::string>& notes) {
  if (text.assumed) {
    notes.push_back(shown + ": read as " + text.encoding +
                    ", which was assumed (--encoding NAME names another)");
  }
  if (end == ReadEnd::kCut) notes.push_back(CutDocumentNote(shown));
  // Of a text cut at the bound, the lines read are only the least it has.
  const std::string lines =
      (end == ReadEnd::kCut ? "at least " : "") + std::to_string(text.lineCount);
  if (text.partShown != 0) {
    notes.push_back(CutLineNote(file, shown, text, lines));
  } else if (text.firstLeftOut != 0) {
    const std::string from = std::to_string(text.firstLeftOut);
    std::string note = shown + ": the text from line " + from + " of " + lines +
                       " on was left out (the viewer holds " + std::to_string(pack::kShownLines) +
                       " lines)";
    if (text.firstLeftOut > file.firstLine) {
      note +=
          "; vyx +" + from + " " + (file.path == "-" ? std::string("-") : shown) + " starts there";
    }
    notes.push_back(note);
  }
  if (file.firstLine > std::max<size_t>(text.lineCount, 1)) {
    notes.push_back(
        shown + ": +" + std::to_string(file.firstLine) +
        (end == ReadEnd::kCut ? " is past the last line read, " : " is past its last line, ") +
        std::to_string(text.lineCount));
  }
}

// ServeUserFile, with the terminal's keys `watch`ed.
int ServeWatched(const UserFile& file, const char* name, pc::ServedFile& served,
                 std::vector<std::string>& notes, std::string& error, KeyWatch& watch) {
  const std::string shown =
      file.path == "-" ? "standard input" : Quoted(file.path, kPathExcerptBytes);
  if (file.path == "-" && isatty(STDIN_FILENO)) {
    error = "-: standard input is a terminal; pipe a text into vyx -";
    return kRefusedFileStatus;
  }
  const int fd = OpenUserFile(file.path);
  if (fd < 0) {
    error = shown + ": cannot read: " + std::strerror(errno);
    return kUnreadableFileStatus;
  }
  pack::ViewerReading viewer;
  const ViewerRead read = ReadUserText(fd, file, viewer, error, watch);
  if (read.end == ReadEnd::kFault) {
    error = shown + ": cannot read: " + std::strerror(read.readError);
    return kUnreadableFileStatus;
  }
  if (read.end == ReadEnd::kEscaped) {
    error = shown + ": Esc while waiting for a writer";
    return kWaitEndedStatus;
  }
  if (read.binary) {
    error = shown +
            ": looks like a binary file (NUL bytes or mostly control characters); "
            "--binary shows it anyway";
    return kRefusedFileStatus;
  }
  pack::ViewerText text;
  if (read.refused || !pack::FinishViewerReading(viewer, text, error)) {
    error = shown + ": " + QuotedWithin(error, file.encoding);
    return kRefusedFileStatus;
  }
  NoteWhatWasShown(file, shown, text, read.end, notes);
  if (!LookAtKeys(watch)) {  // pressed while it was read and converted
    error = shown + ": Esc while it was read";
    return kWaitEndedStatus;
  }
  served.name = name;
  served.bytes = std::move(text.bytes);
  return 0;
}

}  // namespace

int ServeUserFile(const UserFile& file, const char* name, pc::ServedFile& served,
                  std::vector<std::string>& notes, std::string& error) {
  KeyWatch watch;
  StartKeyWatch(watch);
  const int status = ServeWatched(file, name, served, notes, error, watch);
  StopKeyWatch(watch);
  return status;
}

int ServeUserFileAgain(const UserFile& file, const char* name, pc::ServedFile& served,
                       std::vector<std::string>& notes, std::string& error) {
  KeyWatch unwatched;
  return ServeWatched(file, name, served, notes, error, unwatched);
}

std::string CutDocumentNote(const std::string& name) {
  return name + ": only its first " + MiB(pc::kLargestDocument) + " were read";
}

std::string MissingDocumentHint(const char* name) {
  std::error_code error;
  std::string here = std::filesystem::current_path(error).string();
  std::string hint =
      "vyx: no " + std::string(name) + " in " + (error ? "." : Quoted(here, kPathExcerptBytes));
  const std::string installed = InstalledDocumentFolder(name);
  if (!installed.empty() && installed != here) {
    return hint + "; the installed document opens with: vyx -C " +
           Quoted(installed, kPathExcerptBytes);
  }
  return hint + "; name a document (vyx FILE) or its folder (vyx -C DIR)";
}

}  // namespace hosts
