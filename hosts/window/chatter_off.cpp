#include "hosts/window/chatter_off.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace hosts::window {

namespace {

int userStderr = STDERR_FILENO;  // where vyx's own words go while the libraries' do not

void WriteLine(int fd, const char* format, va_list arguments) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  dprintf(fd, "vyx: %s\n", line);
}

}  // namespace

ChatterOff::ChatterOff(bool verbose) {
  if (verbose) return;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved >= 0) {
    dup2(null, STDERR_FILENO);
    userStderr = saved;
  }
  close(null);
}

ChatterOff::~ChatterOff() {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  close(saved);
  userStderr = STDERR_FILENO;
}

int UserStderr() {
  return userStderr;
}

void Say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteLine(userStderr, format, arguments);
  va_end(arguments);
}

void Note(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteLine(STDERR_FILENO, format, arguments);
  va_end(arguments);
}

}  // namespace hosts::window
