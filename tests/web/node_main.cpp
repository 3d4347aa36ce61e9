// The web build's program and PC under node, without a browser: runs a
// short headless script in machine time and prints what the PC shows, so
// that a test compares the WebAssembly build with the native headless host.
// Every frame sleeps through Asyncify, as the page's frames do.
//
//   node vyx_node.js LIMIT_MS [--document HEX] STEP...    (a step: "wait 2000")
//   node vyx_node.js --decode HEX [ENCODING]
//
// --document gives the bytes (in hex) of a document opened on the page: it
// is converted as the page converts one, and shown in place of the bundled.
// --decode decodes the bytes as the page does, in ENCODING or detecting it,
// and prints "encoding NAME", "assumed 0|1" (detection was unsure) and
// "utf8 HEX", the text decoded.
//
// Prints "exit N" (124 past the limit), "time_ms T", a line "tone HZ START_MS
// MS" for each tone, and the 25 rows of text as the dump's "text" has them.
#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/script.h"
#include "hosts/shared/pc_run.h"
#include "hosts/shared/screen_text.h"
#include "hosts/web/bundled_document.h"
#include "pack/file_for_viewer.h"
#include "pack/text_encoding.h"
#include "pc/adapter.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/power.h"
#include "pc/speaker.h"
#include "viewer/program_entry.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kTimeLimitStatus = 124;

struct NodeHost final : pc::Host {
  hosts::headless::Script script;
  size_t next = 0;    // next step to run
  int64_t dueUs = 0;  // when it is due
  int64_t limitUs = 0;

  void Start() override { Alarm(); }  // the steps due at power-on
  void Frame() override { emscripten_sleep(0); }

  void Alarm() override {
    if (pc::clock.nowUs >= limitUs) throw pc::MachineStop{kTimeLimitStatus};
    for (; next < script.steps.size() && pc::clock.nowUs >= dueUs; ++next) {
      const hosts::headless::Step& step = script.steps[next];
      if (step.kind == hosts::headless::StepKind::kWait) dueUs = pc::clock.nowUs + step.waitUs;
      if (step.kind == hosts::headless::StepKind::kBreak) pc::PressBreak();
      if (step.kind == hosts::headless::StepKind::kKey) {
        for (uint32_t i = 0; i < step.count; ++i) pc::TypeKey(script.keys[step.first + i]);
      }
    }
    pc::clock.alarmUs = std::max(next < script.steps.size() ? std::min(dueUs, limitUs) : limitUs,
                                 pc::clock.nowUs + 1);
  }
};

double Ms(int64_t us) {
  return static_cast<double>(us) / 1000.0;
}

// The bytes that `hex` spells; nothing when it spells none.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t at = 0; at < hex.size(); at += 2) {
    unsigned value = 0;
    const char* pair = hex.data() + at;
    if (std::from_chars(pair, pair + 2, value, 16).ptr != pair + 2) return std::nullopt;
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

void PrintScreen(int status) {
  std::printf("exit %d\ntime_ms %.3f\n", status, Ms(pc::clock.nowUs));
  for (const pc::Tone& tone : pc::speaker.log) {
    std::printf("tone %d %.3f %.3f\n", tone.hz, Ms(tone.startUs), Ms(tone.lengthUs));
  }
  for (int row = 0; row < pc::kRows; ++row) {
    std::printf("text %s\n", hosts::ScreenRowText(pc::adapter, row).c_str());
  }
}

int PrintDecoded(const std::string& bytes, const char* encoding) {
  pack::DecodedText decoded;
  std::string error;
  if (!pack::DecodeText(bytes, encoding, decoded, error)) {
    std::fprintf(stderr, "vyx_node: %s\n", error.c_str());
    return 1;
  }
  std::printf("encoding %s\nassumed %d\nutf8 ", decoded.encoding.c_str(), decoded.assumed ? 1 : 0);
  for (const char byte : decoded.utf8) std::printf("%02x", static_cast<unsigned char>(byte));
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--decode") {
    const std::optional<std::string> bytes = FromHex(argv[2]);
    if (bytes) return PrintDecoded(*bytes, argc == 4 ? argv[3] : "");
  }
  if (argc < 2 || std::atoll(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: node vyx_node.js LIMIT_MS [--document HEX] STEP...\n");
    return kUsageStatus;
  }
  NodeHost host;
  host.limitUs = std::atoll(argv[1]) * 1000;
  pc::PowerConfig power;
  power.served = {viewer::kDataFileName, std::string(hosts::BundledDocument())};
  int first = 2;
  if (argc > 3 && std::string(argv[2]) == "--document") {
    const std::optional<std::string> bytes = FromHex(argv[3]);
    if (!bytes) {
      std::fprintf(stderr, "vyx_node: --document takes the document's bytes in hex\n");
      return kUsageStatus;
    }
    power.served = {viewer::kDataFileName, pack::DataFileFor(*bytes)};  // as the page opens it
    first = 4;
  }
  std::string text, error;
  for (int i = first; i < argc; ++i) text += std::string(argv[i]) + "\n";
  if (!hosts::headless::ParseScript(text, host.script, error)) {
    std::fprintf(stderr, "vyx_node: %s\n", error.c_str());
    return kUsageStatus;
  }
  for (const hosts::headless::Step& step : host.script.steps) {
    if (step.kind == hosts::headless::StepKind::kDump ||
        step.kind == hosts::headless::StepKind::kPng) {
      std::fprintf(stderr, "vyx_node: line %d: no files here; the screen is printed\n", step.line);
      return kUsageStatus;
    }
  }
  power.echoStdout = false;  // standard output carries the screen
  PrintScreen(hosts::RunPc(host, power, viewer::ProgramEntry).status);
  return 0;
}
