#include "pack/line_splitter.h"

#include <algorithm>

namespace pack {

namespace {

char EndByte(const LineSplitter& splitter) {
  return splitter.end == LineEnd::kLf ? '\n' : '\r';
}

// Adds `bytes` to the line being taken, up to the bound.
void Keep(LineSplitter& splitter, std::string_view bytes) {
  splitter.length += bytes.size();
  if (!bytes.empty()) splitter.lastWasCr = bytes.back() == '\r';
  const std::size_t room =
      splitter.keptBytes == 0
          ? bytes.size()
          : splitter.keptBytes - std::min(splitter.keptBytes, splitter.line.size());
  splitter.line.append(bytes.substr(0, std::min(room, bytes.size())));
}

// The line taken so far as a whole line; with an LF ending lines, a CR
// right before the end belongs to it.
SplitLine Whole(LineSplitter& splitter) {
  if (splitter.end == LineEnd::kLf && splitter.lastWasCr) {
    if (splitter.line.size() == splitter.length) splitter.line.pop_back();
    --splitter.length;
  }
  SplitLine line{splitter.line, splitter.length};
  splitter.length = 0;
  splitter.lastWasCr = false;
  return line;
}

}  // namespace

LineSplitter MakeLineSplitter(LineEnd end, std::size_t keptBytes) {
  LineSplitter splitter;
  splitter.end = end;
  splitter.keptBytes = keptBytes;
  return splitter;
}

void PutBytes(LineSplitter& splitter, std::string_view bytes) {
  splitter.input = bytes;
  splitter.taken = 0;
}

bool TakeLine(LineSplitter& splitter, SplitLine& line) {
  if (splitter.cut) return false;
  if (splitter.length == 0) splitter.line.clear();  // the last line taken is done with
  std::string_view rest = splitter.input.substr(splitter.taken);
  if (splitter.crEnded && !rest.empty()) {
    splitter.crEnded = false;
    if (rest.front() == '\n') {
      rest.remove_prefix(1);
      ++splitter.taken;
    }
  }
  const std::size_t end = rest.find(EndByte(splitter));
  if (end == std::string_view::npos) {
    Keep(splitter, rest);
    splitter.taken = splitter.input.size();
    // A CR last may yet be part of the line end.
    const bool maybeEnd = splitter.end == LineEnd::kLf && splitter.lastWasCr;
    const std::size_t length = splitter.length - (maybeEnd ? 1 : 0);
    if (splitter.keptBytes == 0 || length <= splitter.keptBytes) return false;
    splitter.cut = true;  // known to be too long: out now, without waiting for its end
    line = SplitLine{splitter.line, splitter.length};
    return true;
  }
  Keep(splitter, rest.substr(0, end));
  splitter.taken += end + 1;
  splitter.crEnded = splitter.end == LineEnd::kCr;
  line = Whole(splitter);
  splitter.cut = line.Cut();
  return true;
}

bool TakeLastLine(LineSplitter& splitter, SplitLine& line) {
  if (splitter.cut || splitter.length == 0) return false;
  line = Whole(splitter);
  return true;
}

}  // namespace pack
