// vyx: the text viewer on its emulated PC, shown by one of the hosts.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/headless/script.h"
#include "hosts/headless/script_file.h"
#include "hosts/launch/command_line.h"
#include "hosts/shared/excerpt.h"
#include "hosts/shared/user_document.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_module.h"
#include "pc/dos.h"
#include "viewer/missing_file_screen.h"
#include "viewer/program_entry.h"

namespace {

// What the run says about its document when it ends.
std::vector<std::string> documentNotes;

int Usage(const std::string& message) {
  std::fputs(hosts::launch::UsageMessage(message).c_str(), stderr);
  return hosts::launch::kUsageStatus;
}

// The program's status, after the reasons why files of the document's name
// could not be used, and one line for whoever met the missing-file screen
// without knowing where vyx looks.
int Ended(int status) {
  if (!pc::dos.cutName.empty()) {
    documentNotes.push_back(hosts::CutDocumentNote(hosts::Quoted(pc::dos.cutName)));
  }
  for (const std::string& note : documentNotes) std::fprintf(stderr, "vyx: %s\n", note.c_str());
  if (status == viewer::kMissingFileExitCode) {
    for (const pc::Refusal& refusal : pc::dos.refusals) {
      std::fprintf(stderr, "vyx: %s: %s\n",
                   hosts::Quoted(refusal.name, hosts::kPathExcerptBytes).c_str(),
                   refusal.reason.c_str());
    }
    std::fprintf(stderr, "%s\n", hosts::MissingDocumentHint(viewer::kDataFileName).c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const hosts::launch::ParsedCommandLine parsed = hosts::launch::ParseCommandLine(argc, argv);
  if (parsed.exitStatus) {
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    return *parsed.exitStatus;
  }
  const hosts::launch::CommandLine& line = parsed.line;

  // As make -C and git -C: each folder taken from the one before, and every
  // relative path on the command line from the last.
  for (const std::string& folder : line.folders) {
    if (chdir(folder.c_str()) != 0) {
      return Usage("-C " + hosts::Quoted(folder, hosts::kPathExcerptBytes) + ": " +
                   std::strerror(errno));
    }
  }

  pc::PowerConfig power;
  if (!line.filePath.empty()) {
    std::string error;
    const hosts::UserFile file{line.filePath, line.encoding, line.binary, line.firstLine};
    if (const int status =
            hosts::ServeUserFile(file, viewer::kDataFileName, power.served, documentNotes, error)) {
      std::fprintf(stderr, "vyx: %s\n", error.c_str());
      return status;
    }
    // The text came from standard input: keys come from the terminal, as
    // less takes them.
    if (line.filePath == "-" && line.host != hosts::launch::HostChoice::kHeadless) {
      const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (tty >= 0 && dup2(tty, STDIN_FILENO) == STDIN_FILENO) close(tty);
    }
  }

  if (line.host == hosts::launch::HostChoice::kHeadless) {
    hosts::headless::HeadlessRun run;
    run.power = power;
    run.power.memoryLimit = line.memory;
    if (line.clockUs) run.power.timeOfDayUs = *line.clockUs;
    run.limitUs = line.limitMs * 1000;
    run.dumpPath = line.dumpPath;
    run.pngPath = line.pngPath;
    if (!line.scriptPath.empty()) {
      std::string text, error;
      const std::string name = hosts::Quoted(line.scriptPath, hosts::kPathExcerptBytes);
      if (!hosts::headless::ReadScriptFile(line.scriptPath, text, error)) {
        return Usage("cannot read script " + name + ": " + error);
      }
      if (!hosts::headless::ParseScript(text, run.script, error)) return Usage(name + ": " + error);
    }
    return Ended(hosts::headless::RunHeadless(run, viewer::ProgramEntry));
  }
  // No host option: the terminal vyx was typed in, as less or vim take it;
  // else (a desktop's launcher, a pipe) the window where a desktop is
  // reachable; else which hosts there are.
  hosts::launch::HostChoice host = line.host;
  const bool inputIsTerminal = isatty(STDIN_FILENO) != 0,
             outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  if (host == hosts::launch::HostChoice::kAny && inputIsTerminal && outputIsTerminal) {
    host = hosts::launch::HostChoice::kTerminal;
  }
  if (host == hosts::launch::HostChoice::kTerminal) {
    return Ended(hosts::terminal::RunTerminal(viewer::ProgramEntry, power, line.keepScreen));
  }
  const bool window = host == hosts::launch::HostChoice::kWindow;
  std::string error;
  const hosts::window::WindowModule* module = window || hosts::window::DesktopMayBeReachable()
                                                  ? hosts::window::LoadWindowModule(error)
                                                  : nullptr;
  if (module == nullptr && window) {
    std::fprintf(stderr, "vyx: %s\n", error.c_str());
    return hosts::window::kNoWindowModuleStatus;
  }
  if (module != nullptr && (window || module->desktopReachable(line.verbose))) {
    const std::string document = line.filePath.empty()
                                     ? viewer::kDataFileName
                                     : std::filesystem::path(line.filePath).filename().string();
    return Ended(module->run(
        viewer::ProgramEntry,
        hosts::window::WindowOptions{line.scale, line.fullscreen, document, line.verbose}, power));
  }
  if (error.empty()) error = "no graphical display is reachable";
  const char* noTerminal = inputIsTerminal    ? "standard output is no terminal"
                           : outputIsTerminal ? "standard input is no terminal"
                                              : "standard input and output are no terminal";
  return Usage(noTerminal + (" and " + error) + "; choose a host: " +
               (hosts::window::WindowHostBuilt() ? "--terminal, --window or --headless"
                                                 : "--terminal or --headless"));
}
