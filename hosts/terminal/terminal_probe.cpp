#include "hosts/terminal/terminal_probe.h"

#include <algorithm>
#include <cstddef>

#include "hosts/terminal/terminal_bytes.h"
#include "hosts/terminal/terminal_sequences.h"

namespace hosts::terminal {

namespace {

constexpr int kRepeatedColumn = 4;  // where the cursor stands after three characters

// The value of the hex digits of `text` from `at` on (at most 4), scaled to
// 16 bits; false when there are none.
bool ReadChannel(std::string_view text, size_t& at, uint16_t& value) {
  unsigned v = 0, digits = 0;
  for (; at < text.size() && digits < 4; ++at, ++digits) {
    const char c = text[at];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<unsigned>(d);
  }
  if (digits == 0) return false;
  const unsigned full = (1u << (4 * digits)) - 1;
  value = static_cast<uint16_t>((v * 65535u + full / 2) / full);
  return true;
}

bool ReadNumber(std::string_view text, size_t& at, int& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
    value = value * 10 + (text[at++] - '0');
  }
  return at > start;
}

bool Skip(std::string_view text, size_t& at, std::string_view what) {
  if (text.substr(at, what.size()) != what) return false;
  at += what.size();
  return true;
}

// ESC ] 4 ; n ; rgb:R/G/B, ended by BEL or ST, at `at`.
void ReadColourAnswer(std::string_view text, size_t at, Answers& answers) {
  int entry;
  Colour colour{};
  if (!Skip(text, at, kOsc4Set) || !ReadNumber(text, at, entry) || !Skip(text, at, ";rgb:") ||
      !ReadChannel(text, at, colour.red) || !Skip(text, at, "/") ||
      !ReadChannel(text, at, colour.green) || !Skip(text, at, "/") ||
      !ReadChannel(text, at, colour.blue)) {
    return;
  }
  if (!Skip(text, at, "\a") && !Skip(text, at, "\x1b\\")) return;
  if (entry < 0 || entry >= kPaletteEntries) return;
  answers.read[entry] = true;
  answers.colour[entry] = colour;
}

// Where ESC [ ? digits and semicolons c at `at` ends, or npos.
size_t AttributesEnd(std::string_view text, size_t at) {
  at += 2;
  if (at >= text.size() || text[at] != '?') return std::string_view::npos;
  while (++at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == ';')) {
  }
  return at < text.size() && text[at] == 'c' ? at + 1 : std::string_view::npos;
}

// ESC [ row ; column R, or ESC [ ? ... c, at `at`.
void ReadControlAnswer(std::string_view text, size_t at, Answers& answers) {
  if (text.substr(at + 2, 1) == "?") {
    if (AttributesEnd(text, at) != std::string_view::npos) answers.ended = true;
    return;
  }
  at += 2;
  int row, column;
  if (!ReadNumber(text, at, row)) return;
  if (row == 0 && Skip(text, at, "n")) answers.statusReported = true;
  if (Skip(text, at, ";") && ReadNumber(text, at, column) && Skip(text, at, "R")) {
    answers.cursorColumn = column;
  }
}

uint8_t Top8(uint16_t channel) {
  return static_cast<uint8_t>((channel * 255u + 32767u) / 65535u);
}

}  // namespace

std::string FirstQuestions(bool askPalette) {
  std::string out;
  if (askPalette) {
    for (int entry = 0; entry < kPaletteEntries; ++entry) {
      out += kOsc4Set + std::to_string(entry) + ";?\a";
    }
  }
  return out + kRepeatTrial + kPositionQuestion + kRepeatTrialEnd + kStatusQuestion +
         kAttributesQuestion;
}

std::string SetQuestion(const Colour& original, Colour& test) {
  // Far from the original in every channel, so no rounding can pass for it.
  auto away = [](uint16_t channel) {
    return static_cast<uint16_t>(channel < 0x8000 ? 0xC0C0 : 0x3030);
  };
  test = Colour{away(original.red), away(original.green), away(original.blue)};
  return PaletteSet(kTestEntry, test) + kOsc4Set + std::to_string(kTestEntry) + ";?\a" +
         kAttributesQuestion;
}

void ReadAnswers(std::string_view bytes, Answers& answers) {
  for (size_t at = bytes.find('\x1b'); at != std::string_view::npos;
       at = bytes.find('\x1b', at + 1)) {
    if (bytes.substr(at, 2) == "\x1b]") ReadColourAnswer(bytes, at, answers);
    if (bytes.substr(at, 2) == "\x1b[") ReadControlAnswer(bytes, at, answers);
  }
}

size_t AttributesAnswerEnd(std::string_view bytes) {
  for (size_t at = bytes.find("\x1b[?"); at != std::string_view::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    if (const size_t end = AttributesEnd(bytes, at); end != std::string_view::npos) return end;
  }
  return std::string_view::npos;
}

bool SomeAnswered(const Answers& answers) {
  return answers.ended || answers.statusReported || answers.cursorColumn != 0 ||
         std::find(answers.read, answers.read + kPaletteEntries, true) !=
             answers.read + kPaletteEntries;
}

bool RepeatsConfirmed(const Answers& first) {
  return first.cursorColumn == kRepeatedColumn;
}

bool SetConfirmed(const Answers& second, const Colour& test) {
  const Colour& got = second.colour[kTestEntry];
  return second.read[kTestEntry] && Top8(got.red) == Top8(test.red) &&
         Top8(got.green) == Top8(test.green) && Top8(got.blue) == Top8(test.blue);
}

std::string PaletteSet(int entry, const Colour& colour) {
  std::string out = kOsc4Set + std::to_string(entry) + ";rgb:";
  AppendHex(out, colour.red, 4);
  out += '/';
  AppendHex(out, colour.green, 4);
  out += '/';
  AppendHex(out, colour.blue, 4);
  return out + '\a';
}

}  // namespace hosts::terminal
