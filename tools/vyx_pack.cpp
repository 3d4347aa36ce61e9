// vyx-pack: the command line of pack/, for authors of documents.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "display/screen_font.h"
#include "hosts/shared/excerpt.h"
#include "hosts/shared/option_text.h"
#include "language/sentence.h"
#include "language/translation.h"
#include "pack/output_file.h"
#include "pack/pack_file.h"
#include "pack/pack_source.h"
#include "pack/text_encoding.h"
#include "pack/unpack.h"
#include "tools/panel_colours.h"
#include "tools/site.h"

namespace {

using language::Sentence;
using language::Tr;
using language::TrCount;
using language::TrLater;

constexpr int kRefusedStatus = 1;
constexpr int kUsageStatus = 2;
constexpr const char* kDataFileName = "vyx!!!.TXT";  // the name the viewer opens
constexpr const char* kStandardStream = "-";

constexpr const char* kUsage = TrLater(
    R"(Usage: vyx-pack [--check] [--no-padding] [--wrap] [--encoding NAME]
                SOURCE [-o OUTPUT | --site DIR]
       vyx-pack --decode [--check] DATAFILE [-o OUTPUT]
       vyx-pack --help | --version

Turns a text into a data file for vyx (Kamenicky bytes, CR LF line ends),
or a data file back into UTF-8, or into a web site that shows it.
SOURCE or DATAFILE "-" is standard input.
The text may be in UTF-8, UTF-16 with a byte-order mark, Windows-1250,
ISO 8859-2, CP852 or Kamenicky: its encoding is detected, and named on
stderr when the detection was unsure.

)");

// Every option, once: the help page is printed from this table and the
// option library takes each option's names and meaning from it.
constexpr hosts::OptionText kOptions[] = {
    {"-o, --output FILE",
     language::TrLater("where to write: by default vyx!!!.TXT in the current\n"
                       "folder when packing, standard output when decoding;\n"
                       "\"-\" is standard output. A file is replaced at once,\n"
                       "never in part, and keeps its modes; a link's target\n"
                       "is replaced; a file with other hard links is written\n"
                       "over in place once the new one is complete, so that\n"
                       "every link sees it; a read-only file, a link to\n"
                       "nothing, or SOURCE itself, is refused; a device or\n"
                       "FIFO is written as it is.")},
    {"--site DIR", language::TrLater("write a static web site into DIR that shows the\n"
                                     "document in the browser (the page vyx installs, with\n"
                                     "SOURCE's data file in place of the bundled one, titled\n"
                                     "by SOURCE's name; it works offline once loaded). Any web\n"
                                     "server serves DIR as it is. Again with another SOURCE,\n"
                                     "the document is replaced; a DIR that is a file, or\n"
                                     "holds files that are not the site's, is refused.")},
    {"--no-padding", language::TrLater("leave out the two empty lines that are otherwise added\n"
                                       "at the end: vyx never shows a file's last two lines, so\n"
                                       "with them your last line is the last one seen")},
    {"--encoding NAME", language::TrLater("SOURCE's encoding (as iconv names it, or Kamenicky)")},
    {"--wrap", language::TrLater("wrap a line longer than 73 bytes at its last space that\n"
                                 "fits (a longer word is broken), as vyx FILE does")},
    {"-d, --decode", language::TrLater("write the UTF-8 source of DATAFILE; pack it again (with\n"
                                       "--no-padding if DATAFILE ends in no two empty lines) to\n"
                                       "get the same bytes back")},
    {"-c, --check", language::TrLater("report faults and warnings only, write nothing; a\n"
                                      "warning fails the check")},
    {"-h, --help", language::TrLater("show this help and exit")},
    {"-V, --version", language::TrLater("show the version and exit")},
};

constexpr std::size_t kMeaningColumn = 21;

constexpr const char* kSourceHelp = TrLater(
    R"(The source, line by line (LF, CR LF or CR line ends):
  {N}   at the start of a line, N from 0 to 15: colour N from this line on
        (a byte 200+N, shown as a space)
  {{    at the start of a line: a literal "{"
  A tab reaches the next multiple of 8 columns. Every character must be in
  the Kamenicky code page; a line without {N} must not begin with a box
  character coded 200-215; at most 73 bytes a line, 800 lines a file.
A line that a colour mark draws in a colour of less than 3:1 contrast with
the green panel gets a warning (see the man page's table of colours), and
so does a character that vyx's font draws as another, such as @ as CH, at
its first place (see the man page's table of them).
Faults are reported as SOURCE:LINE:COLUMN: what is wrong, the first 20 of
them; reading stops where the rest could only add faults (past the lines
vyx holds, or in a line of 64 KiB).

Exit status: 0 done, 1 refused input, a file that cannot be read or
written, or a warning with --check, 2 bad usage or OUTPUT the input itself.
)");

// The help page: the usage, the options, the source's form.
std::string HelpPage() {
  std::string page = std::string(Tr(kUsage)) + Tr("Options:\n");
  for (const hosts::OptionText& option : kOptions) page += hosts::HelpRow(option, kMeaningColumn);
  return page + '\n' + Tr(kSourceHelp);
}

// A file's name as messages show it.
std::string Shown(const std::string& name) {
  return hosts::Quoted(name, hosts::kPathExcerptBytes);
}

int Refused(const std::string& name, const std::string& what) {
  std::cerr << "vyx-pack: " << Shown(name) << ": " << what << '\n';
  return kRefusedStatus;
}

// Why `output` could not be written: a link to nothing is said to be one,
// since ENOENT alone would not tell that the name is there.
std::string CannotWrite(const std::string& output, int error) {
  if (error == ENOENT && pack::IsDanglingLink(output)) {
    return Tr("cannot write: not writing through a dangling symbolic link");
  }
  return Sentence(Tr("cannot write: %s"), std::strerror(error));
}

int Usage(const std::string& problem) {
  std::cerr << Sentence(Tr("vyx-pack: %s\nTry 'vyx-pack --help'.\n"), problem.c_str());
  return kUsageStatus;
}

// Standard streams that came closed get /dev/null, so that no file opened
// later takes their number (and a message lands in it); the ones that were
// closed are remembered, to refuse them where named.
struct ClosedStreams {
  bool input = false, output = false;
};

// Must run before anything else opens a file. Going up from descriptor 0 matters: open returns the
// lowest free number, so the new descriptor is normally the very one being filled, and dup2 is
// needed only when it is not.
ClosedStreams OccupyClosedStreams() {
  ClosedStreams closed;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // F_GETFD changes nothing and fails on a descriptor that is not open, which makes it a plain
    // test for a closed stream.
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == STDIN_FILENO) closed.input = true;
    if (fd == STDOUT_FILENO) closed.output = true;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  return closed;
}

// The input, open; -1 with errno set when it cannot be read.
int OpenInput(const std::string& path, const ClosedStreams& closed) {
  int fd = STDIN_FILENO;
  if (path != kStandardStream) {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } else if (closed.input) {
    // By now descriptor 0 leads to /dev/null, which would read as an empty source; the remembered
    // flag turns that into an error instead.
    errno = EBADF;
    return -1;
  }
  struct stat st;
  // Opening a directory for reading succeeds and only the later read would fail, so it is turned
  // down here. This covers a directory given as standard input too.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// True when writing `output` would overwrite the input file itself (by
// device and inode, so through any link or other name).
bool IsTheInput(int input, const std::string& output) {
  struct stat in, out;
  // Only a regular file can be lost by overwriting, so a terminal or /dev/null may serve as input
  // and output at once.
  if (fstat(input, &in) != 0 || !S_ISREG(in.st_mode)) return false;
  const bool found =
      output == kStandardStream ? fstat(STDOUT_FILENO, &out) == 0 : stat(output.c_str(), &out) == 0;
  // An output that does not exist yet fails its stat and so counts as a different file.
  return found && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// The bytes left in a regular file from where it is read, for the notes
// that count them; nothing for a stream.
std::optional<std::size_t> BytesLeft(int fd) {
  struct stat st;
  // Moving by 0 from the current place only reports the position, and fails on a pipe. Standard
  // input may have been partly read already: a file of 100 bytes standing at 40 has 60 left.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || at < 0 || at > st.st_size) return {};
  return static_cast<std::size_t>(st.st_size - at);
}

// The faults as SOURCE:LINE:COLUMN: what; `kind` says what they are in a
// message ("note: "), `more` the count of those not shown.
void Report(const std::string& source, const pack::Faults& faults, const char* kind,
            const std::string& more) {
  const std::string name = Shown(source);
  for (const pack::Fault& fault : faults) {
    std::cerr << name << ':' << fault.line << ':' << fault.column << ": " << kind << fault.what
              << '\n';
  }
  if (faults.leftOut != 0) std::cerr << name << ": " << kind << more << '\n';
}

void ReportWarnings(const std::string& source, const pack::Faults& warnings) {
  Report(source, warnings, Tr("warning: "),
         Sentence(
             TrCount("%zu more warning not shown", "%zu more warnings not shown", warnings.leftOut),
             warnings.leftOut));
}

// Where the packed data file goes: a file (or standard output), or a site
// made of `page` (the page's files).
struct Destination {
  std::string output, site, page;
};

// The data file written where `to` says.
int Put(const std::string& input, const Destination& to, const std::string& bytes) {
  if (!to.site.empty()) {
    const std::string name =
        input == kStandardStream ? kDataFileName : std::filesystem::path(input).filename().string();
    const std::optional<tools::SiteRefusal> refusal =
        tools::WriteSite(to.page, to.site, bytes, hosts::Quoted(name, hosts::kPathExcerptBytes));
    return refusal ? Refused(refusal->path, refusal->what) : 0;
  }
  const std::string& output = to.output;
  pack::OutputFile out = pack::StandardOutput();
  if (output == kStandardStream ? !pack::WriteOutput(out, bytes) || !pack::FinishOutputFile(out)
                                : !pack::WriteOutputFile(output, bytes)) {
    return Refused(output, CannotWrite(output, errno));
  }
  return 0;
}

// Packs the source in `encoding`, or in the one detected from its start.
int Pack(const std::string& input, int fd, const Destination& to, bool check,
         const pack::PackOptions& options, const std::string& encoding) {
  pack::PackOptions withFont = options;  // warned of what the viewer's font shows otherwise
  withFont.seenAs = display::kScreenFontSeenAs.data();
  const pack::PackedFile file = pack::PackFile(fd, withFont, encoding);
  if (!file.unknownError.empty()) {
    return Usage(Shown(input) + ": " +
                 hosts::QuotedWithin(file.unknownError, file.detected.encoding));
  }
  if (file.detected.assumed) {
    std::cerr << Sentence(
        Tr("vyx-pack: %s: read as %s, which was assumed (--encoding NAME names another)\n"),
        Shown(input).c_str(), file.detected.encoding.c_str());
  }
  if (file.readError != 0) {
    return Refused(input, Sentence(Tr("cannot read: %s"), std::strerror(file.readError)));
  }
  const pack::Packed& packed = file.packed;
  Report(input, packed.faults, "",
         Sentence(TrCount("%zu more fault not shown", "%zu more faults not shown",
                          packed.faults.leftOut),
                  packed.faults.leftOut));
  if (!packed.faults.empty()) return kRefusedStatus;
  ReportWarnings(input, packed.warnings);
  const pack::Faults warnings = tools::ContrastWarnings(packed.bytes);
  ReportWarnings(input, warnings);
  if (check) return warnings.empty() && packed.warnings.empty() ? 0 : kRefusedStatus;
  return Put(input, to, packed.bytes);
}

int Decode(const std::string& input, int fd, const std::string& output, bool check) {
  pack::OutputFile out = pack::StandardOutput();
  if (!check && output != kStandardStream && !pack::OpenOutputFile(output, out)) {
    return Refused(output, CannotWrite(output, errno));
  }
  const auto cannotWrite = [&]() {
    const int error = errno;
    pack::AbandonOutputFile(out);
    return Refused(output, Sentence(Tr("cannot write: %s"), std::strerror(error)));
  };
  const std::optional<std::size_t> total = BytesLeft(fd);
  pack::Unpacking unpacking = pack::StartUnpacking();
  std::string block;
  bool readOn = true;
  while (readOn) {
    if (!pack::ReadBlock(fd, block)) {
      const int error = errno;
      if (!check) pack::AbandonOutputFile(out);
      return Refused(input, Sentence(Tr("cannot read: %s"), std::strerror(error)));
    }
    readOn = !block.empty() && pack::UnpackBytes(unpacking, block);
    if (!check && !pack::WriteOutput(out, unpacking.unpacked.source)) return cannotWrite();
    unpacking.unpacked.source.clear();
  }
  const pack::Unpacked unpacked = pack::FinishUnpacking(unpacking, total);
  Report(input, unpacked.notes, Tr("note: "),
         Sentence(
             TrCount("%zu more note not shown", "%zu more notes not shown", unpacked.notes.leftOut),
             unpacked.notes.leftOut));
  if (check) return 0;
  if (!pack::WriteOutput(out, unpacked.source) || !pack::FinishOutputFile(out))
    return cannotWrite();
  return 0;
}

// What the command line asks.
struct Request {
  bool help = false, version = false, decode = false, check = false, noPadding = false;
  bool wrap = false;
  std::string input, output, encoding, site;
  bool inputGiven = false, outputGiven = false, siteGiven = false;
};

template <typename Value>
CLI::Option* Add(CLI::App& app, std::string_view name, Value& value) {
  for (const hosts::OptionText& option : kOptions) {
    if (!hosts::IsNamed(option, name)) continue;
    if constexpr (std::is_same_v<Value, bool>) {
      return app.add_flag(hosts::LibraryNames(option), value, option.meaning);
    } else {
      return app.add_option(hosts::LibraryNames(option), value, option.meaning);
    }
  }
  std::abort();  // an option of no row
}

// The command line into `request`; the status to end with when it ends the
// run (help, version, bad usage).
std::optional<int> Parse(int argc, char** argv, Request& request) {
  CLI::App app{"vyx-pack"};
  app.set_help_flag();
  Add(app, "--help", request.help);
  Add(app, "--version", request.version);
  Add(app, "--decode", request.decode);
  Add(app, "--check", request.check);
  Add(app, "--no-padding", request.noPadding);
  Add(app, "--wrap", request.wrap);
  Add(app, "--encoding", request.encoding);
  CLI::Option* outputOption = Add(app, "--output", request.output);
  CLI::Option* siteOption = Add(app, "--site", request.site);
  CLI::Option* inputOption = app.add_option("input", request.input);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return Usage(hosts::InLocalesWords(hosts::QuotedMessage(e.what(), argc, argv)));
  }
  if (request.help || request.version) {
    std::cout << (request.help ? HelpPage() : std::string("vyx-pack ") + VYX_VERSION + '\n');
    return 0;
  }
  request.inputGiven = inputOption->count() != 0;
  request.outputGiven = outputOption->count() != 0;
  request.siteGiven = siteOption->count() != 0;
  return std::nullopt;
}

// What the options ask together that cannot be done, or nullptr.
const char* Problem(const Request& r) {
  return !r.inputGiven                       ? Tr("no SOURCE given")
         : r.input.empty()                   ? Tr("SOURCE is an empty name")
         : r.outputGiven && r.output.empty() ? Tr("-o needs a name (an empty one names no file)")
         : r.decode && r.noPadding           ? Tr("--no-padding is for packing only")
         : r.decode && (r.wrap || !r.encoding.empty())
             ? Tr("--wrap and --encoding are for packing only")
         : r.check && r.outputGiven ? Tr("--check writes nothing, so takes no -o")
         : r.siteGiven && r.site.empty()
             ? Tr("--site needs a folder's name (an empty one names none)")
         : r.siteGiven && (r.decode || r.check || r.outputGiven)
             ? Tr("--site writes a site of SOURCE: it takes no --decode, --check or -o")
             : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  language::StartTranslation();
  const ClosedStreams closed = OccupyClosedStreams();
  Request request;
  if (const std::optional<int> status = Parse(argc, argv, request)) return *status;
  if (const char* problem = Problem(request)) return Usage(problem);
  const std::string& input = request.input;
  std::string output = request.output;
  if (!request.outputGiven) output = request.decode ? kStandardStream : kDataFileName;

  const int fd = OpenInput(input, closed);
  if (fd < 0) {
    return Refused(input, Sentence(Tr("cannot read: %s"), input == kStandardStream && errno == EBADF
                                                              ? Tr("standard input is closed")
                                                              : std::strerror(errno)));
  }
  const bool check = request.check;
  if (!check && output == kStandardStream && closed.output) {
    return Refused(output, Tr("cannot write: standard output is closed"));
  }
  const Destination to{output, request.site, request.siteGiven ? tools::PageFolder() : ""};
  if (request.siteGiven) {
    if (to.page.empty()) {
      return Refused(request.site,
                     Tr("cannot write a site: the web page is not installed beside vyx-pack"
                        " (share/vyx/site), nor built (bash scripts/web build)"));
    }
    if (const std::optional<tools::SiteRefusal> refusal =
            tools::CheckSiteFolder(to.page, request.site)) {
      return Refused(refusal->path, refusal->what);
    }
  } else if (!check && IsTheInput(fd, output)) {
    return Usage(Sentence(Tr("%s is %s itself: writing it would destroy the input"),
                          output == kStandardStream ? Tr("standard output") : Shown(output).c_str(),
                          Shown(input).c_str()));
  }
  return request.decode
             ? Decode(input, fd, output, check)
             : Pack(input, fd, to, check, {.padding = !request.noPadding, .wrap = request.wrap},
                    request.encoding);
}
