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
#include "hosts/shared/document_watch.h"
#include "hosts/shared/excerpt.h"
#include "hosts/shared/user_document.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/window_module.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pc/dos.h"
#include "viewer/missing_file_screen.h"
#include "viewer/program_entry.h"

namespace {

using hosts::launch::CommandLine;
using hosts::launch::HostChoice;
using language::Sentence;
using language::Tr;
using language::TrLater;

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
  hosts::StopDocumentWatch();
  documentNotes.insert(documentNotes.end(), hosts::documentWatch.heldFaults.begin(),
                       hosts::documentWatch.heldFaults.end());
  if (!pc::dos.cutName.empty()) {
    documentNotes.push_back(hosts::CutDocumentNote(hosts::Quoted(pc::dos.cutName)));
  }
  for (const std::string& note : documentNotes) std::fprintf(stderr, "vyx: %s\n", note.c_str());
  if (status == viewer::kMissingFileExitCode) {
    for (const pc::Refusal& refusal : pc::dos.refusals) {
      std::fprintf(stderr, "vyx: %s: %s\n",
                   hosts::Quoted(refusal.name, hosts::kPathExcerptBytes).c_str(),
                   Tr(refusal.reason.c_str()));
    }
    std::fprintf(stderr, "%s\n", hosts::MissingDocumentHint(viewer::kDataFileName).c_str());
  }
  return status;
}

// The reasons that pc::dos gives for a file it does not open, for the
// catalogue.
[[maybe_unused]] constexpr const char* kRefusalReasons[] = {TrLater("is a directory"),
                                                            TrLater("not a regular file")};

// As make -C and git -C: each folder taken from the one before, and every
// relative path on the command line from the last. 0, or the status of
// the refusal.
int EnterFolders(const CommandLine& line) {
  for (const std::string& folder : line.folders) {
    if (chdir(folder.c_str()) != 0) {
      return Usage("-C " + hosts::Quoted(folder, hosts::kPathExcerptBytes) + ": " +
                   std::strerror(errno));
    }
  }
  return 0;
}

// FILE, when given, served to the PC's DOS as the document. 0, or the
// status of the refusal.
int ServeFile(const CommandLine& line, pc::PowerConfig& power) {
  if (line.filePath.empty()) return 0;
  std::string error;
  const hosts::UserFile file{line.filePath, line.encoding, line.binary, line.firstLine};
  // Watched before it is read, so that no save after the read is missed.
  if (line.watch && !hosts::StartDocumentWatch(file, viewer::kDataFileName, documentNotes, error)) {
    std::fprintf(stderr, "vyx: %s\n", error.c_str());
    return hosts::kUnreadableFileStatus;
  }
  if (const int status =
          hosts::ServeUserFile(file, viewer::kDataFileName, power.served, documentNotes, error)) {
    std::fprintf(stderr, "vyx: %s\n", error.c_str());
    return status;
  }
  if (line.watch) hosts::SaySourceFaults();
  // The text came from standard input: keys come from the terminal, as
  // less takes them.
  if (line.filePath == "-" && line.host != HostChoice::kHeadless) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && dup2(tty, STDIN_FILENO) == STDIN_FILENO) close(tty);
  }
  return 0;
}

// The one shape of every host's entry, as main() runs it: the command line
// and the PC's power-on state in, the exit status out.
using HostEntry = int (*)(const CommandLine& line, pc::PowerConfig power);

int RunHeadlessHost(const CommandLine& line, pc::PowerConfig power) {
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
      return Usage(Sentence(Tr("cannot read script %s: %s"), name.c_str(), error.c_str()));
    }
    if (!hosts::headless::ParseScript(text, run.script, error)) return Usage(name + ": " + error);
    if (!line.watch && hosts::headless::WaitsForReload(run.script)) {
      return Usage(name + ": its reload step is for a --watch run");
    }
  }
  return Ended(hosts::headless::RunHeadless(run, viewer::ProgramEntry));
}

int RunTerminalHost(const CommandLine& line, pc::PowerConfig power) {
  // A fault of a save said while the terminal shows the PC would be drawn
  // over: it waits for the end.
  hosts::documentWatch.holdFaults = isatty(STDERR_FILENO) != 0;
  return Ended(hosts::terminal::RunTerminal(viewer::ProgramEntry, power, line.keepScreen));
}

// The window host's module, once loaded; `moduleError` says why it was not.
const hosts::window::WindowModule* windowModule = nullptr;
std::string moduleError;

int RunWindowHost(const CommandLine& line, pc::PowerConfig power) {
  if (windowModule == nullptr) windowModule = hosts::window::LoadWindowModule(moduleError);
  if (windowModule == nullptr) {
    std::fprintf(stderr, "vyx: %s\n", moduleError.c_str());
    return hosts::window::kNoWindowModuleStatus;
  }
  const std::string document = line.filePath.empty()
                                   ? viewer::kDataFileName
                                   : std::filesystem::path(line.filePath).filename().string();
  return Ended(windowModule->run(
      viewer::ProgramEntry,
      hosts::window::WindowOptions{line.scale, line.fullscreen, document, line.verbose}, power));
}

struct HostRow {
  HostChoice host;
  HostEntry run;
};

constexpr HostRow kHosts[] = {
    {HostChoice::kHeadless, &RunHeadlessHost},
    {HostChoice::kTerminal, &RunTerminalHost},
    {HostChoice::kWindow, &RunWindowHost},
};

// No host option: the terminal vyx was typed in, as less or vim take it;
// else (a desktop's launcher, a pipe) the window where a desktop is
// reachable; else none (kAny).
HostChoice DefaultHost(const CommandLine& line) {
  if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) return HostChoice::kTerminal;
  if (hosts::window::DesktopMayBeReachable()) {
    windowModule = hosts::window::LoadWindowModule(moduleError);
  }
  if (windowModule != nullptr && windowModule->desktopReachable(line.verbose)) {
    return HostChoice::kWindow;
  }
  return HostChoice::kAny;
}

// The refusal when no host was named and none is at hand: which hosts
// there are.
int NoHost() {
  if (moduleError.empty()) moduleError = Tr("no graphical display is reachable");
  const bool inputIsTerminal = isatty(STDIN_FILENO) != 0,
             outputIsTerminal = isatty(STDOUT_FILENO) != 0;
  const char* noTerminal = inputIsTerminal    ? Tr("standard output is no terminal")
                           : outputIsTerminal ? Tr("standard input is no terminal")
                                              : Tr("standard input and output are no terminal");
  // Translators: the first %s says which of the terminal's streams is none,
  // the second why there is no window.
  return Usage(Sentence(Tr("%s and %s; choose a host: %s"), noTerminal, moduleError.c_str(),
                        hosts::window::WindowHostBuilt() ? Tr("--terminal, --window or --headless")
                                                         : Tr("--terminal or --headless")));
}

}  // namespace

int main(int argc, char** argv) {
  language::StartTranslation();
  const hosts::launch::ParsedCommandLine parsed = hosts::launch::ParseCommandLine(argc, argv);
  if (parsed.exitStatus) {
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    return *parsed.exitStatus;
  }
  const CommandLine& line = parsed.line;
  pc::PowerConfig power;
  if (const int status = EnterFolders(line)) return status;
  if (const int status = ServeFile(line, power)) return status;
  const HostChoice host = line.host == HostChoice::kAny ? DefaultHost(line) : line.host;
  for (const HostRow& row : kHosts) {
    if (row.host == host) return row.run(line, power);
  }
  return NoHost();
}
