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
#include "language/sentence.h"
#include "language/translation.h"
#include "pack/file_for_viewer.h"
#include "pack/format.h"
#include "pack/text_encoding.h"

namespace hosts {

namespace {

using language::Sentence;
using language::Tr;
using language::TrCount;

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
  return Sentence(Tr("%lld MiB"), static_cast<long long>(bytes >> 20));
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
  // Translators: the part of a wrapped line that the viewer shows, after
  // "was cut after" (%zu is 2 or more).
  const std::string part =
      Sentence(TrCount("the first line", "the first %zu lines", text.partShown), text.partShown);
  const std::string rest =
      next > count ? std::string(Tr("the rest of it was left out"))
      : next == count
          ? Sentence(Tr("the rest of it and line %zu were left out"), next)
          : Sentence(Tr("the rest of it and lines %zu to %zu were left out"), next, count);
  // Translators: the file, a line of the lines it has, the part shown, what
  // was left out, the lines the viewer holds (%3$s for the third, in a
  // translation that orders them otherwise).
  std::string note =
      Sentence(Tr("%s: line %zu of %s was cut after %s it wraps to; %s (the viewer holds %d "
                  "lines)"),
               shown.c_str(), cut, lines.c_str(), part.c_str(), rest.c_str(),
               static_cast<int>(pack::kShownLines));
  if (next <= count) {
    note +=
        Sentence(Tr("; vyx +%zu %s starts after it"), next, file.path == "-" ? "-" : shown.c_str());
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
    notes.push_back(
        Sentence(Tr("%s: read as %s, which was assumed (--encoding NAME names another)"),
                 shown.c_str(), text.encoding.c_str()));
  }
  if (end == ReadEnd::kCut) notes.push_back(CutDocumentNote(shown));
  // Of a text cut at the bound, the lines read are only the least it has.
  // Translators: a count of lines, "line 5 of at least 9000".
  const std::string lines = Sentence(end == ReadEnd::kCut ? Tr("at least %zu") : "%zu",
                                     static_cast<std::size_t>(text.lineCount));
  if (text.partShown != 0) {
    notes.push_back(CutLineNote(file, shown, text, lines));
  } else if (text.firstLeftOut != 0) {
    const std::size_t from = text.firstLeftOut;
    std::string note =
        Sentence(Tr("%s: the text from line %zu of %s on was left out (the viewer holds %d lines)"),
                 shown.c_str(), from, lines.c_str(), static_cast<int>(pack::kShownLines));
    if (text.firstLeftOut > file.firstLine) {
      note +=
          Sentence(Tr("; vyx +%zu %s starts there"), from, file.path == "-" ? "-" : shown.c_str());
    }
    notes.push_back(note);
  }
  if (file.firstLine > std::max<size_t>(text.lineCount, 1)) {
    notes.push_back(Sentence(end == ReadEnd::kCut ? Tr("%s: +%zu is past the last line read, %zu")
                                                  : Tr("%s: +%zu is past its last line, %zu"),
                             shown.c_str(), static_cast<std::size_t>(file.firstLine),
                             static_cast<std::size_t>(text.lineCount)));
  }
}

// ServeUserFile, with the terminal's keys `watch`ed.
int ServeWatched(const UserFile& file, const char* name, pc::ServedFile& served,
                 std::vector<std::string>& notes, std::string& error, KeyWatch& watch) {
  const std::string shown =
      file.path == "-" ? Tr("standard input") : Quoted(file.path, kPathExcerptBytes);
  if (file.path == "-" && isatty(STDIN_FILENO)) {
    error = Tr("-: standard input is a terminal; pipe a text into vyx -");
    return kRefusedFileStatus;
  }
  const int fd = OpenUserFile(file.path);
  if (fd < 0) {
    error = Sentence(Tr("%s: cannot read: %s"), shown.c_str(), std::strerror(errno));
    return kUnreadableFileStatus;
  }
  pack::ViewerReading viewer;
  const ViewerRead read = ReadUserText(fd, file, viewer, error, watch);
  if (read.end == ReadEnd::kFault) {
    error = Sentence(Tr("%s: cannot read: %s"), shown.c_str(), std::strerror(read.readError));
    return kUnreadableFileStatus;
  }
  if (read.end == ReadEnd::kEscaped) {
    error = Sentence(Tr("%s: Esc while waiting for a writer"), shown.c_str());
    return kWaitEndedStatus;
  }
  if (read.binary) {
    error = Sentence(Tr("%s: looks like a binary file (NUL bytes or mostly control characters); "
                        "--binary shows it anyway"),
                     shown.c_str());
    return kRefusedFileStatus;
  }
  pack::ViewerText text;
  if (read.refused || !pack::FinishViewerReading(viewer, text, error)) {
    error = shown + ": " + QuotedWithin(error, file.encoding);
    return kRefusedFileStatus;
  }
  NoteWhatWasShown(file, shown, text, read.end, notes);
  if (!LookAtKeys(watch)) {  // pressed while it was read and converted
    error = Sentence(Tr("%s: Esc while it was read"), shown.c_str());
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
  return Sentence(Tr("%s: only its first %s were read"), name.c_str(),
                  MiB(pc::kLargestDocument).c_str());
}

std::string MissingDocumentHint(const char* name) {
  std::error_code error;
  std::string here = std::filesystem::current_path(error).string();
  const std::string folder = error ? "." : Quoted(here, kPathExcerptBytes);
  const std::string installed = InstalledDocumentFolder(name);
  if (!installed.empty() && installed != here) {
    return Sentence(Tr("vyx: no %s in %s; the installed document opens with: vyx -C %s"), name,
                    folder.c_str(), Quoted(installed, kPathExcerptBytes).c_str());
  }
  return Sentence(Tr("vyx: no %s in %s; name a document (vyx FILE) or its folder (vyx -C DIR)"),
                  name, folder.c_str());
}

}  // namespace hosts
