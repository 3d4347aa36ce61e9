// libFuzzer target: any UTF-8 source (or any bytes) either packs into a data
// file the viewer reads as the author meant, which unpacks back to the same
// file, or is refused with faults on lines of the source; leniently it
// always packs. Read as a stream in blocks of any size, it packs the same.
// Wrapped, no line is longer than the viewer keeps; and any bytes at all
// become, for vyx FILE, a data file that the viewer holds whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/screen_font.h"
#include "pack/file_for_viewer.h"
#include "pack/format.h"
#include "pack/pack_source.h"
#include "pack/unpack.h"

namespace {

// CR LF after every line, none longer than the viewer keeps (unless lenient
// and not wrapped), no text end, no more lines than it holds (unless lenient).
void CheckDataFile(std::string_view bytes, bool lenient, bool wrapped) {
  if (bytes.find(static_cast<char>(pack::kEndOfText)) != std::string_view::npos) std::abort();
  if (!bytes.empty() && !bytes.ends_with("\r\n")) std::abort();
  size_t lines = 0;
  for (size_t start = 0; start < bytes.size(); ++lines) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) std::abort();
    if ((!lenient || wrapped) && end - start > pack::kMaxLineBytes) std::abort();
    if (bytes.substr(start, end - start).find('\r') != std::string_view::npos) std::abort();
    start = end + 2;
  }
  if (!lenient && lines > pack::kMaxLines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const pack::PackOptions options{
      .padding = (data[0] & 1) != 0,
      .lenient = (data[0] & 2) != 0,
      .wrap = (data[0] & 4) != 0,
      .seenAs = (data[0] & 16) != 0 ? display::kScreenFontSeenAs.data() : nullptr};
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((data[0] & 8) != 0) {
    pack::ViewerText text;
    std::string error;
    if (!pack::TextForViewer(source, {.firstLine = static_cast<size_t>(data[0] >> 4)}, text, error))
      std::abort();
    if (!text.asIs) CheckDataFile(text.bytes, false, true);
    return 0;
  }
  const pack::Packed packed = pack::PackSource(source, options);
  const std::size_t block = 1 + data[0] / 4;
  pack::Packing packing = pack::StartPacking(options);
  for (std::size_t at = 0; at < source.size(); at += block) {
    if (!pack::PackBytes(packing, source.substr(at, block))) break;
  }
  const pack::Packed streamed = pack::FinishPacking(packing);
  if (streamed.bytes != packed.bytes || streamed.faults.size() != packed.faults.size() ||
      streamed.warnings.size() != packed.warnings.size())
    std::abort();
  for (const pack::Fault& warning : packed.warnings) {
    if (warning.line < 1 || warning.column < 1 || warning.what.empty()) std::abort();
  }
  // The data file read as a stream gives the same source and notes.
  pack::Unpacking unpacking = pack::StartUnpacking();
  std::string decoded;
  for (std::size_t at = 0; at < source.size(); at += block) {
    const bool more = pack::UnpackBytes(unpacking, source.substr(at, block));
    decoded += unpacking.unpacked.source;
    unpacking.unpacked.source.clear();
    if (!more) break;
  }
  const pack::Unpacked unpacked = pack::FinishUnpacking(unpacking, source.size());
  const pack::Unpacked whole = pack::UnpackDataFile(source);
  if (decoded + unpacked.source != whole.source || unpacked.padded != whole.padded ||
      unpacked.notes.size() != whole.notes.size()) {
    std::abort();
  }
  if (!packed.faults.empty()) {
    if (options.lenient || !packed.bytes.empty()) std::abort();
    for (const pack::Fault& fault : packed.faults) {
      if (fault.line < 1 || fault.column < 1 || fault.what.empty()) std::abort();
    }
    return 0;
  }
  CheckDataFile(packed.bytes, options.lenient, options.wrap);
  if (!options.lenient) {
    const pack::Unpacked unpacked = pack::UnpackDataFile(packed.bytes);
    const pack::PackOptions again{.padding = unpacked.padded, .seenAs = options.seenAs};
    if (pack::PackSource(unpacked.source, again).bytes != packed.bytes) std::abort();
  }
  return 0;
}
