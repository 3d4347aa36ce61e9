#include "support/czech_texts.h"

#include <iconv.h>

#include <stdexcept>

#include "pc/code_page.h"
#include "pc/utf8.h"

namespace testing_support {

const std::vector<std::string> kCzechLines = {
    "Příliš žluťoučký kůň úpěl ďábelské ódy.",
    "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY.",
    "Ľúbosť, ĺ ŕ Ĺ Ŕ ä Ä ô Ô: veľká škoda, že už ňou nejdem.",
};

std::string Encoded(const std::string& utf8, const char* encoding) {
  iconv_t converter = iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv does not know ") + encoding);
  }
  std::string out(utf8.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = out.data();
  size_t inLeft = utf8.size(), toLeft = out.size();
  const bool converted = iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!converted) throw std::runtime_error(std::string("iconv cannot write it in ") + encoding);
  out.resize(out.size() - toLeft);
  return out;
}

std::string InKamenicky(const std::string& utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t c = *pc::DecodeUtf8(utf8, pos);
    int code = c < 0x80 ? static_cast<int>(c) : -1;
    for (int k = 0x80; code < 0 && k < 256; ++k) {
      if (pc::kKamenicky[k] == c) code = k;
    }
    if (code < 0) throw std::runtime_error("U+" + std::to_string(c) + " is not in Kamenický");
    out.push_back(static_cast<char>(code));
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<CzechText> CzechTexts() {
  struct Encoding {
    const char* name;
    std::string bytes;  // the three lines, LF after each
  };
  const std::string text = Joined(kCzechLines, "\n");
  const Encoding encodings[] = {
      {"UTF-8", text},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text},
      {"Windows-1250", Encoded(text, "WINDOWS-1250")},
      {"ISO 8859-2", Encoded(text, "ISO-8859-2")},
      {"CP852", Encoded(text, "CP852")},
      {"Kamenický", InKamenicky(text)},
      {"UTF-16LE with a byte-order mark", Encoded("\uFEFF" + text, "UTF-16LE")},
      {"UTF-16BE with a byte-order mark", Encoded("\uFEFF" + text, "UTF-16BE")},
  };
  std::vector<CzechText> texts;
  for (const Encoding& e : encodings) {
    // The line ends in the encoding's own code units: LF, CR LF, CR.
    const bool wide = std::string(e.name).starts_with("UTF-16");
    const bool bigEndian = std::string(e.name).find("BE") != std::string::npos;
    const std::string lf =
        wide ? (bigEndian ? std::string("\0\n", 2) : std::string("\n\0", 2)) : std::string("\n");
    const std::string cr =
        wide ? (bigEndian ? std::string("\0\r", 2) : std::string("\r\0", 2)) : std::string("\r");
    for (const std::string& end : {lf, cr + lf, cr}) {
      std::string bytes;
      for (size_t at = 0; at < e.bytes.size();) {  // LF replaced by `end`
        if (e.bytes.compare(at, lf.size(), lf) == 0) {
          bytes += end;
          at += lf.size();
        } else {
          bytes += e.bytes.substr(at, wide ? 2 : 1);
          at += wide ? 2 : 1;
        }
      }
      texts.push_back({std::string(e.name) + ", line end of " +
                           std::to_string(end.size() / (wide ? 2 : 1)) + " byte(s)",
                       bytes});
    }
  }
  return texts;
}

}  // namespace testing_support
