// Writes the Czech texts of czech_texts.h, and texts of every byte of each
// 8-bit set, into a folder, with what `vyx FILE` makes of each: so that the
// page's tests (tests/web/node_test.py) run the same table on the page.
//
//   vyx_czech_texts DIR
//
// Prints, one a line, tab-separated:
//   line TEXT                             a line that each Czech text shows
//   text FILE LABEL ENCODING ASSUMED HEX  a Czech text: the encoding detected, whether it
//                                         was assumed (0 or 1), the text decoded (UTF-8, hex)
//   decode FILE ENCODING HEX              a text decoded in ENCODING
#include <cstdio>
#include <fstream>
#include <string>

#include "pack/text_encoding.h"
#include "support/czech_texts.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  for (const char byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
    hex += pair;
  }
  return hex;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte 80h-FFh, 32 a line.
std::string EveryHighByte() {
  std::string bytes;
  for (int code = 0x80; code < 0x100; ++code) {
    bytes.push_back(static_cast<char>(code));
    if (code % 32 == 31) bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vyx_czech_texts DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const std::string& line : testing_support::kCzechLines) {
    std::printf("line\t%s\n", line.c_str());
  }
  int number = 0;
  std::string error;
  for (const auto& [label, bytes] : testing_support::CzechTexts()) {
    const std::string file = "czech" + std::to_string(++number) + ".txt";
    WriteBytes(dir + "/" + file, bytes);
    pack::DecodedText decoded;
    pack::DecodeText(bytes, "", decoded, error);
    std::printf("text\t%s\t%s\t%s\t%d\t%s\n", file.c_str(), label.c_str(), decoded.encoding.c_str(),
                decoded.assumed ? 1 : 0, Hex(decoded.utf8).c_str());
  }
  // Each 8-bit set's every byte, and the Unicode forms with characters
  // beyond the first 64K (UTF-16's surrogate pairs).
  const std::string wide = "\uFEFF" + testing_support::Joined(testing_support::kCzechLines, "\n") +
                           "\U0001F600 \U00010348\n";
  const std::pair<const char*, std::string> texts[] = {
      {"WINDOWS-1250", EveryHighByte()},
      {"ISO-8859-2", EveryHighByte()},
      {"CP852", EveryHighByte()},
      {"KAMENICKY", EveryHighByte()},
      {"UTF-16", testing_support::Encoded(wide, "UTF-16LE")},
      {"UTF-16", testing_support::Encoded(wide, "UTF-16BE")},
      {"UTF-16LE", testing_support::Encoded(wide.substr(3), "UTF-16LE")},
      {"UTF-32", testing_support::Encoded(wide, "UTF-32LE")},
      {"UTF-32", testing_support::Encoded(wide, "UTF-32BE")},
  };
  for (const auto& [encoding, bytes] : texts) {
    const std::string file = "decoded" + std::to_string(++number) + ".txt";
    WriteBytes(dir + "/" + file, bytes);
    pack::DecodedText decoded;
    if (!pack::DecodeText(bytes, encoding, decoded, error)) {
      std::fprintf(stderr, "vyx_czech_texts: %s\n", error.c_str());
      return 1;
    }
    std::printf("decode\t%s\t%s\t%s\n", file.c_str(), encoding, Hex(decoded.utf8).c_str());
  }
  return 0;
}
