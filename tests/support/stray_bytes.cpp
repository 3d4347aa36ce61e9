#include "support/stray_bytes.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "pc/utf8.h"

namespace testing_support {

namespace {

// Quotes up to 20 bytes before the stray one and 19 after it; at offset 5 the quote starts at 0,
// since 5 - 20 would wrap around. Unprintable bytes appear as \x1B and the like, so the message
// cannot itself drive a terminal.
std::string Stray(const std::string& output, size_t at, const char* what) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(output[at]));
  size_t from = at < 20 ? 0 : at - 20;
  std::string context;
  for (size_t i = from; i < output.size() && i < at + 20; ++i) {
    unsigned char c = static_cast<unsigned char>(output[i]);
    if (c >= 0x20 && c < 0x7F) {
      context += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      context += escaped;
    }
  }
  return std::string(what) + " byte " + hex + " at " + std::to_string(at) + ": " + context;
}

// CAN: ends the sequence or character before it, which vyx cut where it
// left out what the terminal had not read.
constexpr unsigned char kCancel = 0x18;

// One step over the output: where the next unit starts, or what makes the
// unit at its start stray.
struct Step {
  size_t next = 0;
  const char* stray = nullptr;
};

unsigned char ByteAt(const std::string& output, size_t at) {
  return static_cast<unsigned char>(output[at]);
}

// ESC ] at i: the Linux console's palette (ESC ] P and 7 hex digits, ESC ]
// R), or an OSC of printable text ended by BEL.
Step OscEnd(const std::string& output, size_t i) {
  const size_t n = output.size();
  if (i + 2 < n && ByteAt(output, i + 2) == 'R') return {i + 3};
  if (i + 2 < n && ByteAt(output, i + 2) == 'P') {
    size_t j = i + 3;
    while (j < n && j < i + 10 && std::isxdigit(ByteAt(output, j))) ++j;
    if (j < n && j != i + 10 && ByteAt(output, j) == kCancel) return {j + 1};
    if (j != i + 10) return {i, "short palette"};
    return {j};
  }
  size_t j = i + 2;
  while (j < n && ByteAt(output, j) >= 0x20 && ByteAt(output, j) < 0x7F) ++j;
  if (j < n && ByteAt(output, j) == kCancel) return {j + 1};
  if (j >= n || ByteAt(output, j) != 0x07) return {i, "unfinished OSC"};
  return {j + 1};
}

// ESC at i: a cancel, a keypad mode or reverse index, an OSC or a CSI.
Step EscapeEnd(const std::string& output, size_t i) {
  const size_t n = output.size();
  const int next = i + 1 < n ? ByteAt(output, i + 1) : -1;
  if (next == kCancel || next == '=' || next == '>' || next == 'M') return {i + 2};
  if (next == ']') return OscEnd(output, i);
  if (next != '[') return {i, "escape"};
  size_t j = i + 2;
  while (j < n && ByteAt(output, j) >= 0x30 && ByteAt(output, j) <= 0x3F) ++j;  // parameters
  while (j < n && ByteAt(output, j) >= 0x20 && ByteAt(output, j) <= 0x2F) ++j;  // intermediates
  if (j < n && ByteAt(output, j) == kCancel) return {j + 1};
  if (j >= n || ByteAt(output, j) < 0x40 || ByteAt(output, j) > 0x7E) {
    return {i, "unfinished CSI"};
  }
  return {j + 1};
}

// A byte of 0x80 or more at i: a UTF-8 character that is no C1 control.
Step CharacterEnd(const std::string& output, size_t i, bool utf8) {
  if (!utf8) return {i, "non-ASCII"};
  size_t end = i;
  std::optional<char32_t> code = pc::DecodeUtf8(output, end);
  if (!code) {
    // A character cut where vyx left out what the terminal had not read.
    const size_t cancel = output.find(static_cast<char>(kCancel), i);
    if (cancel != std::string::npos && cancel < i + 4) return {cancel + 1};
    return {i, "invalid UTF-8"};
  }
  if (*code >= 0x80 && *code < 0xA0) return {i, "C1 control"};
  return {end};
}

}  // namespace

std::string StrayBytes(const std::string& output, bool utf8, int* bells) {
  const size_t n = output.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = ByteAt(output, i);
    Step step{i + 1};
    if (c == 0x1B) {
      step = EscapeEnd(output, i);
    } else if (c == '\r') {
      step.next += i + 1 < n && ByteAt(output, i + 1) == '\n';  // a move to the line's start
    } else if (c == 0x07 && bells != nullptr) {
      ++*bells;
    } else if (c < 0x20 && c != '\n' && c != kCancel) {  // a line feed scrolls a region
      step.stray = "control";
    } else if (c == 0x7F) {
      step.stray = "control";
    } else if (c >= 0x80) {
      step = CharacterEnd(output, i, utf8);
    }
    if (step.stray != nullptr) return Stray(output, step.next, step.stray);
    i = step.next;
  }
  return "";
}

}  // namespace testing_support
