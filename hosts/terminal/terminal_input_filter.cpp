#include "hosts/terminal/terminal_input_filter.h"

namespace hosts::terminal {

namespace {

constexpr unsigned char kEscape = 0x1B, kCsi = 0x9B;
// The control strings that libtermkey reads to their terminator, with ESC
// and as C1 bytes, and the bytes that end one.
constexpr unsigned char kOsc = ']', kDcs = 'P', kC1Osc = 0x9D, kC1Dcs = 0x90;
constexpr unsigned char kBell = 0x07, kCancel = 0x18, kSubstitute = 0x1A, kC1St = 0x9C;
constexpr int kLongestNumber = 9;  // digits that fit libtermkey's int
// No key's sequence comes near this; a longer one is left out, so that what
// goes on always fits libtermkey's buffer of 256 bytes.
constexpr size_t kLongestSequence = 64;

bool FinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// Whether libtermkey can take the sequence: nothing but parameter bytes
// (digits ; :) before its final byte (an intermediate byte, or a control or
// other byte inside it, as a paste may bring, throws libtermkey's count of
// its buffer off), no private marker (< = > ?, which only a terminal's
// replies carry), no number longer than kLongestNumber digits, a CSI u or
// CSI ~ whose first number names its key, and a CSI 27 ; m ; c ~ (a
// character with modifiers) that carries the character's code. libtermkey
// reads a number the sequence leaves out as whatever its memory holds, and
// takes that for a key's number or a character's code.
bool Parsable(std::string_view sequence) {
  if (sequence.size() >= kLongestSequence) return false;
  const size_t first = sequence[0] == static_cast<char>(kCsi) ? 1 : 2;
  if (first < sequence.size() && sequence[first] >= 0x3C && sequence[first] <= 0x3F) return false;
  // The numbers as libtermkey reads them: split at ';', each made of the
  // digits between (any other parameter byte among them is skipped).
  int number = 0, digits = 0;
  long key = 0;
  bool keyGiven = false, codeGiven = false;
  for (size_t i = first; i < sequence.size(); ++i) {
    const auto c = static_cast<unsigned char>(sequence[i]);
    if (i + 1 == sequence.size() && FinalByte(c)) break;
    if (c < 0x30 || c > 0x3F) return false;
    if (c == ';') {
      ++number;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > kLongestNumber) return false;
      if (number == 0) key = key * 10 + (c - '0');
      keyGiven = keyGiven || number == 0;
      codeGiven = codeGiven || number == 2;
    }
  }
  const char final = sequence.back();
  if ((final == 'u' || final == '~') && !keyGiven) return false;
  return !(final == '~' && key == 27 && !codeGiven);
}

// Bytes on their way to libtermkey.
void Pass(InputFilter& filter, std::string& out, std::string_view bytes) {
  if (bytes.empty()) return;
  out += bytes;
  filter.escapeLast = bytes.back() == static_cast<char>(kEscape);
}

// When the last byte passed on is an ESC (the sequence's own, or one before
// it), a harmless ending (a CSI sequence that names no key) is sent in
// place of what is left out: libtermkey would take the ESC for the Esc key,
// or join it to the bytes that follow into a sequence it cannot parse.
void LeaveOut(InputFilter& filter, std::string& out) {
  if (filter.escapeLast) Pass(filter, out, "[0~");
}

// A sequence that ends here goes on, or is left out; one cut by an ESC
// before its final byte is left out.
void EndSequence(InputFilter& filter, std::string& out, bool cut = false) {
  if (!cut && Parsable(filter.pending)) {
    Pass(filter, out, std::string_view(filter.pending).substr(filter.escapeSent ? 1 : 0));
  } else {
    LeaveOut(filter, out);
  }
  filter.pending.clear();
  filter.escapeSent = false;
}

// A control string begins: it is left out up to its end.
void BeginString(InputFilter& filter, std::string& out) {
  LeaveOut(filter, out);
  filter.pending.clear();
  filter.escapeSent = false;
  filter.inString = true;
}

// Takes `c` into the sequence begun, if one is; true when it is taken.
// A sequence that ends without it (an ESC alone, one cut by an ESC) goes
// on or is left out, and `c` is read anew.
bool TakenBySequence(InputFilter& filter, unsigned char c, std::string& out) {
  std::string& pending = filter.pending;
  if (filter.escapeSent && pending.empty() && !filter.inString) {
    if (c == '[') {
      pending.push_back(static_cast<char>(kEscape));  // its ESC went on in the read before
    } else if (c == kOsc || c == kDcs) {
      BeginString(filter, out);
      return true;
    } else {
      filter.escapeSent = false;
    }
  }
  if (pending.empty()) return false;
  // ESC [ begins a sequence, ESC ] and ESC P a string; ESC and anything
  // else is not one of these.
  if (pending.size() == 1 && pending[0] == static_cast<char>(kEscape) && c != '[') {
    if (c == kOsc || c == kDcs) {
      BeginString(filter, out);
      return true;
    }
    Pass(filter, out, pending);
    pending.clear();
    filter.escapeSent = false;
    return false;
  }
  if (c == kEscape) {
    EndSequence(filter, out, true);  // and the ESC begins anew
    return false;
  }
  if (pending.size() < kLongestSequence) pending += static_cast<char>(c);
  // libtermkey takes every byte up to a final byte into the sequence.
  if (pending.size() > 2 || pending[0] == static_cast<char>(kCsi)) {
    if (FinalByte(c)) EndSequence(filter, out);
  }
  return true;
}

// Characters as libtermkey reads them: a lead byte and the continuation
// bytes that follow it; any other byte starts anew.
void CountContinuation(InputFilter& filter, unsigned char c) {
  if (c >= 0x80 && c <= 0xBF && filter.continuation > 0) {
    --filter.continuation;
  } else {
    filter.continuation = c < 0xC0 || c >= 0xFE ? 0
                          : c < 0xE0            ? 1
                          : c < 0xF0            ? 2
                          : c < 0xF8            ? 3
                          : c < 0xFC            ? 4
                                                : 5;
  }
}

}  // namespace

void FilterTerminalInput(InputFilter& filter, std::string_view in, std::string& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (TakenBySequence(filter, c, out)) continue;
    const bool insideCharacter = filter.utf8 && filter.continuation > 0;
    if (filter.utf8) CountContinuation(filter, c);
    if (filter.inString) {
      if (c != kEscape) {
        if (c == kBell || c == kCancel || c == kSubstitute || (c == kC1St && !insideCharacter)) {
          filter.inString = false;
        }
        continue;
      }
      filter.inString = false;
      if (i + 1 < in.size() && in[i + 1] == '\\') {  // ESC \, the string terminator
        ++i;
        continue;
      }
    }
    if (c == kEscape || (c == kCsi && !insideCharacter)) {
      filter.pending += static_cast<char>(c);
    } else if ((c == kC1Osc || c == kC1Dcs) && !insideCharacter) {
      BeginString(filter, out);
    } else {
      Pass(filter, out, std::string_view(in).substr(i, 1));
    }
  }
  // A lone ESC goes on at once: libtermkey tells the Esc key from a
  // sequence's start by time.
  if (filter.pending.size() == 1 && filter.pending[0] == static_cast<char>(kEscape)) {
    Pass(filter, out, filter.pending);
    filter.pending.clear();
    filter.escapeSent = true;
  }
}

void FlushTerminalInput(InputFilter& filter, std::string& out) {
  if (!filter.pending.empty()) EndSequence(filter, out);
  filter.escapeSent = false;
}

}  // namespace hosts::terminal
