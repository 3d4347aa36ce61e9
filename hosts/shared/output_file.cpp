/*
 * What the path leads to decides the way of writing: stat follows links, so a link to a device
 * counts as the device. A path where nothing exists yet takes the atomic way too.
 */
#include "hosts/shared/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "pack/atomic_file.h"

namespace hosts {

namespace {

// For a device or a FIFO, as a shell's redirection writes it.
bool WriteInPlace(const std::string& path, std::string_view bytes) {
  // Without O_CREAT, a target that vanished since the stat is an error, not a new file.
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // Taken before close, which may change errno; a write of 0 bytes sets none, so EIO stands
      // for it.
      const int error = done < 0 ? errno : EIO;
      close(fd);
      errno = error;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  // Some file systems report a failed write only at close.
  return close(fd) == 0;
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::string_view bytes) {
  struct stat target, entry;
  if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return WriteInPlace(path, bytes);
  }
  // A link to a file: the file is replaced, the link stays.
  if (lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved != nullptr) {
      const std::string file = resolved;
      std::free(resolved);
      return pack::WriteFileAtomically(file, bytes);
    }
  }
  return pack::WriteFileAtomically(path, bytes);
}

}  // namespace hosts
