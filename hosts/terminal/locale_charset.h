// The locale's own character set, for a terminal that is not UTF-8: each
// character the screen shows encoded through iconv, or nothing when the set
// lacks it (the host then shows an ASCII stand-in).
#pragma once

#include <string>
#include <unordered_map>

namespace hosts::terminal {

struct LocaleCharset {
  void* converter = nullptr;                          // iconv_t from UTF-32, or none
  std::unordered_map<char32_t, std::string> encoded;  // what was asked before; "" lacking
};

// Opens the converter to `codeset` (nl_langinfo(CODESET)); false when iconv
// does not know it.
bool OpenLocaleCharset(LocaleCharset& charset, const char* codeset);

void CloseLocaleCharset(LocaleCharset& charset);

// The bytes of `c` in the set, or "" when the set lacks it (or has no
// converter).
const std::string& EncodeInCharset(LocaleCharset& charset, char32_t c);

}  // namespace hosts::terminal
