#include "support/headless_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "pc/utf8.h"
#include "support/exec_program.h"
#include "support/fixture_files.h"
#include "support/unprivileged.h"

namespace testing_support {

VyxRun RunVyxArgs(const std::string& dir, const std::vector<std::string>& args) {
  return RunProgramIn(dir, RunnableVyx(), args);
}

VyxRun RunProgramIn(const std::string& dir, const std::string& program,
                    const std::vector<std::string>& args) {
  VyxRun run;
  run.dir = dir;
  std::string outPath = dir + "/.stdout", errPath = dir + "/.stderr";
  // No desktop: a run without a host option takes the terminal, as in CI.
  const Exec exec = PrepareExec(program, args, {"DISPLAY", "WAYLAND_DISPLAY"});
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // _exit keeps the child from running the parent's exit handlers, RemoveMadeDirs among them,
    // which would delete folders still in use.
    if (chdir(dir.c_str()) != 0) _exit(120);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(out, 1), dup2(err, 2), dup2(in, 0);
    ExecPrepared(exec);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal gives 128 plus the signal's number, as in a shell: SIGKILL gives
  // 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  return run;
}

VyxRun RunVyx(const std::string& dir, const std::string& script,
              const std::vector<std::string>& extraArgs) {
  WriteBytes(dir + "/.script", script);
  std::vector<std::string> args = {"--headless", "--script", dir + "/.script", "--dump",
                                   dir + "/.dump.json"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // A dump left by an earlier run in the same folder would otherwise be taken for this one's.
  unlink((dir + "/.dump.json").c_str());
  VyxRun run = RunVyxArgs(dir, args);
  std::string dump = ReadBytes(dir + "/.dump.json");
  if (!dump.empty()) run.dump = nlohmann::json::parse(dump);
  return run;
}

std::string DirWithBundledDocument() {
  std::string dir = MakeTempDir();
  WriteBytes(dir + "/vyx!!!.TXT", ReadBytes(BundledDocumentPath()));
  return dir;
}

// Columns of a text row: each cell is one UTF-8 character.
std::string TextAt(const nlohmann::json& dump, int row, int column, int count) {
  const std::string line = dump["text"][row - 1].get<std::string>();
  size_t start = 0;
  int cell = 1;
  auto next = [&line](size_t at) {
    // A byte that does not decode counts as one cell, so the walk still moves on.
    if (!pc::DecodeUtf8(line, at)) ++at;
    return at;
  };
  while (cell < column && start < line.size()) start = next(start), ++cell;
  size_t end = start;
  for (int i = 0; i < count && end < line.size(); ++i) end = next(end);
  return line.substr(start, end - start);
}

int AttrAt(const nlohmann::json& dump, int row, int column) {
  return dump["attrs"][row - 1][column - 1].get<int>();
}

int CharAt(const nlohmann::json& dump, int row, int column) {
  return dump["chars"][row - 1][column - 1].get<int>();
}

}  // namespace testing_support
