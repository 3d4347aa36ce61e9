#include "hosts/headless/script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hosts/shared/excerpt.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pc/keys.h"

namespace hosts::headless {

namespace {

constexpr double kLongestWaitMs = 1e9;
constexpr std::string_view kBlanks = " \t\r\n\v\f";

// The next word of `rest` (taken off it); empty at the end of the line or
// at a word that starts with '#', which begins a comment.
std::string_view NextWord(std::string_view& rest) {
  const size_t start = rest.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || rest[start] == '#') {
    rest = {};
    return {};
  }
  const size_t end = std::min(rest.find_first_of(kBlanks, start), rest.size());
  std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

// What is left of the line, without blanks around it: a file name may hold
// spaces.
std::string_view Trimmed(std::string_view rest) {
  const size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return rest.substr(first, rest.find_last_not_of(" \t\r") - first + 1);
}

bool ParseMs(std::string_view word, int64_t& us) {
  const std::string text(word);
  size_t used = 0;
  double ms;
  try {
    ms = std::stod(text, &used);
  } catch (...) {
    return false;
  }
  if (used != text.size() || !std::isfinite(ms) || ms < 0 || ms > kLongestWaitMs) return false;
  us = std::llround(ms * 1000.0);
  return true;
}

// The tables are indexed by 32 bits: a script of 16 MiB never comes near.
uint32_t Index(size_t size) {
  return static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

bool WaitsForReload(const Script& script) {
  return std::any_of(script.steps.begin(), script.steps.end(),
                     [](const Step& step) { return step.kind == StepKind::kReload; });
}

bool ParseScript(std::string_view text, Script& script, std::string& error) {
  uint32_t number = 0;
  auto fail = [&](const std::string& what) {
    error = language::Sentence(language::Tr("line %u: %s"), number, what.c_str());
    return false;
  };
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++number;
    std::string_view rest = line;
    const std::string_view name = NextWord(rest);
    if (name.empty()) continue;
    Step step{StepKind::kWait, number, 0, 0, 0};
    if (name == "wait") {
      const std::string_view ms = NextWord(rest);
      if (ms.empty() || !NextWord(rest).empty()) {
        return fail(language::Tr("wait takes one number of milliseconds"));
      }
      if (!ParseMs(ms, step.waitUs))
        return fail(
            language::Sentence(language::Tr("bad number of milliseconds: %s"), Quoted(ms).c_str()));
    } else if (name == "key") {
      step.kind = StepKind::kKey;
      step.first = Index(script.keys.size());
      for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
        auto key = pc::KeyOfName(word);
        if (!key)
          return fail(language::Sentence(language::Tr("unknown key: %s"), Quoted(word).c_str()));
        script.keys.push_back(*key);
      }
      step.count = Index(script.keys.size()) - step.first;
      if (step.count == 0) return fail(language::Tr("key needs at least one key name"));
    } else if (name == "break" || name == "reload") {
      if (!NextWord(rest).empty()) {
        return fail(
            language::Sentence(language::Tr("%s takes nothing"), std::string(name).c_str()));
      }
      step.kind = name == "break" ? StepKind::kBreak : StepKind::kReload;
    } else if (name == "dump" || name == "png") {
      step.kind = name == "dump" ? StepKind::kDump : StepKind::kPng;
      const std::string_view file = Trimmed(rest);
      if (file.empty() || file[0] == '#')
        return fail(
            language::Sentence(language::Tr("%s needs a file name"), std::string(name).c_str()));
      step.first = Index(script.files.size());
      script.files.emplace_back(file);
    } else {
      return fail(language::Sentence(language::Tr("unknown step: %s"), Quoted(name).c_str()));
    }
    script.steps.push_back(step);
  }
  script.steps.shrink_to_fit();  // the run keeps the steps: no room for more
  return true;
}

}  // namespace hosts::headless
