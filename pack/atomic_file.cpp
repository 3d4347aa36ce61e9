/*
 * Replaces a file through a temporary beside it. WriteFileAtomically sets the mode, writes,
 * flushes and closes before it renames, and the first step to fail decides the errno that the
 * caller gets.
 */
#include "pack/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pack {

namespace {

// The modes a new file gets from open(2) with 0666.
mode_t NewFileMode() {
  // The umask can be read only by setting it, so it is put back at once; 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    // A write of nothing sets no errno, so the caller is given one.
    if (done == 0) errno = EIO;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "a/b.txt" gives "a/.b.txt.XXXXXX": in the same folder, as rename cannot cross file systems.
  std::string pattern = (slash == std::string::npos ? "" : folder) + "." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  struct stat old;
  const mode_t mode = stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : NewFileMode();
  int error = 0;
  if (fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.data(), path.c_str()) != 0) error = errno;
  if (error == 0) {
    // The rename itself reaches the disk with the folder's entry.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }
  unlink(temp.data());
  // unlink may have changed errno.
  errno = error;
  return false;
}

}  // namespace pack
