/*
 * Turns script text into the steps of a headless run, one a line, and stops at the first bad line
 * with an error that names its number. ParseScript splits each line with Words, picks the step by
 * its first word and checks the rest to suit: times through ParseMs, key names through
 * pc::KeyOfName, file names through Argument. Steps are appended as they are read, so those before
 * a bad line stay in the caller's vector.
 */
#include "hosts/script.h"

#include <cmath>
#include <sstream>

#include "pc/keys.h"

namespace hosts {

namespace {

constexpr double kLongestWaitMs = 1e9;

// Splits a line into words; a word that starts with '#' begins a comment.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word[0] == '#') break;
    words.push_back(word);
  }
  return words;
}

// The rest of the line after the step's name: a file name may hold spaces.
std::string Argument(const std::string& line, const std::string& name) {
  // The first match is the step's name itself, since only blanks can stand before the first word.
  std::string rest = line.substr(line.find(name) + name.size());
  size_t first = rest.find_first_not_of(" \t");
  size_t last = rest.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
}

bool ParseMs(const std::string& word, int64_t& us) {
  size_t used = 0;
  double ms;
  try {
    ms = std::stod(word, &used);
  } catch (...) {
    return false;
  }
  // std::stod stops at the first character it cannot use and accepts "nan" and "inf": the length
  // test refuses "10ms", isfinite the other two. "1.5" passes and becomes 1500 microseconds.
  if (used != word.size() || !std::isfinite(ms) || ms < 0 || ms > kLongestWaitMs) return false;
  us = std::llround(ms * 1000.0);
  return true;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    Step step{StepKind::kWait, number, 0, {}, {}};
    const std::string& name = words[0];
    if (name == "wait") {
      if (words.size() != 2) return fail("wait takes one number of milliseconds");
      if (!ParseMs(words[1], step.waitUs)) return fail("bad number of milliseconds: " + words[1]);
    } else if (name == "key") {
      if (words.size() < 2) return fail("key needs at least one key name");
      step.kind = StepKind::kKey;
      for (size_t i = 1; i < words.size(); ++i) {
        auto word = pc::KeyOfName(words[i]);
        if (!word) return fail("unknown key: " + words[i]);
        step.keys.push_back(*word);
      }
    } else if (name == "break") {
      if (words.size() != 1) return fail("break takes nothing");
      step.kind = StepKind::kBreak;
    } else if (name == "dump" || name == "png") {
      step.kind = name == "dump" ? StepKind::kDump : StepKind::kPng;
      step.file = Argument(line, name);
      // Argument reads the raw line, where a comment is still present: "png # note" has no file
      // name, while "png a #b" names the file "a #b".
      if (step.file.empty() || step.file[0] == '#') return fail(name + " needs a file name");
    } else {
      return fail("unknown step: " + name);
    }
    steps.push_back(step);
  }
  return true;
}

}  // namespace hosts
