#include "support/pack_round_trip.h"

#include "pack/pack_source.h"
#include "pack/unpack.h"

namespace testing_support {

std::string SourceRoundTripFault(std::string_view source, bool padding) {
  const pack::Packed packed = pack::PackSource(source, {.padding = padding});
  if (!packed.faults.empty()) {
    return packed.bytes.empty() ? "" : "bytes beside faults";
  }
  if (packed.bytes.find('\x1A') != std::string::npos) return "a byte 26 in the data file";
  const pack::Unpacked unpacked = pack::UnpackDataFile(packed.bytes);
  if (!unpacked.notes.empty()) return "decoding notes: " + unpacked.notes[0].what;
  const pack::Packed again = pack::PackSource(unpacked.source, {.padding = unpacked.padded});
  if (!again.faults.empty()) return "the decoded source is refused: " + again.faults[0].what;
  if (again.bytes != packed.bytes) return "packing the decoded source gives other bytes";
  return "";
}

std::string DataFileRoundTripFault(std::string_view bytes) {
  const pack::Unpacked unpacked = pack::UnpackDataFile(bytes);
  if (!unpacked.notes.empty()) return "";  // the notes say what does not come back
  const pack::Packed packed = pack::PackSource(unpacked.source, {.padding = unpacked.padded});
  // Lines too long for the viewer get a note; anything else packs.
  if (!packed.faults.empty()) return "the decoded source is refused: " + packed.faults[0].what;
  // The bytes come back with every line ended by CR LF.
  return pack::UnpackDataFile(packed.bytes).source == unpacked.source
             ? ""
             : "decoding the packed source gives another source";
}

}  // namespace testing_support
