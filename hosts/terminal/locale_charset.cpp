#include "hosts/terminal/locale_charset.h"

#include <iconv.h>

namespace hosts::terminal {

bool OpenLocaleCharset(LocaleCharset& charset, const char* codeset) {
  CloseLocaleCharset(charset);
  iconv_t converter = iconv_open(codeset, "UTF-32LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  charset.converter = converter;
  return true;
}

void CloseLocaleCharset(LocaleCharset& charset) {
  if (charset.converter != nullptr) iconv_close(static_cast<iconv_t>(charset.converter));
  charset.converter = nullptr;
  charset.encoded.clear();
}

const std::string& EncodeInCharset(LocaleCharset& charset, char32_t c) {
  auto [entry, fresh] = charset.encoded.try_emplace(c);
  if (!fresh || charset.converter == nullptr) return entry->second;
  auto converter = static_cast<iconv_t>(charset.converter);
  char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF),
                static_cast<char>(c >> 16 & 0xFF), static_cast<char>(c >> 24 & 0xFF)};
  char out[16];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = sizeof in, outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  // A character the set lacks fails (EILSEQ); glibc may also substitute it
  // and count that as irreversible, which is a lack as well.
  size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
  if (result == 0) {
    iconv(converter, nullptr, nullptr, &outPtr, &outLeft);  // back to the initial shift state
    entry->second.assign(out, static_cast<size_t>(outPtr - out));
  }
  return entry->second;
}

}  // namespace hosts::terminal
