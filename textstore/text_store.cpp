#include "textstore/text_store.h"

#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "textstore/data_file.h"

namespace textstore {

uint8_t* TextStore;
uint16_t lineCount;

namespace {

constexpr int kReadSize = 128;
using format::kLineEnd;
using format::kLineFeed;
using format::kTextEnd;
constexpr int kRuntimeErrorOutOfMemory = 203;
// Where the store's allocation sits in the program, as the runtime error names it.
constexpr uint16_t kAllocSegment = 0x0000;
constexpr uint16_t kAllocOffset = 0x0114;

int fileHandle;  // -1 when the open failed
uint8_t readBuffer[kReadSize];
int readPos;      // next byte of readBuffer
int readLength;   // bytes in readBuffer
bool readFailed;  // a read failed: the text ends here
bool fileEnded;   // the file has no more bytes
uint8_t lineBuffer[1 + kLineLength];

// Makes sure a byte is in the buffer; false at the end of the text or after
// a failure.
[[gnu::always_inline]] inline bool FillBuffer() {
  if (readPos < readLength) return true;
  if (readFailed || fileEnded) return false;
  int got = fileHandle < 0 ? -1 : pc::DosRead(fileHandle, readBuffer, kReadSize);
  if (got < 0) readFailed = true;
  if (got == 0) fileEnded = true;
  readPos = 0;
  readLength = std::max(got, 0);
  return got > 0;
}

// Whether a whole read of 128 bytes holds no byte 13 or 26, compared 32
// bytes at a time, so that the rest of a long line is skipped at memory
// speed. (The pieces are as wide as the ones DOS copies into the buffer:
// each load then takes its bytes straight from one store.)
using Bytes32 = uint8_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline bool ClearOfStops(const uint8_t* start) {
  Bytes32 hits{};
#pragma GCC unroll 4
  for (int at = 0; at < kReadSize; at += 32) {
    Bytes32 block;
    std::memcpy(&block, start + at, sizeof block);
    hits |= (block == kLineEnd) | (block == kTextEnd);
  }
  uint64_t quarters[4];
  std::memcpy(quarters, &hits, sizeof quarters);
  return (quarters[0] | quarters[1] | quarters[2] | quarters[3]) == 0;
}

// The first byte 13 or 26 in [from, from + count), or count.
[[gnu::always_inline]] inline int FindStop(int from, int count) {
  const uint8_t* start = readBuffer + from;
  if (count == kReadSize && ClearOfStops(start)) return count;
  const void* stops[] = {std::memchr(start, kLineEnd, count), std::memchr(start, kTextEnd, count)};
  int stop = count;
  for (const void* at : stops) {
    if (at != nullptr)
      stop = std::min(stop, static_cast<int>(static_cast<const uint8_t*>(at) - start));
  }
  return stop;
}

bool NextByteIs(uint8_t byte) {
  return FillBuffer() && readBuffer[readPos] == byte;
}

// One line into lineBuffer: up to 73 characters, then the rest of the line
// skipped, the 13 and a 10 directly after it consumed; a 26 is left.
// Built for the vector units the processor has, as it runs a whole read per
// pass of its skip loop (on x86-64; WebAssembly has no such clones).
#if defined(__x86_64__)
#define VYX_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define VYX_VECTOR_CLONES
#endif
VYX_VECTOR_CLONES void ReadLine() {
  int length = 0;
  bool stopped = false;
  while (!stopped && length < kLineLength && FillBuffer()) {
    int count = std::min(readLength - readPos, kLineLength - length);
    int stop = FindStop(readPos, count);
    std::memcpy(lineBuffer + 1 + length, readBuffer + readPos, stop);
    length += stop;
    readPos += stop;
    stopped = stop < count;
  }
  // The rest of a long line: a fresh read with no stop in it is passed over
  // whole, testing the bytes as they were just copied.
  while (!stopped) {
    if (readPos == readLength) {
      while (FillBuffer() && readLength == kReadSize && ClearOfStops(readBuffer)) {
        readPos = kReadSize;
      }
      if (readPos == readLength) break;  // the end of the text
    }
    int count = readLength - readPos;
    int stop = FindStop(readPos, count);
    readPos += stop;
    stopped = stop < count;
  }
  lineBuffer[0] = static_cast<uint8_t>(length);
  if (NextByteIs(kLineEnd)) {
    ++readPos;
    if (NextByteIs(kLineFeed)) ++readPos;
  }
}

bool TextEnded() {
  return !FillBuffer() || readBuffer[readPos] == kTextEnd;
}

[[noreturn]] void OutOfMemory() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto hex4 = [&](uint16_t value, char* out) {
    for (int i = 0; i < 4; ++i) out[i] = kDigits[(value >> (12 - 4 * i)) & 0xF];
  };
  char address[10] = {};
  hex4(kAllocSegment, address);
  address[4] = ':';
  hex4(kAllocOffset, address + 5);
  std::string_view parts[] = {"Runtime error ", "203", " at ", std::string_view(address, 9),
                              ".\r\n"};
  for (std::string_view part : parts) {
    for (char c : part) pc::DosWriteCharacter(static_cast<uint8_t>(c));
  }
  pc::DosTerminate(kRuntimeErrorOutOfMemory);
}

}  // namespace

void LoadText() {
  fileHandle = pc::DosOpenForReading(View(DataFileName));
  readPos = readLength = 0;
  readFailed = fileEnded = false;
  lineCount = 0;
  TextStore = pc::DosAllocate(kStoreSize);
  if (TextStore == nullptr) OutOfMemory();
  do {
    ReadLine();
    ++lineCount;
    std::memcpy(LineSlot(lineCount), lineBuffer, lineBuffer[0] + 1);
  } while (!TextEnded() && lineCount < kMaxLines);
  if (fileHandle >= 0) pc::DosClose(fileHandle);
}

void ReleaseText() {
  pc::DosFree(TextStore, kStoreSize);
  TextStore = nullptr;
}

}  // namespace textstore
