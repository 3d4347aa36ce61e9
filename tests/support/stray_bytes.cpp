#include "support/stray_bytes.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "pc/utf8.h"

namespace testing_support {

namespace {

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

}  // namespace

// CAN: ends the sequence or character before it, which vyx cut where it
// left out what the terminal had not read.
constexpr unsigned char kCancel = 0x18;

std::string StrayBytes(const std::string& output, bool utf8, int* bells) {
  size_t i = 0;
  const size_t n = output.size();
  auto byte = [&](size_t at) { return static_cast<unsigned char>(output[at]); };
  while (i < n) {
    unsigned char c = byte(i);
    if (c == 0x1B) {
      if (i + 1 < n && byte(i + 1) == kCancel) {
        i += 2;
        continue;
      }
      if (i + 1 < n && (byte(i + 1) == '=' || byte(i + 1) == '>' || byte(i + 1) == 'M')) {
        i += 2;
        continue;
      }
      if (i + 1 < n && byte(i + 1) == ']') {
        // The Linux console's palette: ESC ] P and 7 hex digits, ESC ] R.
        if (i + 2 < n && byte(i + 2) == 'R') {
          i += 3;
          continue;
        }
        if (i + 2 < n && byte(i + 2) == 'P') {
          size_t j = i + 3;
          while (j < n && j < i + 10 && std::isxdigit(byte(j))) ++j;
          if (j < n && j != i + 10 && byte(j) == kCancel)
            ++j;
          else if (j != i + 10)
            return Stray(output, i, "short palette");
          i = j;
          continue;
        }
        // An OSC of printable text, ended by BEL.
        size_t j = i + 2;
        while (j < n && byte(j) >= 0x20 && byte(j) < 0x7F) ++j;
        if (j < n && byte(j) == kCancel) {
          i = j + 1;
          continue;
        }
        if (j >= n || byte(j) != 0x07) return Stray(output, i, "unfinished OSC");
        i = j + 1;
        continue;
      }
      if (i + 1 >= n || byte(i + 1) != '[') return Stray(output, i, "escape");
      size_t j = i + 2;
      while (j < n && byte(j) >= 0x30 && byte(j) <= 0x3F) ++j;  // parameters
      while (j < n && byte(j) >= 0x20 && byte(j) <= 0x2F) ++j;  // intermediates
      if (j < n && byte(j) == kCancel) {
        i = j + 1;
        continue;
      }
      if (j >= n || byte(j) < 0x40 || byte(j) > 0x7E) return Stray(output, i, "unfinished CSI");
      i = j + 1;
    } else if (c == '\r') {
      i += i + 1 < n && byte(i + 1) == '\n' ? 2 : 1;  // a move to the line's start
    } else if (c == '\n') {                           // a line feed: the scroll of a region
      ++i;
    } else if (c == 0x07 && bells != nullptr) {
      ++*bells;
      ++i;
    } else if (c == kCancel) {
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      return Stray(output, i, "control");
    } else if (c < 0x80) {
      ++i;
    } else if (!utf8) {
      return Stray(output, i, "non-ASCII");
    } else {
      const size_t start = i;
      std::optional<char32_t> code = pc::DecodeUtf8(output, i);
      if (!code) {
        // A character cut where vyx left out what the terminal had not read.
        const size_t cancel = output.find(static_cast<char>(kCancel), start);
        if (cancel != std::string::npos && cancel < start + 4) {
          i = cancel + 1;
          continue;
        }
        return Stray(output, start, "invalid UTF-8");
      }
      if (*code >= 0x80 && *code < 0xA0) return Stray(output, start, "C1 control");
    }
  }
  return "";
}

}  // namespace testing_support
