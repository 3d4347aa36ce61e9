// Whole runs of `vyx --headless` as a subprocess, one process a run.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

struct VyxRun {
  int status = -1;      // exit status of vyx
  nlohmann::json dump;  // the final dump, when one was written
  std::string out;      // standard output
  std::string err;      // standard error
  std::string dir;      // the folder it ran in
};

// Runs vyx --headless in `dir` with `script` and the final state dumped.
VyxRun RunVyx(const std::string& dir, const std::string& script,
              const std::vector<std::string>& extraArgs = {});

// Runs vyx with exactly these arguments in `dir`, without a graphical
// display.
VyxRun RunVyxArgs(const std::string& dir, const std::vector<std::string>& args);

// Runs `program` (a shell, to set limits or feed standard input) with `args`
// in `dir`, as RunVyxArgs runs vyx.
VyxRun RunProgramIn(const std::string& dir, const std::string& program,
                    const std::vector<std::string>& args);

// A folder holding a copy of the bundled document.
std::string DirWithBundledDocument();

// Row r (1-based) of a dump's text, columns from `column` (1-based) on.
std::string TextAt(const nlohmann::json& dump, int row, int column, int count);
int AttrAt(const nlohmann::json& dump, int row, int column);
int CharAt(const nlohmann::json& dump, int row, int column);

}  // namespace testing_support
