/*
 * Plays the terminal end of a session: PumpFake splits the program's output into plain bytes and
 * escape sequences, counts or answers some of them and feeds the rest to the vterm. HandleOsc
 * keeps the palette and writes the answers to its queries. Answers wait in answersDue until their
 * delay has passed, so the caller must keep pumping for a late one to go out. A sequence cut off
 * at the end of a read stays in unread and is put in front of the next read.
 */
#include "support/fake_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace testing_support {

namespace {

// xterm's own 16 colours: what the terminal shows before anything is set.
constexpr uint32_t kXtermColours[16] = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// "rgb:R/G/B" with 1-4 hex digits a channel, or "#RRGGBB".
bool ParseColour(std::string_view text, uint32_t& rgb) {
  if (text.starts_with("#") && text.size() == 7) {
    rgb = static_cast<uint32_t>(std::strtoul(std::string(text.substr(1)).c_str(), nullptr, 16));
    return true;
  }
  if (!text.starts_with("rgb:")) return false;
  text.remove_prefix(4);
  rgb = 0;
  for (int channel = 0; channel < 3; ++channel) {
    const size_t end = std::min(text.find('/'), text.size());
    const std::string digits(text.substr(0, end));
    if (digits.empty() || digits.size() > 4) return false;
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    // The largest value with that many digits, so that each width scales to 0-255 with rounding:
    // for "8", full is 15 and (8 * 255 + 7) / 15 is 136, or 0x88.
    const unsigned long full = (1ul << (4 * digits.size())) - 1;
    rgb = rgb << 8 | static_cast<uint32_t>((value * 255 + full / 2) / full);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

void HandleOsc(FakeTerminal& fake, std::string_view body, std::string& answers) {
  if (body == "104") {
    if (fake.rules.takesReset) std::copy_n(fake.defaults, 16, fake.palette);
    return;
  }
  if (!body.starts_with("4;")) return;
  body.remove_prefix(2);
  // One OSC 4 may carry several entry;value pairs, such as 1;?;2;#FF0000. An entry with no value
  // after it ends the walk.
  while (!body.empty()) {
    const size_t semicolon = body.find(';');
    if (semicolon == std::string_view::npos) return;
    const int entry = std::atoi(std::string(body.substr(0, semicolon)).c_str());
    body.remove_prefix(semicolon + 1);
    const size_t end = std::min(body.find(';'), body.size());
    const std::string_view text = body.substr(0, end);
    body.remove_prefix(std::min(end + 1, body.size()));
    if (entry < 0 || entry > 15) continue;
    if (text == "?") {
      if (!fake.rules.answersPalette) continue;
      const uint32_t c = fake.palette[entry];
      char answer[64];
      // Each 8-bit channel is doubled to 16 bits: 0xCD * 0x101 is 0xCDCD, which ParseColour scales
      // back to 0xCD.
      std::snprintf(answer, sizeof answer, "\x1b]4;%d;rgb:%04x/%04x/%04x\x1b\\", entry,
                    (c >> 16 & 0xFF) * 0x101, (c >> 8 & 0xFF) * 0x101, (c & 0xFF) * 0x101);
      answers += answer;
    } else if (uint32_t rgb; ParseColour(text, rgb)) {
      ++fake.sets;
      ++fake.setsOf[entry];
      if (fake.rules.takesSets) fake.palette[entry] = rgb;
    }
  }
}

}  // namespace

FakeTerminal::FakeTerminal(const FakeTerminalRules& given) : rules(given) {
  std::copy_n(kXtermColours, 16, defaults);
  std::copy_n(kXtermColours, 16, palette);
}

// Gives the answers that are due.
void GiveAnswers(PtySession& session, FakeTerminal& fake) {
  const auto now = std::chrono::steady_clock::now();
  // Stops at the first answer not yet due, so answers leave in the order they were queued.
  while (!fake.answersDue.empty() && fake.answersDue.front().due <= now) {
    WritePty(session, fake.answersDue.front().bytes);
    fake.answersDue.erase(fake.answersDue.begin());
  }
}

// Answers already due go out before the read, and again at the end, so that with answerMs 0 the
// new ones leave in the same call. Without fresh bytes the result is false even if old answers
// were sent.
bool PumpFake(PtySession& session, FakeTerminal& fake, int timeoutMs) {
  GiveAnswers(session, fake);
  const std::string fresh = ReadPty(session, timeoutMs);
  if (fresh.empty()) return false;
  const std::string bytes = fake.unread + fresh;
  fake.unread.clear();
  std::string drawn, answers;
  size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte != 0x1b) {
      if (byte >= 0x20 && byte < 0x80) fake.lastCharacter = byte;
      if (byte >= 0xC0) fake.lastCharacter = 0x80;  // the lead of a character beyond ASCII
      drawn += bytes[at++];
      continue;
    }
    if (at + 1 >= bytes.size()) break;
    const char kind = bytes[at + 1];
    if (kind == ']') {
      const size_t bel = bytes.find('\a', at), st = bytes.find("\x1b\\", at + 2);
      // Ends at BEL or ST, whichever comes first; npos is the largest size_t, so the minimum picks
      // the one that was found.
      const size_t end = std::min(bel, st);
      if (end == std::string::npos) break;
      HandleOsc(fake, std::string_view(bytes).substr(at + 2, end - at - 2), answers);
      at = end + (end == bel ? 1 : 2);
      continue;
    }
    if (kind == '[') {
      size_t end = at + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      if (end >= bytes.size()) break;
      const std::string params = bytes.substr(at + 2, end - at - 2);
      const char final = bytes[end];
      const std::string sequence = bytes.substr(at, end + 1 - at);
      at = end + 1;
      if (final == 'b') {
        ++fake.repeats;
        if (fake.lastCharacter >= 0x80) ++fake.repeatsAfterNonAscii;
        if (fake.rules.repeats) drawn += sequence;
      } else if (final == 'n' && params == "6") {
        // What came before the query is drawn first, so that the cursor reported is where the
        // program left it. The vterm counts from 0 and the report from 1: row 4, column 9 is
        // answered as 5;10.
        fake.vterm.Feed(drawn);
        drawn.clear();
        answers += "\x1b[" + std::to_string(fake.vterm.CursorRow() + 1) + ";" +
                   std::to_string(fake.vterm.CursorColumn() + 1) + "R";
      } else if (final == 'n' && params == "5") {
        answers += "\x1b[0n";
      } else if (final == 'c' && params.empty()) {
        answers += "\x1b[?62;22c";
      } else {
        drawn += sequence;
      }
      continue;
    }
    if (kind == '=') fake.keypadApplication = true;
    if (kind == '>') fake.keypadApplication = false;
    drawn += bytes.substr(at, 2);
    at += 2;
  }
  // Empty when the loop reached the end; otherwise it starts at the ESC of the unfinished
  // sequence.
  fake.unread = bytes.substr(at);
  fake.vterm.Feed(drawn);
  if (!answers.empty()) {
    fake.answersDue.push_back(
        {std::chrono::steady_clock::now() + std::chrono::milliseconds(fake.rules.answerMs),
         answers});
  }
  GiveAnswers(session, fake);
  return true;
}

std::string KeypadPgDn(const FakeTerminal& fake) {
  if (fake.keypadApplication) return "\x1bOs";
  return fake.rules.numericKeypadDigits ? "3" : "\x1b[6~";
}

}  // namespace testing_support
