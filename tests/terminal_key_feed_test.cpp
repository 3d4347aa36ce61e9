// The terminal's input handed to libtermkey: every byte is taken, also when
// libtermkey's buffer fills with a sequence that never ends in it.
#include "hosts/terminal/terminal_key_feed.h"

#include <gtest/gtest.h>
#include <termkey.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/terminal/terminal_input_filter.h"
#include "hosts/terminal/terminal_keys.h"
#include "pc/keys.h"

namespace {

TEST(TerminalKeyFeed, ABufferFullOfOneSequenceStillTakesEveryByte) {
  const std::string cases[] = {
      "\x1b]" + std::string(1000, 'x'),            // a string without its end
      "\x1bP" + std::string(300, '0') + "\x1b\\",  // one longer than the buffer
      "\x1b[" + std::string(400, '1'),             // a sequence without its end
      "\x1b[" + std::string(200, '1') + ";" + std::string(200, '2') + "~",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 8)));
    TermKey* decoder = termkey_new_abstract("xterm-256color", TERMKEY_FLAG_UTF8);
    ASSERT_NE(decoder, nullptr);
    std::vector<TermKeyKey> keys;
    // The bytes, then a q after a pause, then an Esc after one.
    hosts::terminal::FeedKeys(decoder, bytes, keys);
    hosts::terminal::ForceKeys(decoder, keys);
    keys.clear();
    hosts::terminal::FeedKeys(decoder, "q", keys);
    hosts::terminal::ForceKeys(decoder, keys);
    std::vector<uint16_t> words;
    for (const TermKeyKey& key : keys) {
      if (std::optional<pc::PcKey> pcKey = hosts::terminal::PcKeyOf(key, true))
        words.push_back(pcKey->word);
    }
    EXPECT_EQ(words, std::vector<uint16_t>{pc::CharacterKey('q')});
    keys.clear();
    hosts::terminal::FeedKeys(decoder, "\x1b", keys);
    hosts::terminal::ForceKeys(decoder, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(hosts::terminal::PcKeyOf(keys[0], true)->word, pc::kKeyEsc);
    EXPECT_EQ(termkey_get_buffer_remaining(decoder), termkey_get_buffer_size(decoder));
    termkey_destroy(decoder);
  }
}

// A sequence that leaves out a number libtermkey reads, fed as the host
// feeds what it reads: libtermkey would take whatever its memory holds for
// the key (or die of it); it is no key, and the Esc after it is the Esc key.
TEST(TerminalKeyFeed, ASequenceWithoutItsKeysNumberIsNoKey) {
  const std::string cases[] = {"\x1b[27~", "\x1b[27;5~", "\x1b[0:27;5;~", "\x1b[~"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    for (const char* term : {"xterm-256color", "linux"}) {
      TermKey* decoder = termkey_new_abstract(term, TERMKEY_FLAG_UTF8);
      ASSERT_NE(decoder, nullptr);
      hosts::terminal::InputFilter filter{true, 0, {}, false, false, false};
      std::vector<TermKeyKey> keys;
      for (const std::string& read : {bytes, std::string("\x1b")}) {
        std::string passed;
        hosts::terminal::FilterTerminalInput(filter, read, passed);
        hosts::terminal::FlushTerminalInput(filter, passed);
        hosts::terminal::FeedKeys(decoder, passed, keys);
        hosts::terminal::ForceKeys(decoder, keys);
      }
      ASSERT_EQ(keys.size(), 1u) << term;
      EXPECT_EQ(hosts::terminal::PcKeyOf(keys[0], true)->word, pc::kKeyEsc) << term;
      termkey_destroy(decoder);
    }
  }
}

}  // namespace
