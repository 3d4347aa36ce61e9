#include "hosts/terminal/terminal_key_reading.h"

#include <termkey.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/shared/pacing.h"
#include "hosts/shared/real_time_frame.h"
#include "hosts/terminal/terminal_host_state.h"
#include "hosts/terminal/terminal_input_filter.h"
#include "hosts/terminal/terminal_key_feed.h"
#include "hosts/terminal/terminal_keys.h"
#include "hosts/terminal/terminal_output.h"
#include "pc/keyboard.h"

namespace hosts::terminal {

namespace {

void DeliverKey(const TermKeyKey& key) {
  if (key.type == TERMKEY_TYPE_UNKNOWN_CSI) {  // an answer cut across two reads?
    long args[4];
    size_t count = 4;
    unsigned long command;
    if (termkey_interpret_csi(terminal.keys, &key, args, &count, &command) == TERMKEY_RES_KEY &&
        command == 'n') {
      StatusAnswered(terminal.output);
    }
    return;
  }
  std::optional<pc::PcKey> pcKey = PcKeyOf(key, terminal.style.utf8);
  if (!pcKey) return;
  pc::PressKey(*pcKey);
  KeyArrived();
  terminal.breakPressed = terminal.breakPressed || pcKey->isBreak;
}

// Hands libtermkey `bytes`, and the PC the keys it decodes.
void PushInput(std::string_view bytes) {
  std::vector<TermKeyKey> keys;
  FeedKeys(terminal.keys, bytes, keys);
  for (const TermKeyKey& key : keys) DeliverKey(key);
}

// Reads what the terminal sent; the end of input (EOF, EIO) is a hang-up.
void ReadInput() {
  char buffer[4096];
  const ssize_t got = read(kInput, buffer, sizeof buffer);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
    terminal.hungUp = true;
    return;
  }
  if (got < 0) return;
  TakeInput(std::string(buffer, static_cast<size_t>(got)));
}

}  // namespace

// What the terminal sent, on its way to the PC.
void TakeInput(std::string received) {
  std::string bytes;
  TakeStatusAnswers(terminal.output, received);
  FilterTerminalInput(terminal.inputFilter, received, bytes);
  PushInput(bytes);
}

// Hands the keys that have arrived to the PC. A lone Esc is told from the
// start of a key sequence by the bytes that follow it within kEscapeWaitMs.
void ReadKeys(bool readable) {
  if (readable) ReadInput();
  TermKeyKey key{};
  TermKeyResult result;
  while ((result = termkey_getkey(terminal.keys, &key)) == TERMKEY_RES_KEY) {
    DeliverKey(key);
    key = TermKeyKey{};
  }
  if (result != TERMKEY_RES_AGAIN && terminal.inputFilter.pending.empty()) {
    terminal.escapeDeadlineUs = 0;
    return;
  }
  int64_t now = RealTimeUs();
  if (terminal.escapeDeadlineUs == 0) {
    terminal.escapeDeadlineUs = now + kEscapeWaitMs * 1000;
  } else if (now >= terminal.escapeDeadlineUs) {
    std::string held;
    FlushTerminalInput(terminal.inputFilter, held);
    PushInput(held);
    std::vector<TermKeyKey> forced;
    ForceKeys(terminal.keys, forced);
    for (const TermKeyKey& each : forced) DeliverKey(each);
    terminal.escapeDeadlineUs = 0;
  }
}

}  // namespace hosts::terminal
