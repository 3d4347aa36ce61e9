// The page's converter: no iconv in the module (the C library's, with its
// tables of the East Asian sets, was most of the module's size and has no
// CP852). The browser decodes what its TextDecoder knows (UTF-16,
// Windows-1250, ISO 8859-2 and the rest of the encodings a browser reads);
// CP852 and UTF-32, which it does not know, are decoded here. Each gives the
// characters iconv gives for the same bytes.
#include <emscripten.h>
#include <strings.h>

#include <cstdint>

#include "pack/code_page_852.h"
#include "pack/text_converter.h"

namespace pack {

namespace {

// The browser's decoders, by handle. A decoder in stream mode keeps what a
// block's end cut in two; decoding nothing without it flushes the rest (a
// cut sequence as U+FFFD). Each fills `chars` with the code points it
// decoded, at most `room`, and answers how many; -1 from the opening: no
// such encoding.
// clang-format off
EM_JS(int, JsOpenDecoder, (const char* label), {
  var decoders = Module['vyxDecoders'] = Module['vyxDecoders'] || [];
  var handle = decoders.indexOf(null);
  try {
    var decoder = new TextDecoder(UTF8ToString(label));
  } catch (e) {
    return -1;
  }
  if (handle < 0) handle = decoders.length;
  decoders[handle] = decoder;
  return handle;
});
EM_JS(int, JsDecode, (int handle, const char* bytes, int length, bool stream, char32_t* chars,
                     int room), {
  var text = Module['vyxDecoders'][handle].decode(HEAPU8.subarray(bytes, bytes + length),
                                                  {stream: stream});
  var count = 0;
  for (var c of text) {
    if (count === room) break;
    HEAPU32[(chars >> 2) + count++] = c.codePointAt(0);
  }
  return count;
});
EM_JS(void, JsCloseDecoder, (int handle), { Module['vyxDecoders'][handle] = null; });
// clang-format on

constexpr std::intptr_t kLittleEndian = 0, kBigEndian = 1;  // UTF-32's handle: its byte order

bool Named(const std::string& encoding, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (strcasecmp(encoding.c_str(), name) == 0) return true;
  }
  return false;
}

bool IsCodePage852(const std::string& encoding) {
  return Named(encoding, {"CP852", "IBM852", "852", "CSPCP852"});
}

bool IsUtf32(const std::string& encoding) {
  return Named(encoding, {"UTF-32", "UTF-32LE", "UTF-32BE"});
}

// UTF-16 as iconv reads it: by its byte-order mark, big-endian without one.
bool IsMarkedUtf16(const std::string& encoding) {
  return Named(encoding, {"UTF-16"});
}

// Microsoft's code pages leave a few bytes 80h-9Fh undefined, which iconv
// refuses and the browser reads as the C1 control of the same number.
bool IsWindowsCodePage(const std::string& encoding) {
  return strncasecmp(encoding.c_str(), "WINDOWS-", 8) == 0 ||
         strncasecmp(encoding.c_str(), "CP125", 5) == 0;
}

char32_t AsIconvHasIt(const std::string& encoding, char32_t c) {
  return c >= 0x80 && c < 0xA0 && IsWindowsCodePage(encoding) ? kReplacement : c;
}

// Through the browser's decoder; `stream` false: the end of the text.
void ConvertInBrowser(TextDecoder& decoder, std::string_view bytes, bool stream,
                      std::u32string& chars) {
  const std::size_t before = chars.size();
  const std::size_t room = bytes.size() + 8;  // a character takes a byte at least; a flush a few
  chars.resize(before + room);
  const int count =
      JsDecode(static_cast<int>(decoder.converter), bytes.data(), static_cast<int>(bytes.size()),
               stream, chars.data() + before, static_cast<int>(room));
  chars.resize(before + static_cast<std::size_t>(count));
  for (std::size_t i = before; i < chars.size(); ++i) {
    chars[i] = AsIconvHasIt(decoder.encoding, chars[i]);
  }
}

void ConvertUtf32(TextDecoder& decoder, std::string_view bytes, std::u32string& chars) {
  const auto byte = [](char b) { return static_cast<char32_t>(static_cast<unsigned char>(b)); };
  for (; bytes.size() >= 4; bytes.remove_prefix(4)) {
    const char32_t c =
        decoder.converter == kBigEndian
            ? byte(bytes[0]) << 24 | byte(bytes[1]) << 16 | byte(bytes[2]) << 8 | byte(bytes[3])
            : byte(bytes[3]) << 24 | byte(bytes[2]) << 16 | byte(bytes[1]) << 8 | byte(bytes[0]);
    chars.push_back(c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) ? kReplacement : c);
  }
  decoder.pending.assign(bytes);
}

}  // namespace

