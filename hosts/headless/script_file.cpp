#include "hosts/headless/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "language/sentence.h"
#include "language/translation.h"

namespace hosts::headless {

namespace {

std::string TooLong() {
  return language::Sentence(language::Tr("longer than %d MiB"),
                            static_cast<int>(kLongestScriptBytes >> 20));
}

// Reads to the end, but at most one byte beyond the bound: enough to know
// the script is too long.
bool ReadBounded(int fd, std::string& text, std::string& error) {
  text.clear();
  char buffer[65536];
  for (;;) {
    const size_t room = kLongestScriptBytes + 1 - text.size();
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, room));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
    if (text.size() > kLongestScriptBytes) {
      error = TooLong();
      return false;
    }
  }
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
  if (path == "-") return ReadBounded(STDIN_FILENO, text, error);
  // Non-blocking, so that a FIFO without a writer is refused, not waited for.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat status;
  bool ok = false;
  if (fstat(fd, &status) != 0) {
    error = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    error = language::Tr("is a directory");
  } else if (!S_ISREG(status.st_mode)) {
    error = language::Tr("not a regular file");
  } else if (static_cast<size_t>(status.st_size) > kLongestScriptBytes) {
    error = TooLong();
  } else {
    ok = ReadBounded(fd, text, error);
  }
  close(fd);
  return ok;
}

}  // namespace hosts::headless
