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

// Reads `fd` to its end, or to pc::kLargestDocument bytes (kCut when there
// was more). A FIFO without a writer, or a pipe with nothing in it yet, is
// waited for, with Esc on the `watch`ed terminal ending the wait (kEscaped).
ReadEnd ReadBounded(int fd, std::string& bytes, KeyWatch& watch) {
  const auto bound = static_cast<std::size_t>(pc::kLargestDocument);
  struct stat st;
  bool wait = fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);  // a writer may not have come yet
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // Room for all it may read, taken as it is filled: the string never
  // moves, so a large document is never held twice.
  bytes.reserve(bound + 1);
  ReadEnd end = ReadEnd::kWhole;
  char buffer[64 * 1024];
  for (;;) {
    if (wait) {
      if (!WaitReadable(watch, fd)) {
        end = ReadEnd::kEscaped;
        break;
      }
    }
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, bound + 1 - bytes.size()));
    wait = got < 0 && errno == EAGAIN;
    if (got == 0) break;
    if (got < 0 && (wait || errno == EINTR)) continue;
    if (got < 0) {
      end = ReadEnd::kFault;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > bound) {
      bytes.resize(bound);
      end = ReadEnd::kCut;
      break;
    }
  }
  const int error = errno;
  fcntl(fd, F_SETFL, flags);
  errno = error;
  return end;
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
// at the lines after it.
std::string CutLineNote(const UserFile& file, const std::string& shown,
                        const pack::ViewerText& text) {
  const std::size_t cut = text.firstLeftOut, next = cut + 1, count = text.lineCount;
  const std::string part = text.partShown == 1
                               ? std::string("the first line")
                               : "the first " + std::to_string(text.partShown) + " lines";
  const std::string after = next > count    ? " was"
                            : next == count ? " and line " + std::to_string(next) + " were"
                                            : " and lines " + std::to_string(next) + " to " +
                                                  std::to_string(count) + " were";
  std::string note = shown + ": line " + std::to_string(cut) + " of " + std::to_string(count) +
                     " was cut after " + part + " it wraps to; the rest of it" + after +
                     " left out (the viewer holds " + std::to_string(pack::kShownLines) + " lines)";
  if (next <= count) {
    note += "; vyx +" + std::to_string(next) + " " + (file.path == "-" ? std::string("-") : shown) +
            " starts after it";
  }
  return note;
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
  std::string bytes;
  const int fd = OpenUserFile(file.path);
  const ReadEnd end = fd < 0 ? ReadEnd::kFault : ReadBounded(fd, bytes, watch);
  const int readError = errno;
  if (fd > STDIN_FILENO) close(fd);
  if (end == ReadEnd::kFault) {
    error = shown + ": cannot read: " + std::strerror(readError);
    return kUnreadableFileStatus;
  }
  if (end == ReadEnd::kEscaped) {
    error = shown + ": Esc while waiting for a writer";
    return kWaitEndedStatus;
  }
  if (!file.binary && pack::LooksBinary(bytes)) {
    error = shown +
            ": looks like a binary file (NUL bytes or mostly control characters); "
            "--binary shows it anyway";
    return kRefusedFileStatus;
  }
  pack::ViewerText text;
  if (!pack::TextForViewer(bytes, {.encoding = file.encoding, .firstLine = file.firstLine}, text,
                           error)) {
    error = shown + ": " + QuotedWithin(error, file.encoding);
    return kRefusedFileStatus;
  }
  if (text.assumed) {
    notes.push_back(shown + ": read as " + text.encoding +
                    ", which was assumed (--encoding NAME names another)");
  }
  if (end == ReadEnd::kCut) notes.push_back(CutDocumentNote(shown));
  if (text.partShown != 0) {
    notes.push_back(CutLineNote(file, shown, text));
  } else if (text.firstLeftOut != 0) {
    const std::string from = std::to_string(text.firstLeftOut);
    std::string note = shown + ": the text from line " + from + " of " +
                       std::to_string(text.lineCount) + " on was left out (the viewer holds " +
                       std::to_string(pack::kShownLines) + " lines)";
    if (text.firstLeftOut > file.firstLine) {
      note +=
          "; vyx +" + from + " " + (file.path == "-" ? std::string("-") : shown) + " starts there";
    }
    notes.push_back(note);
  }
  if (file.firstLine > std::max<size_t>(text.lineCount, 1)) {
    notes.push_back(shown + ": +" + std::to_string(file.firstLine) + " is past its last line, " +
                    std::to_string(text.lineCount));
  }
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
