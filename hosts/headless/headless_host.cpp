#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "hosts/headless/dump.h"
#include "hosts/headless/png_file.h"
#include "hosts/shared/document_watch.h"
#include "hosts/shared/excerpt.h"
#include "hosts/shared/pc_run.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pack/output_file.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"

namespace hosts::headless {

namespace {

constexpr int kOutputFailedStatus = 1;

void ReportCannotWrite(const std::string& path) {
  const int error = errno;
  std::fprintf(stderr, language::Tr("vyx: cannot write %s: %s\n"),
               Quoted(path, kPathExcerptBytes).c_str(), std::strerror(error));
}

struct HeadlessHost final : pc::Host {
  const HeadlessRun* run = nullptr;
  size_t next = 0;    // next step to run
  int64_t dueUs = 0;  // when it is due
  bool outputFailed = false;

  // The steps due at power-on run before the program starts.
  void Start() override {
    RunDueSteps();
    if (run->limitUs <= 0) throw pc::MachineStop{kTimeLimitStatus};
  }

  void Alarm() override {
    // The limit comes before the steps: with both at 5000 us, the step does not run.
    if (pc::clock.nowUs >= run->limitUs) throw pc::MachineStop{kTimeLimitStatus};
    RunDueSteps();
  }

  void RunDueSteps() {
    const Script& script = run->script;
    while (next < script.steps.size() && pc::clock.nowUs >= dueUs) {
      const Step& step = script.steps[next++];
      switch (step.kind) {
        case StepKind::kWait:
          dueUs = pc::clock.nowUs + step.waitUs;
          break;
        case StepKind::kKey:
          for (uint32_t i = 0; i < step.count; ++i) pc::TypeKey(script.keys[step.first + i]);
          break;
        case StepKind::kBreak:
          pc::PressBreak();
          break;
        case StepKind::kDump:
          Output(script.files[step.first], DumpJson(std::nullopt));
          break;
        case StepKind::kPng:
          if (!WriteFramePng(script.files[step.first])) Failed(script.files[step.first]);
          break;
        case StepKind::kReload:
          WaitForDocumentSave();
          break;
      }
    }
    int64_t alarm = run->limitUs;
    if (next < script.steps.size()) alarm = std::min(alarm, dueUs);
    pc::clock.alarmUs = std::max(alarm, pc::clock.nowUs + 1);
  }

  void Output(const std::string& path, const std::string& text) {
    if (!pack::WriteOutputFile(path, text)) Failed(path);
  }

  [[noreturn]] void Failed(const std::string& path) {
    ReportCannotWrite(path);
    // The flag tells RunHeadless of the failure, as a program may itself exit with 1; the final
    // files are then skipped.
    outputFailed = true;
    throw pc::MachineStop{kOutputFailedStatus};
  }
};

}  // namespace

int RunHeadless(const HeadlessRun& run, void (*program)()) {
  HeadlessHost headless;
  headless.run = &run;
  const PcRun ran = RunPc(headless, run.power, program);
  if (headless.outputFailed) return kOutputFailedStatus;
  if (!run.dumpPath.empty() && !pack::WriteOutputFile(run.dumpPath, DumpJson(ran.exitCode))) {
    ReportCannotWrite(run.dumpPath);
    return kOutputFailedStatus;
  }
  if (!run.pngPath.empty() && !WriteFramePng(run.pngPath)) {
    ReportCannotWrite(run.pngPath);
    return kOutputFailedStatus;
  }
  return ran.status;
}

}  // namespace hosts::headless
