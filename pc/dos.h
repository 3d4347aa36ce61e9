// The DOS services (interrupt 21h) that the program calls: files, memory,
// character output, the time of day and program end.
//
// Files: the current directory is the process's; a name is matched without
// regard to letter case, and only a regular file counts (DOS has no FIFOs
// or devices by these names, and a directory is never opened for reading):
// of the entries that match, the exact name first and then the others in
// byte order, the first regular file that opens is the file, and the open
// notes why it passed over each one before it.
// Reads are served through a large host-side buffer, as from a disk cache:
// they cost no machine time, and end at kLargestDocument bytes. Memory: the program may hold at
// most `memoryLimit` bytes. A host may serve one file from its own memory under a name (the file a
// user named on its command line): that name then opens it, whatever the directory holds. Not
// modelled: drives, paths, writing files, sharing modes, critical errors (a fault just fails the
// call).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

inline constexpr int64_t kDefaultMemoryLimit = 200'000;
// The most of a document that is read, however it is found: a longer one
// (a sparse file, an endless device) is cut there.
inline constexpr int64_t kLargestDocument = int64_t{64} << 20;
inline constexpr int64_t kDayUs = 86'400'000'000;

// A file that the host holds in memory and DOS opens under `name`.
struct ServedFile {
  std::string name;   // matched without regard to letter case; empty: none
  std::string bytes;  // the file's contents
};

// A file of the wanted name that an open passed over, and why.
struct Refusal {
  std::string name;    // the directory entry
  std::string reason;  // "Permission denied", "is a directory", ...
};

struct Dos {
  int64_t memoryLimit;            // bytes the program may allocate
  int64_t memoryUsed;             // bytes it holds now
  int64_t timeOfDayAtPowerOnUs;   // time of day at power-on, as the host gave it
  int64_t timeOfDayHeldUntilUs;   // machine time until which the time of day stands still
  int64_t timeOfDayHeldAtUs;      // the time of day it stands at until then
  std::string stdoutText;         // everything written to standard output
  bool echoStdout;                // also write it to the process's stdout
  ServedFile served;              // the host's file, found before the directory's
  bool servedRenewed;             // the host served new bytes that the program has not asked about
  std::vector<Refusal> refusals;  // what the last open passed over
  std::string cutName;            // a file that kLargestDocument cut short; empty: none
  bool ended;                     // the program has ended
  int exitCode;                   // its exit code, once ended
};

extern Dos dos;

// Thrown by DosTerminate: the program ends with `exitCode`.
struct ProgramEnd {
  int exitCode;
};

void ResetDos(int64_t memoryLimit, int64_t timeOfDayAtPowerOnUs);
void CloseAllFiles();
// Gives back every block the program holds (its end, or the PC switched off).
void ReleaseProgramMemory();

// 3Dh with access code 0: a handle of 5 or above, or -1 when the file cannot
// be opened for reading.
int DosOpenForReading(std::string_view name);
// The bytes of the most recently read file that DOS holds in its cache and
// has not handed out yet: a read that they cover is served inline, as a
// program reads a file in many small pieces (the viewer: 128 bytes a read).
struct DosReadWindow {
  int handle;           // the file's handle, or -1 for none
  const uint8_t* next;  // the next byte to hand out
  const uint8_t* end;   // past the last cached byte
};

extern DosReadWindow dosReadWindow;

// 3Fh when the window does not cover the read: fills the cache from the
// host, and lets the host look at its own events (a long load must not make
// it deaf to being told to stop).
int DosReadThroughCache(int handle, uint8_t* buffer, int count);

// Copies in pieces of 32 bytes, the rest byte-wise: a reader that then looks
// at its buffer in pieces of the same width gets each one straight from the
// store that wrote it (a wider or offset load would wait for the stores).
using CopyPiece = uint8_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void CopyInPieces(uint8_t* to, const uint8_t* from, int count) {
  int at = 0;
#pragma GCC unroll 4
  for (; at + static_cast<int>(sizeof(CopyPiece)) <= count; at += sizeof(CopyPiece)) {
    CopyPiece piece;
    std::memcpy(&piece, from + at, sizeof piece);
    std::memcpy(to + at, &piece, sizeof piece);
  }
  std::memcpy(to + at, from + at, static_cast<size_t>(count - at));
}

// 3Fh: bytes read (0 at the end of the file), or -1 on a fault.
inline int DosRead(int handle, uint8_t* buffer, int count) {
  DosReadWindow& window = dosReadWindow;
  if (handle == window.handle && count >= 0 && window.end - window.next >= count) {
    CopyInPieces(buffer, window.next, count);
    window.next += count;
    return count;
  }
  return DosReadThroughCache(handle, buffer, count);
}
// 3Eh: false when the handle is not open.
bool DosClose(int handle);

// 48h/49h: a block of `bytes`, or nullptr when the limit does not allow it.
uint8_t* DosAllocate(int64_t bytes);
void DosFree(uint8_t* block, int64_t bytes);

// 06h: one character to standard output.
void DosWriteCharacter(uint8_t character);

// 2Ch: the time of day, the host's time at power-on advanced by machine
// time; costs kTimeOfDayUs.
void DosGetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

// Host side: the time of day moves on by `us` beside machine time (a real
// host that skipped time it lost while stalled).
void AdvanceTimeOfDay(int64_t us);

// Host side: machine time ran `us` ahead of the host's time, which the host
// now takes back. The time of day stands still until it is right again, so
// the PC's clock never runs backwards: a second the program already showed
// is not shown again.
void HoldTimeOfDay(int64_t us);

// Host side: the machine time until the time of day reaches its next whole
// second (a hold counted in), when a clock the program shows ticks.
int64_t NextSecondInUs();

// Host side: the served file's bytes replaced by `bytes` (the user saved
// it anew); the program hears of it from DosServedFileRenewed.
void ServeAnew(std::string bytes);

// Whether the host served the file anew since the program last asked; the
// question takes the news. Costs no machine time, and is never true in a
// run whose host serves nothing anew.
bool DosServedFileRenewed();

// 4Ch: ends the program; never returns.
[[noreturn]] void DosTerminate(int exitCode);

}  // namespace pc
