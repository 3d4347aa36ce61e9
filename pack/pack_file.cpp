#include "pack/pack_file.h"

#include <unistd.h>

#include <cerrno>

namespace pack {

namespace {

// The file's start, read until detection has what it needs (or to its end);
// false with errno set when it cannot be read. `more`: the file goes on.
bool ReadStart(int fd, const std::string& encoding, PackedFile& file, std::string& head,
               bool& more) {
  EncodingDetection detection;
  std::string block;
  std::size_t taken = 0;
  do {
    if (!ReadBlock(fd, block)) return false;
    if (encoding.empty()) {
      taken = DetectFrom(detection, block);
    } else {
      detection.head += block;
      taken = block.size();
    }
  } while (!block.empty() && encoding.empty() && !detection.done);
  more = !block.empty();
  file.detected.encoding = encoding;
  if (encoding.empty()) {
    FinishDetection(detection);
    file.detected = detection.found;
  }
  head = std::move(detection.head) + block.substr(taken);
  return true;
}

}  // namespace

bool ReadBlock(int fd, std::string& block) {
  block.resize(kReadBlock);
  ssize_t got;
  while ((got = read(fd, block.data(), block.size())) < 0 && errno == EINTR) {
  }
  block.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return got >= 0;
}

PackedFile PackFile(int fd, const PackOptions& options, const std::string& encoding) {
  PackedFile file;
  std::string head;
  bool more = false;
  if (!ReadStart(fd, encoding, file, head, more)) {
    file.readError = errno;
    return file;
  }
  TextDecoder decoder;
  if (!StartDecoding(decoder, file.detected.encoding, file.unknownError)) return file;
  Packing packing = StartPacking(options);
  std::string text, block;
  DecodeBytes(decoder, head, text);
  bool packOn = PackBytes(packing, text);
  while (packOn && more) {
    if (!ReadBlock(fd, block)) {
      file.readError = errno;
      FinishDecoding(decoder, text);
      return file;
    }
    more = !block.empty();
    text.clear();
    DecodeBytes(decoder, block, text);
    packOn = PackBytes(packing, text);
  }
  text.clear();
  FinishDecoding(decoder, text);
  if (packOn) PackBytes(packing, text);
  file.packed = FinishPacking(packing);
  return file;
}

}  // namespace pack
