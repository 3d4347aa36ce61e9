// vyx-pack: the command line of pack/, for authors of documents.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/atomic_file.h"
#include "pack/pack_source.h"
#include "pack/text_encoding.h"
#include "pack/unpack.h"

namespace {

constexpr int kRefusedStatus = 1;
constexpr int kUsageStatus = 2;
constexpr const char* kDataFileName = "vyx!!!.TXT";  // the name the viewer opens
constexpr const char* kStandardStream = "-";

constexpr const char* kHelp =
    R"(Usage: vyx-pack [--check] [--no-padding] [--wrap] [--encoding NAME]
                SOURCE [-o OUTPUT]
       vyx-pack --decode [--check] DATAFILE [-o OUTPUT]
       vyx-pack --help | --version

Turns a text into a data file for vyx (Kamenicky bytes, CR LF line ends),
or a data file back into UTF-8. SOURCE or DATAFILE "-" is standard input.
The text may be in UTF-8, UTF-16 with a byte-order mark, Windows-1250,
ISO 8859-2, CP852 or Kamenicky: its encoding is detected, and named on
stderr when the detection was unsure.

Options:
  -o, --output FILE  where to write: by default vyx!!!.TXT in the current
                     folder when packing, standard output when decoding;
                     "-" is standard output. A file is replaced at once
                     (a temporary file beside it, renamed), never in part.
      --no-padding   leave out the two empty lines that are otherwise added
                     at the end: vyx never shows a file's last two lines, so
                     with them your last line is the last one seen
      --encoding NAME
                     SOURCE's encoding (as iconv names it, or Kamenicky)
      --wrap         wrap a line longer than 73 bytes at its last space that
                     fits (a longer word is broken), as vyx FILE does
  -d, --decode       write the UTF-8 source of DATAFILE; pack it again (with
                     --no-padding if DATAFILE ends in no two empty lines) to
                     get the same bytes back
  -c, --check        report faults only, write nothing
  -h, --help         show this help and exit
  -V, --version      show the version and exit

The source, line by line (LF, CR LF or CR line ends):
  {N}   at the start of a line, N from 0 to 15: colour N from this line on
        (a byte 200+N, shown as a space)
  {{    at the start of a line: a literal "{"
  Every character must be in the Kamenicky code page; a line without {N}
  must not begin with a box character coded 200-215; at most 73 bytes a
  line, 800 lines a file.
Faults are reported as SOURCE:LINE:COLUMN: what is wrong.

Exit status: 0 done, 1 refused input or a file that cannot be read or
written, 2 bad usage.
)";

bool ReadInput(const std::string& path, std::string& bytes) {
  if (path == kStandardStream) {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool WriteOutput(const std::string& path, const std::string& bytes) {
  if (path == kStandardStream) {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  return pack::WriteFileAtomically(path, bytes);
}

void Report(const std::string& name, const std::vector<pack::Fault>& faults, const char* kind) {
  for (const pack::Fault& fault : faults) {
    std::cerr << name << ':' << fault.line << ':' << fault.column << ": " << kind << fault.what
              << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vyx-pack"};
  app.set_help_flag();
  bool help = false, version = false, decode = false, check = false, noPadding = false;
  bool wrap = false;
  std::string input, output, encoding;
  app.add_flag("-h,--help", help);
  app.add_flag("-V,--version", version);
  app.add_flag("-d,--decode", decode);
  app.add_flag("-c,--check", check);
  app.add_flag("--no-padding", noPadding);
  app.add_flag("--wrap", wrap);
  app.add_option("--encoding", encoding);
  app.add_option("-o,--output", output);
  app.add_option("input", input);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::cerr << "vyx-pack: " << e.what() << "\nTry 'vyx-pack --help'.\n";
    return kUsageStatus;
  }
  if (help) {
    std::cout << kHelp;
    return 0;
  }
  if (version) {
    std::cout << "vyx-pack " << VYX_VERSION << '\n';
    return 0;
  }
  const char* problem = input.empty()         ? "no SOURCE given"
                        : decode && noPadding ? "--no-padding is for packing only"
                        : decode && (wrap || !encoding.empty())
                            ? "--wrap and --encoding are for packing only"
                        : check && !output.empty() ? "--check writes nothing, so takes no -o"
                                                   : nullptr;
  if (problem != nullptr) {
    std::cerr << "vyx-pack: " << problem << "\nTry 'vyx-pack --help'.\n";
    return kUsageStatus;
  }
  if (output.empty()) output = decode ? kStandardStream : kDataFileName;

  std::string bytes;
  if (!ReadInput(input, bytes)) {
    std::cerr << "vyx-pack: " << input << ": cannot read: " << std::strerror(errno) << '\n';
    return kRefusedStatus;
  }
  std::string result;
  if (decode) {
    const pack::Unpacked unpacked = pack::UnpackDataFile(bytes);
    Report(input, unpacked.notes, "note: ");
    result = unpacked.source;
  } else {
    pack::DecodedText text;
    std::string error;
    if (!pack::DecodeText(bytes, encoding, text, error)) {
      std::cerr << "vyx-pack: " << input << ": " << error << '\n';
      return kUsageStatus;
    }
    if (text.assumed) {
      std::cerr << "vyx-pack: " << input << ": read as " << text.encoding
                << ", which was assumed (--encoding NAME names another)\n";
    }
    const pack::Packed packed = pack::PackSource(text.utf8, {.padding = !noPadding, .wrap = wrap});
    Report(input, packed.faults, "");
    if (!packed.faults.empty()) return kRefusedStatus;
    result = packed.bytes;
  }
  if (check) return 0;
  if (!WriteOutput(output, result)) {
    std::cerr << "vyx-pack: " << output << ": cannot write: " << std::strerror(errno) << '\n';
    return kRefusedStatus;
  }
  return 0;
}
