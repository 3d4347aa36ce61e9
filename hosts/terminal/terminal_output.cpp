#include "hosts/terminal/terminal_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hosts/shared/pacing.h"
#include "hosts/terminal/terminal_sequences.h"

namespace hosts::terminal {

namespace {

constexpr size_t kLinuxPaletteSetLength = 10;  // ESC ] P n rr gg bb
// Frame bytes that may go out before the terminal is asked whether it has
// read them; until it answers, no new frame is made.
constexpr size_t kUnconfirmedBytes = 1024;
constexpr int64_t kStatusWaitUs = 5'000'000;  // an answer not come by then: taken as come
// A terminal whose answer comes later than this after its request reads
// slowly.
constexpr int64_t kSlowAnswerUs = 300'000;

// Writes from output.sent on while the device takes bytes; waits for it
// when `wait`.
void Write(Output& output, bool wait) {
  while (output.sent < output.pending.size() && !output.hungUp) {
    const ssize_t written =
        write(output.fd, output.pending.data() + output.sent, output.pending.size() - output.sent);
    if (written > 0) {
      output.sent += static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait) break;
      pollfd out{output.fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (written < 0 && errno != EINTR) {
      output.hungUp = true;
    }
  }
  if (output.sent == output.pending.size() || output.hungUp) {
    output.pending.clear();
    output.sent = 0;
  }
}

}  // namespace

size_t UnitEnd(std::string_view bytes, size_t at) {
  const size_t size = bytes.size();
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (at >= size) return size;
  if (byte(at) == 0x1B) {
    if (at + 1 >= size) return size;
    if (bytes[at + 1] == '[') {
      size_t end = at + 2;
      while (end < size && (byte(end) < 0x40 || byte(end) > 0x7E)) ++end;
      return end < size ? end + 1 : size;
    }
    if (bytes[at + 1] == ']') {
      if (at + 2 < size && bytes[at + 2] == 'P') return std::min(size, at + kLinuxPaletteSetLength);
      if (at + 2 < size && bytes[at + 2] == 'R') return at + 3;
      for (size_t end = at + 2; end < size; ++end) {
        if (bytes[end] == '\a') return end + 1;
        if (bytes[end] == '\x1b' && end + 1 < size && bytes[end + 1] == '\\') return end + 2;
      }
      return size;
    }
    return at + 2;
  }
  size_t end = at + 1;
  if (byte(at) >= 0xC0) {
    while (end < size && (byte(end) & 0xC0) == 0x80) ++end;
  }
  return end;
}

void Send(Output& output, std::string_view bytes) {
  output.pending.append(bytes);
  Write(output, false);
}

void Flush(Output& output) {
  Write(output, false);
}

bool Unsent(const Output& output) {
  return output.sent < output.pending.size();
}

void DropUnsent(Output& output) {
  if (!Unsent(output)) return;
  size_t end = 0;
  while (end < output.sent) end = UnitEnd(output.pending, end);
  output.pending.resize(end);
  Write(output, true);
}

void SendAndWait(Output& output, std::string_view bytes) {
  output.pending.append(bytes);
  Write(output, true);
}

int64_t OldestAnswered(Output& output) {
  const int64_t took = RealTimeUs() - output.askedUs[0];
  std::copy(output.askedUs + 1, output.askedUs + kQuestionsAhead, output.askedUs);
  --output.questionsOwed;
  return took;
}

bool FrameOnItsWay(Output& output) {
  if (output.questionsOwed > 0 && RealTimeUs() - output.askedUs[0] > kStatusWaitUs) {
    OldestAnswered(output);
  }
  return Unsent(output) || output.questionsOwed >= kQuestionsAhead;
}

void SendFrame(Output& output, std::string_view frame) {
  Send(output, frame);
  output.unconfirmedBytes += frame.size();
  if (output.answersStatus && output.unconfirmedBytes >= kUnconfirmedBytes &&
      output.questionsOwed < kQuestionsAhead) {
    Send(output, kStatusQuestion);
    output.askedUs[output.questionsOwed++] = RealTimeUs();
    output.unconfirmedBytes = 0;
  }
}

bool KeepsUp(const Output& output) {
  return output.answersStatus && !output.readsSlowly;
}

void StatusAnswered(Output& output) {
  const bool asked = output.questionsOwed > 0;
  output.answerTookUs = asked ? OldestAnswered(output) : RealTimeUs() - output.probeAskedUs;
  output.readsSlowly = !asked || output.answerTookUs > kSlowAnswerUs;
  output.answersStatus = true;
}

void TakeStatusAnswers(Output& output, std::string& bytes) {
  const std::string_view answer = kStatusAnswer;
  for (size_t at; (at = bytes.find(answer)) != std::string::npos;) {
    bytes.erase(at, answer.size());
    StatusAnswered(output);
  }
}

}  // namespace hosts::terminal
