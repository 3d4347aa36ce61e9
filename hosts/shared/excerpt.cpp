#include "hosts/shared/excerpt.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "pc/utf8.h"

namespace hosts {

namespace {

constexpr size_t kMessageBytes = 240;  // of an option library's message: one line

// Where Excerpt cuts `token`: its size when it is short enough.
size_t ExcerptEnd(std::string_view token, size_t bytes) {
  if (token.size() <= bytes) return token.size();
  size_t end = bytes;
  // Back to the first byte of a character (continuation bytes are 10xxxxxx),
  // at most three: no character is longer, whatever bytes the token holds.
  while (end + 3 > bytes && (static_cast<unsigned char>(token[end]) & 0xC0) == 0x80) {
    --end;
  }
  return end;
}

// C0, DEL and C1: the characters a terminal takes as commands.
bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// One byte inside $'...'.
void AppendEscaped(std::string& out, unsigned char byte) {
  constexpr std::string_view kNamed = "\a\b\t\n\v\f\r", kLetters = "abtnvfr";
  const size_t named = kNamed.find(static_cast<char>(byte));
  out += '\\';
  if (named != std::string_view::npos) {
    out += kLetters[named];
  } else {
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
  }
}

// `text` as a $'...' word; nothing when it needs no quoting.
std::optional<std::string> ShellEscaped(std::string_view text) {
  std::string out = "$'";
  bool escaped = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const std::optional<char32_t> c = pc::DecodeUtf8(text, pos);
    if (!c || IsControl(*c)) {
      if (!c) pos = start + 1;  // a byte that is no UTF-8: that byte alone
      for (size_t i = start; i < pos; ++i) AppendEscaped(out, static_cast<unsigned char>(text[i]));
      escaped = true;
      continue;
    }
    if (*c == '\'' || *c == '\\') out += '\\';
    out.append(text.substr(start, pos - start));
  }
  if (!escaped) return std::nullopt;
  return out + "'";
}

}  // namespace

std::string Excerpt(std::string_view token, size_t bytes) {
  const size_t end = ExcerptEnd(token, bytes);
  if (end == token.size()) return std::string(token);
  return std::string(token.substr(0, end)) + "...";
}

std::string Quoted(std::string_view text, size_t bytes) {
  const size_t end = ExcerptEnd(text, bytes);
  const std::string_view shown = text.substr(0, end);
  std::string out = ShellEscaped(shown).value_or(std::string(shown));
  if (end < text.size()) out += "...";
  return out;
}

std::string QuotedWithin(std::string message, std::string_view token, size_t bytes) {
  if (token.empty()) return message;
  const std::string quoted = Quoted(token, bytes);
  for (size_t at = message.find(token); at != std::string::npos;
       at = message.find(token, at + quoted.size())) {
    message.replace(at, token.size(), quoted);
  }
  return message;
}

// The library may quote the arguments it refuses whole, and repeat what it
// made of them (a flag given 100,000 times, as "true,true,..."). Each long
// argument is first replaced by a mark ('\0', its number, '\0': no argument
// holds a NUL), so that cutting the words cuts none of them; the words,
// each quoted, are then put together up to one line.
std::string QuotedMessage(const std::string& message, int argc, const char* const* argv) {
  std::vector<std::string_view> tokens;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    tokens.push_back(argument);
    const size_t equals = argument.find('=');
    if (equals != std::string_view::npos) tokens.push_back(argument.substr(equals + 1));
  }
  std::sort(tokens.begin(), tokens.end(),
            [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  std::string marked = message;
  std::vector<std::string> shown;  // what each mark stands for
  for (const std::string_view token : tokens) {
    if (token.size() <= kExcerptBytes) break;
    const std::string mark = '\0' + std::to_string(shown.size()) + '\0';
    bool found = false;
    for (size_t at = marked.find(token); at != std::string::npos;
         at = marked.find(token, at + mark.size())) {
      marked.replace(at, token.size(), mark);
      found = true;
    }
    if (found) shown.push_back(Quoted(token));
  }
  std::string line;
  for (size_t start = 0; start <= marked.size();) {
    const size_t end = std::min(marked.find(' ', start), marked.size());
    const std::string_view word = std::string_view(marked).substr(start, end - start);
    std::string out;
    if (word.find('\0') == std::string_view::npos) {
      out = Quoted(word);
    } else {
      // A mark with the library's punctuation around it.
      for (size_t at = 0; at < word.size();) {
        const size_t open = word.find('\0', at);
        out += Quoted(word.substr(at, open - at));
        if (open == std::string_view::npos) break;
        const size_t close = word.find('\0', open + 1);
        out += shown[std::stoul(std::string(word.substr(open + 1, close - open - 1)))];
        at = close + 1;
      }
    }
    if (line.empty() && out.size() > kMessageBytes) return Excerpt(out, kMessageBytes);
    if (!line.empty() && line.size() + 1 + out.size() > kMessageBytes) return line + "...";
    if (!line.empty()) line += ' ';
    line += out;
    start = end + 1;
  }
  return line;
}

}  // namespace hosts