bool ConvertedHighHalf(const std::string& encoding, HighHalf& half) {
  if (IsCodePage852(encoding)) {
    for (std::size_t i = 0; i < half.size(); ++i) half[i] = kCodePage852[i];
    return true;
  }
  if (IsUtf32(encoding) || IsMarkedUtf16(encoding)) return false;  // no 8-bit set
  TextDecoder decoder;
  decoder.encoding = encoding;
  decoder.converter = JsOpenDecoder(encoding.c_str());
  if (decoder.converter < 0) return false;
  for (std::size_t i = 0; i < half.size(); ++i) {
    const char byte = static_cast<char>(0x80 + i);
    std::u32string chars;
    ConvertInBrowser(decoder, std::string_view(&byte, 1), false, chars);
    half[i] = chars.size() == 1 ? chars[0] : kReplacement;
  }
  JsCloseDecoder(static_cast<int>(decoder.converter));
  return true;
}

bool OpenConverter(TextDecoder& decoder, std::string& error) {
  const std::string& encoding = decoder.encoding;
  if (IsCodePage852(encoding) || IsUtf32(encoding) || IsMarkedUtf16(encoding)) {
    // UTF-32 and UTF-16 learn their byte order from their first bytes.
    if (Named(encoding, {"UTF-32LE"})) decoder.converter = kLittleEndian;
    if (Named(encoding, {"UTF-32BE"})) decoder.converter = kBigEndian;
    return true;
  }
  decoder.converter = JsOpenDecoder(encoding.c_str());
  if (decoder.converter >= 0) return true;
  error = "unknown encoding \"" + encoding + "\"";
  return false;
}

void Convert(TextDecoder& decoder, std::string_view bytes, std::u32string& chars) {
  const std::string& encoding = decoder.encoding;
  if (IsCodePage852(encoding)) {
    for (const char byte : bytes) {
      const auto code = static_cast<unsigned char>(byte);
      chars.push_back(code < 0x80 ? code : kCodePage852[code - 0x80]);
    }
    return;
  }
  const std::string input = std::move(decoder.pending) + std::string(bytes);
  decoder.pending.clear();
  std::string_view rest = input;
  if (decoder.converter < 0) {  // UTF-16 or UTF-32 before its byte order is known
    const std::size_t markBytes = IsUtf32(encoding) ? 4 : 2;
    if (rest.size() < markBytes) {
      decoder.pending.assign(rest);
      return;
    }
    const bool little = rest.starts_with("\xFF\xFE");  // a mark; else big-endian, as iconv reads it
    if (IsUtf32(encoding)) {
      decoder.converter = little ? kLittleEndian : kBigEndian;
    } else {
      decoder.converter = JsOpenDecoder(little ? "UTF-16LE" : "UTF-16BE");
    }
  }
  if (IsUtf32(encoding)) return ConvertUtf32(decoder, rest, chars);
  ConvertInBrowser(decoder, rest, true, chars);
}

void CloseConverter(TextDecoder& decoder, std::u32string& chars) {
  const bool inBrowser = !IsCodePage852(decoder.encoding) && !IsUtf32(decoder.encoding);
  if (inBrowser && decoder.converter >= 0) {
    ConvertInBrowser(decoder, {}, false, chars);  // what the decoder still holds
    JsCloseDecoder(static_cast<int>(decoder.converter));
  }
  if (!decoder.pending.empty()) chars.push_back(kReplacement);  // a sequence cut off by the end
  decoder.pending.clear();
  decoder.converter = -1;
}

}  // namespace pack
