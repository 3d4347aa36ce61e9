#include "support/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace testing_support {

namespace {

[[noreturn]] void Exec(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

bool StartXDisplay(XDisplay& display, std::string& why) {
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no pipe";
    return false;
  }
  display.server = fork();
  if (display.server == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setpgid(0, 0);
    // -displayfd: the server picks a free display and writes its number.
    Exec({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
          "tcp"});
  }
  close(fds[1]);
  std::string number;
  pollfd in{fds[0], POLLIN, 0};
  char c;
  while (poll(&in, 1, 10'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    why = "Xvfb did not start";
    StopXDisplay(display);
    return false;
  }
  display.name = ":" + number;
  return true;
}

void StopXDisplay(XDisplay& display) {
  if (display.server > 0) {
    kill(display.server, SIGTERM);
    waitpid(display.server, nullptr, 0);
  }
  display.server = -1;
}

pid_t StartOnDisplay(const XDisplay& display, const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("DISPLAY", display.name.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    Exec(args);
  }
  return pid;
}

void EndOnDisplay(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string RunOnDisplay(const XDisplay& display, const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(("DISPLAY=" + display.name + " " + command).c_str(), "r")) {
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

unsigned long WindowOf(const XDisplay& display, pid_t pid, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string found = RunOnDisplay(
        display, "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    if (!found.empty()) return std::stoul(found);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

bool CaptureWindow(const XDisplay& display, unsigned long window, RgbImage& image) {
  return ParsePpm(RunOnDisplay(display, "xwd -silent -id " + std::to_string(window) +
                                            " 2>/dev/null | xwdtopnm 2>/dev/null"),
                  image);
}

}  // namespace testing_support
