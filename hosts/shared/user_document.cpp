#include "hosts/shared/user_document.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hosts/shared/excerpt.h"
#include "pack/file_for_viewer.h"

namespace hosts {

namespace {

// Reads all of a file (a pipe too, as `vyx <(command)` gives one).
// At most kLargestUserFile bytes of `path`: a regular file, a pipe or a
// device alike. The open does not wait for a FIFO's writer: one without a
// writer reads as empty.
bool ReadAll(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buffer[64 * 1024];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kLargestUserFile) {
      close(fd);
      errno = EFBIG;
      return false;
    }
  }
  close(fd);
  return true;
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

}  // namespace

bool ServeUserFile(const std::string& path, const char* name, pc::ServedFile& served,
                   std::string& error) {
  std::string bytes;
  if (!ReadAll(path, bytes)) {
    error = Excerpt(path, kPathExcerptBytes) +
            ": cannot read: " + (errno == EFBIG ? "larger than 64 MiB" : std::strerror(errno));
    return false;
  }
  served.name = name;
  served.bytes = pack::DataFileFor(bytes);
  return true;
}

std::string MissingDocumentHint(const char* name) {
  std::error_code error;
  std::string here = std::filesystem::current_path(error).string();
  std::string hint = "vyx: no " + std::string(name) + " in " + (error ? "." : here);
  const std::string installed = InstalledDocumentFolder(name);
  if (!installed.empty() && installed != here) {
    return hint + "; the installed document opens with: vyx -C " + installed;
  }
  return hint + "; name a document (vyx FILE) or its folder (vyx -C DIR)";
}

}  // namespace hosts
