#include "hosts/shared/document_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hosts/shared/excerpt.h"
#include "hosts/shared/real_time_frame.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pack/file_for_viewer.h"
#include "pack/pack_file.h"
#include "pc/dos.h"

namespace hosts {

DocumentWatch documentWatch;

namespace {

// What editors do to a file when they save it: write it in place (closed
// after writing), rename a new one over it, delete it and create it again.
constexpr uint32_t kSaveEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE;

// What the events read now say about FILE.
struct FolderNews {
  bool saved = false;    // written and closed, or renamed over it (or events were lost)
  bool created = false;  // made anew: maybe still being written
};

FolderNews ReadEvents() {
  FolderNews news;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(documentWatch.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return news;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) news.saved = true;
      if (event->len == 0 || documentWatch.name != event->name) continue;
      news.saved = news.saved || (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
      news.created = news.created || (event->mask & IN_CREATE) != 0;
    }
  }
}

// Whether FILE is there to be read now: a regular file (nothing else is
// read again: a FIFO would wait for a writer), saved, or created with
// bytes in it (one just created is empty until its writer writes).
bool ReadyToRead(const std::string& path, const FolderNews& news) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (news.saved || st.st_size > 0);
}

void Say(const std::string& fault) {
  if (documentWatch.holdFaults) {
    documentWatch.heldFaults.push_back(fault);
  } else {
    std::fprintf(stderr, "vyx: %s\n", fault.c_str());
  }
}

// More than the largest data file: 800 lines of 73 bytes and CR LF.
constexpr std::size_t kDataFileAtMost = 64 * 1024;

// Whether the open `fd` holds a data file (one is small: its start is all of
// it); reads from its start.
bool HoldsDataFile(int fd) {
  std::string start(kDataFileAtMost + 1, '\0');
  ssize_t got;
  while ((got = pread(fd, start.data(), start.size(), 0)) < 0 && errno == EINTR) {
  }
  if (got < 0 || static_cast<std::size_t>(got) > kDataFileAtMost) return false;
  start.resize(static_cast<std::size_t>(got));
  return pack::IsDataFile(start);
}

}  // namespace

bool StartDocumentWatch(const UserFile& file, const char* servedName,
                        std::vector<std::string>& notes, std::string& error) {
  const std::filesystem::path path(file.path);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0 || inotify_add_watch(fd, folder.c_str(), kSaveEvents | IN_ONLYDIR) < 0) {
    error = language::Sentence(language::Tr("%s: cannot watch its folder: %s"),
                               Quoted(file.path, kPathExcerptBytes).c_str(), std::strerror(errno));
    if (fd >= 0) close(fd);
    return false;
  }
  documentWatch = DocumentWatch{};
  documentWatch.fd = fd;
  documentWatch.file = file;
  documentWatch.name = path.filename().string();
  documentWatch.servedName = servedName;
  documentWatch.notes = &notes;
  return true;
}

void StopDocumentWatch() {
  if (documentWatch.fd >= 0) close(documentWatch.fd);
  documentWatch.fd = -1;
}

int DocumentWatchFd() {
  return documentWatch.fd;
}

void SaySourceFaults() {
  const UserFile& file = documentWatch.file;
  if (documentWatch.fd < 0 || file.binary) return;
  const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // gone again: its next save is said
  if (!HoldsDataFile(fd)) {
    const pack::PackedFile packed = pack::PackFile(fd, {}, file.encoding);
    const std::string shown = Quoted(file.path, kPathExcerptBytes);
    for (const pack::Fault& fault : packed.packed.faults) {
      Say(shown + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " +
          fault.what);
    }
    const std::size_t more = packed.packed.faults.leftOut;
    if (more != 0) {
      Say(shown + ": " +
          language::Sentence(
              language::TrCount("%zu more fault not shown", "%zu more faults not shown", more),
              more));
    }
  }
  close(fd);
}

DocumentSave LookAtDocument() {
  if (documentWatch.fd < 0) return DocumentSave::kNone;
  const FolderNews news = ReadEvents();
  const std::string& path = documentWatch.file.path;
  // Gone (deleted, or renamed away before the new one comes), or created
  // and not yet written: its save is still to come.
  if ((!news.saved && !news.created) || !ReadyToRead(path, news)) return DocumentSave::kNone;
  pc::ServedFile served;
  std::vector<std::string> notes;
  std::string error;
  if (ServeUserFileAgain(documentWatch.file, documentWatch.servedName, served, notes, error) != 0) {
    Say(error);
    return DocumentSave::kFaulty;
  }
  // The text shown already (saved again as it was, or seen while it was
  // created and again when its writer closed it): nothing new to show.
  if (served.bytes == pc::dos.served.bytes && documentWatch.heldFaults.empty()) {
    *documentWatch.notes = std::move(notes);
    return DocumentSave::kNone;
  }
  documentWatch.heldFaults.clear();
  *documentWatch.notes = std::move(notes);
  SaySourceFaults();
  if (served.bytes == pc::dos.served.bytes) return DocumentSave::kNone;
  pc::ServeAnew(std::move(served.bytes));
  return DocumentSave::kServed;
}

void TakeDocumentSave() {
  if (LookAtDocument() == DocumentSave::kServed) KeyArrived();
}

DocumentSave WaitForDocumentSave() {
  for (;;) {
    if (documentWatch.fd < 0) return DocumentSave::kNone;
    pollfd ready{documentWatch.fd, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) return DocumentSave::kNone;
    if (const DocumentSave save = LookAtDocument(); save != DocumentSave::kNone) return save;
  }
}

}  // namespace hosts
