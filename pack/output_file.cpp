#include "pack/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

namespace pack {

namespace {

constexpr int kMostLinksFollowed = 40;         // as the kernel's own limit
constexpr std::size_t kLongestNameKept = 200;  // of the target's name, in its temporary's
constexpr std::string_view kTemporaryTail = "XXXXXX";
constexpr int kNameTries = 100;
constexpr std::size_t kCopyBlock = 64 * 1024;  // of the bytes copied into a hard-linked file

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME." before the six characters that make a temporary's name unique.
std::string TemporaryPrefix(const std::string& target) {
  return "." + NameOf(target).substr(0, kLongestNameKept) + ".";
}

// `path` with every symbolic link along its last part followed; a link to
// nothing gives the name that the new file is to have.
bool FollowLinks(std::string path, std::string& followed) {
  for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
    struct stat entry;
    if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      followed = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(link, static_cast<std::size_t>(length));
    path = to.starts_with('/') ? to : FolderOf(path) + to;
  }
  errno = ELOOP;
  return false;
}

// The modes a new file gets from open(2) with 0666.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporaryTail.size()) {
    return false;
  }
  for (const char c : name.substr(prefix.size())) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// Removes the temporaries of `target` that a killed writer left: ours by
// name and owner, and locked by no writer (every writer holds a lock on its
// temporary until it is renamed or removed).
void RemoveStaleTemporaries(const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  DIR* dir = opendir(FolderOf(target).c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    const int fd = openat(dirfd(dir), entry->d_name,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
}

// A temporary in `folder` without a name (O_TMPFILE), or with one where the
// file system has no unnamed files.
int OpenTemporary(const std::string& target, OutputFile& out) {
  // An unnamed file gets its name through /proc, or by a privilege.
  if (geteuid() == 0 || access("/proc/self/fd", X_OK) == 0) {
    const int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  }
  std::string pattern = FolderOf(target) + TemporaryPrefix(target) + std::string(kTemporaryTail);
  const int named = mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) return -1;
  out.temporary = pattern;
  if (fchmod(named, NewFileMode()) != 0) {
    const int error = errno;
    close(named);
    unlink(pattern.c_str());
    out.temporary.clear();
    errno = error;
    return -1;
  }
  return named;
}

// Gives the unnamed temporary a name of the temporaries' pattern, for the
// rename that replaces the target (linkat cannot replace a name).
bool NameTemporary(OutputFile& out) {
  std::random_device seed;
  std::mt19937 random(seed());
  constexpr std::string_view kChars =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string fdPath = "/proc/self/fd/" + std::to_string(out.fd);
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string name = FolderOf(out.target) + TemporaryPrefix(out.target);
    for (std::size_t i = 0; i < kTemporaryTail.size(); ++i) {
      name += kChars[random() % kChars.size()];
    }
    // AT_EMPTY_PATH needs a privilege; the fd's link in /proc does not.
    if (linkat(out.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
        (errno != EEXIST &&
         linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
      out.temporary = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool Fail(OutputFile& out) {
  const int error = errno;
  AbandonOutputFile(out);
  errno = error;
  return false;
}

// Writes the temporary's bytes over the target's own, so that every hard
// link to it sees them. The disk space is taken before the first byte goes
// over, so that a full disk fails with the target as it was; from there on
// only a device's error or a kill can leave it in part.
bool CopyIntoTarget(OutputFile& out) {
  struct stat st;
  if (fstat(out.fd, &st) != 0) return Fail(out);
  const int fd = open(out.target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(out);
  const auto failed = [&]() {
    const int error = errno;
    close(fd);
    errno = error;
    return Fail(out);
  };
  if (st.st_size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
      errno != EOPNOTSUPP) {
    return failed();
  }
  std::string buffer(kCopyBlock, '\0');
  for (off_t at = 0; at < st.st_size;) {
    const ssize_t got = pread(out.fd, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) errno = EIO;  // the temporary ended early
    if (got <= 0) return failed();
    for (ssize_t put = 0; put < got;) {
      const ssize_t done =
          pwrite(fd, buffer.data() + put, static_cast<std::size_t>(got - put), at + put);
      if (done < 0 && errno == EINTR) continue;
      if (done == 0) errno = EIO;
      if (done <= 0) return failed();
      put += done;
    }
    at += got;
  }
  if (ftruncate(fd, st.st_size) != 0 || fsync(fd) != 0) return failed();
  if (close(fd) != 0) return Fail(out);
  AbandonOutputFile(out);  // the temporary, used up
  return true;
}

}  // namespace

bool IsDanglingLink(const std::string& path) {
  struct stat entry;
  std::string target;
  return lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) && FollowLinks(path, target) &&
         lstat(target.c_str(), &entry) != 0 && errno == ENOENT;
}

bool OpenOutputFile(const std::string& path, OutputFile& out) {
  out = OutputFile{};
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string target;
  if (!FollowLinks(path, target)) return false;
  if (IsDanglingLink(path)) {  // as cp, which does not write through it
    errno = ENOENT;
    return false;
  }
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      out.fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      out.inPlace = true;
      return out.fd >= 0;
    }
    // What open(2) would refuse may not be replaced either; root may write
    // anything, so a file without any write permission counts as read-only.
    if ((st.st_mode & 0222) == 0) {
      errno = EACCES;
      return false;
    }
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    out.replacing = true;
    out.linked = st.st_nlink > 1;
    out.mode = st.st_mode & 07777;
    out.owner = st.st_uid;
    out.group = st.st_gid;
  } else if (errno != ENOENT) {
    return false;
  }
  if (NameOf(target).empty()) {
    errno = EISDIR;
    return false;
  }
  out.target = target;
  RemoveStaleTemporaries(target);
  out.fd = OpenTemporary(target, out);
  if (out.fd < 0) return false;
  if (flock(out.fd, LOCK_EX) != 0) return Fail(out);
  if (out.replacing) {
    // The owner goes over where we may give it (as root); the modes always,
    // after the owner, which would clear set-user-ID bits.
    if (fchown(out.fd, out.owner, out.group) != 0)
      fchown(out.fd, static_cast<uid_t>(-1), out.group);
    if (fchmod(out.fd, out.mode) != 0) return Fail(out);
  }
  return true;
}

OutputFile StandardOutput() {
  OutputFile out;
  out.fd = STDOUT_FILENO;
  out.inPlace = true;
  return out;
}

bool WriteOutput(OutputFile& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(out.fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) errno = EIO;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

bool FinishOutputFile(OutputFile& out) {
  if (out.inPlace) {
    const int fd = out.fd;
    out.fd = -1;
    return close(fd) == 0;
  }
  if (out.linked) return CopyIntoTarget(out);
  if (fsync(out.fd) != 0) return Fail(out);
  if (out.temporary.empty() && !NameTemporary(out)) return Fail(out);
  if (rename(out.temporary.c_str(), out.target.c_str()) != 0) return Fail(out);
  out.temporary.clear();
  // The rename itself reaches the disk with the folder's entry.
  const int dir = open(FolderOf(out.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  // The bytes are on the disk (fsync): the close has nothing left to report.
  close(out.fd);
  out.fd = -1;
  return true;
}

void AbandonOutputFile(OutputFile& out) {
  if (!out.temporary.empty()) unlink(out.temporary.c_str());
  out.temporary.clear();
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes) {
  OutputFile out;
  if (!OpenOutputFile(path, out)) return false;
  if (!WriteOutput(out, bytes)) return Fail(out);
  return FinishOutputFile(out);
}

}  // namespace pack
