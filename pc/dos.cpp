#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "pc/host.h"
#include "pc/machine_time.h"

namespace pc {

Dos dos;
DosReadWindow dosReadWindow{-1, nullptr, nullptr};

namespace {

constexpr int kFirstHandle = 5;  // 0-4 are the standard devices
constexpr int kMaxFiles = 15;
constexpr size_t kCacheBytes = 128 * 1024;

constexpr int kNoFile = -1;
constexpr int kServedFile = -2;  // the host's file: all of it is in the cache

// The cache starts on a page, as cat's buffer does: the kernel's copy into a
// buffer that starts 8 or 16 bytes past a 64-byte line runs several times
// slower on some processors, and the heap gives no such promise.
constexpr size_t kCachePage = 4096;

template <typename T>
struct PageAligned {
  using value_type = T;
  PageAligned() = default;
  template <typename U>
  PageAligned(const PageAligned<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{kCachePage}));
  }
  void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{kCachePage}); }
  bool operator==(const PageAligned&) const = default;
};

struct OpenFile {
  int fd = kNoFile;  // the host's descriptor, kNoFile or kServedFile
  std::string name;  // the directory entry it was opened by
  std::vector<uint8_t, PageAligned<uint8_t>> cache;  // room for what is read from the host
  size_t cacheLength = 0;   // bytes in the cache; those from cachePos not yet handed out
  size_t cachePos = 0;      // while the read window is this file's, the window holds it
  int64_t cacheOffset = 0;  // the file offset of the cache's first byte
};

OpenFile files[kMaxFiles];

// Makes a slot free. Its cache's room stays for the slot's next file, made
// once, unless a served file made it larger.
void EmptySlot(OpenFile& file) {
  file.fd = kNoFile;
  file.name.clear();
  file.cacheLength = file.cachePos = 0;
  file.cacheOffset = 0;
  if (file.cache.size() > kCacheBytes) file.cache = {};
}

std::vector<uint8_t*> heldBlocks;  // the program's memory blocks

constexpr DosReadWindow kNoWindow{-1, nullptr, nullptr};

// The directory entries that match `name` without regard to letter case,
// in the order DOS tries them: the exact name first, then the others in
// byte order.
std::vector<std::string> Candidates(std::string_view name) {
  const std::string wanted(name);
  std::vector<std::string> matches;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, wanted.c_str()) == 0 && entry->d_name != wanted) {
        matches.emplace_back(entry->d_name);
      }
    }
    closedir(dir);
  }
  std::sort(matches.begin(), matches.end());
  struct stat st;
  if (lstat(wanted.c_str(), &st) == 0) matches.insert(matches.begin(), wanted);
  return matches;
}

// Opens `entry` for reading when it is a regular file; else -1, with the
// reason noted among the refusals.
int OpenRegularFile(const std::string& entry) {
  // O_NONBLOCK keeps a FIFO from stalling the open; fstat then refuses
  // anything that is not a regular file.
  int fd = open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    dos.refusals.push_back({entry, std::strerror(errno)});
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    dos.refusals.push_back({entry, std::strerror(error)});
    close(fd);
    errno = error;  // the fault is fstat's, whatever close left
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    dos.refusals.push_back({entry, S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file"});
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The read window's file takes back the position the window moved on to.
void TakeBackWindow() {
  DosReadWindow& window = dosReadWindow;
  const int slot = window.handle - kFirstHandle;
  if (slot >= 0 && slot < kMaxFiles && files[slot].fd != kNoFile) {
    files[slot].cachePos = static_cast<size_t>(window.next - files[slot].cache.data());
  }
  window = kNoWindow;
}

// Reads the next piece of `file` into its cache, no further than
// kLargestDocument: at the bound, a file with more is noted as cut and
// reads as ended.
ssize_t ReadWithinBound(OpenFile& file) {
  const int64_t room = kLargestDocument - file.cacheOffset;
  if (room > 0) {
    return read(file.fd, file.cache.data(),
                std::min<size_t>(kCacheBytes, static_cast<size_t>(room)));
  }
  // Whether there is more: a few bytes, as some files (/proc's) read only
  // in whole entries of 8.
  uint8_t beyond[64];
  const ssize_t got = read(file.fd, beyond, sizeof beyond);
  if (got > 0 && dos.cutName.empty()) dos.cutName = file.name;
  return got < 0 && errno == EINTR ? -1 : 0;
}

OpenFile* FileOf(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxFiles || files[slot].fd == kNoFile) return nullptr;
  return &files[slot];
}

// A free slot, made empty; -1 when all handles are taken.
int FreeSlot() {
  for (int slot = 0; slot < kMaxFiles; ++slot) {
    if (files[slot].fd == kNoFile) {
      EmptySlot(files[slot]);
      return slot;
    }
  }
  return -1;
}

}  // namespace

void ReleaseProgramMemory() {
  for (uint8_t* block : heldBlocks) std::free(block);
  heldBlocks.clear();
  dos.memoryUsed = 0;
}

void ResetDos(int64_t memoryLimit, int64_t timeOfDayAtPowerOnUs) {
  CloseAllFiles();
  ReleaseProgramMemory();
  dos = Dos{};
  dos.memoryLimit = memoryLimit;
  dos.timeOfDayAtPowerOnUs = timeOfDayAtPowerOnUs;
  dos.echoStdout = true;
}

void CloseAllFiles() {
  dosReadWindow = kNoWindow;
  for (OpenFile& file : files) {
    if (file.fd >= 0) close(file.fd);
    EmptySlot(file);
  }
}

int DosOpenForReading(std::string_view name) {
  dos.refusals.clear();
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != name.npos) {
    return -1;
  }
  if (!dos.served.name.empty() &&
      strcasecmp(dos.served.name.c_str(), std::string(name).c_str()) == 0) {
    const int slot = FreeSlot();
    if (slot < 0) return -1;
    files[slot].fd = kServedFile;
    files[slot].cache.assign(dos.served.bytes.begin(), dos.served.bytes.end());
    files[slot].cacheLength = files[slot].cache.size();
    return kFirstHandle + slot;
  }
  // The first candidate that is a usable regular file is the file.
  int fd = -1;
  std::string opened;
  for (const std::string& entry : Candidates(name)) {
    if ((fd = OpenRegularFile(entry)) >= 0) {
      opened = entry;
      break;
    }
  }
  if (fd < 0) return -1;
  const int slot = FreeSlot();
  if (slot < 0) {
    close(fd);
    return -1;
  }
  files[slot].fd = fd;
  files[slot].name = std::move(opened);
  return kFirstHandle + slot;
}

int DosReadThroughCache(int handle, uint8_t* buffer, int count) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr || count < 0) return -1;
  TakeBackWindow();
  int done = 0;
  while (done < count) {
    if (file->cachePos == file->cacheLength) {
      if (host != nullptr) host->Busy();
      file->cacheOffset += static_cast<int64_t>(file->cacheLength);
      if (file->cache.size() < kCacheBytes) file->cache.resize(kCacheBytes);
      ssize_t got;
      do {
        got = file->fd == kServedFile ? 0 : ReadWithinBound(*file);
      } while (got < 0 && errno == EINTR);
      file->cacheLength = got > 0 ? static_cast<size_t>(got) : 0;
      file->cachePos = 0;
      if (got < 0) return -1;
      if (got == 0) break;
    }
    size_t take = std::min(static_cast<size_t>(count - done), file->cacheLength - file->cachePos);
    std::memcpy(buffer + done, file->cache.data() + file->cachePos, take);
    file->cachePos += take;
    done += static_cast<int>(take);
  }
  // Reads that the cache covers are served inline from now on.
  dosReadWindow = DosReadWindow{handle, file->cache.data() + file->cachePos,
                                file->cache.data() + file->cacheLength};
  return done;
}

bool DosClose(int handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return false;
  if (dosReadWindow.handle == handle) dosReadWindow = kNoWindow;
  if (file->fd >= 0) close(file->fd);
  EmptySlot(*file);
  return true;
}

uint8_t* DosAllocate(int64_t bytes) {
  if (bytes <= 0 || dos.memoryUsed + bytes > dos.memoryLimit) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (block == nullptr) return nullptr;
  dos.memoryUsed += bytes;
  heldBlocks.push_back(block);
  return block;
}

void DosFree(uint8_t* block, int64_t bytes) {
  auto held = std::find(heldBlocks.begin(), heldBlocks.end(), block);
  if (block == nullptr || held == heldBlocks.end()) return;
  heldBlocks.erase(held);
  std::free(block);
  dos.memoryUsed -= bytes;
}

void DosWriteCharacter(uint8_t character) {
  dos.stdoutText.push_back(static_cast<char>(character));
  if (dos.echoStdout) {
    std::fputc(character, stdout);
    std::fflush(stdout);
  }
}

namespace {

// The time of day at machine time now, not counting a hold.
int64_t RunningTimeOfDayUs() {
  return (dos.timeOfDayAtPowerOnUs + clock.nowUs) % kDayUs;
}

int64_t TimeOfDayUs() {
  return clock.nowUs < dos.timeOfDayHeldUntilUs ? dos.timeOfDayHeldAtUs : RunningTimeOfDayUs();
}

}  // namespace

void DosGetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  Advance(kTimeOfDayUs);
  int64_t total = TimeOfDayUs() / 10'000;
  hundredths = static_cast<uint16_t>(total % 100);
  second = static_cast<uint16_t>(total / 100 % 60);
  minute = static_cast<uint16_t>(total / 6000 % 60);
  hour = static_cast<uint16_t>(total / 360000);
}

void AdvanceTimeOfDay(int64_t us) {
  dos.timeOfDayAtPowerOnUs = ((dos.timeOfDayAtPowerOnUs + us) % kDayUs + kDayUs) % kDayUs;
  dos.timeOfDayHeldUntilUs -= us;  // a hold ends sooner by the time skipped
}

void HoldTimeOfDay(int64_t us) {
  if (us <= 0) return;
  const int64_t heldAtUs = TimeOfDayUs();
  AdvanceTimeOfDay(-us);
  // Until the running time of day is back where it stands (past midnight too).
  const int64_t behindUs = ((heldAtUs - RunningTimeOfDayUs()) % kDayUs + kDayUs) % kDayUs;
  dos.timeOfDayHeldAtUs = heldAtUs;
  dos.timeOfDayHeldUntilUs = clock.nowUs + behindUs;
}

int64_t NextSecondInUs() {
  constexpr int64_t kSecondUs = 1'000'000;
  const int64_t heldUs = std::max<int64_t>(dos.timeOfDayHeldUntilUs - clock.nowUs, 0);
  return heldUs + kSecondUs - TimeOfDayUs() % kSecondUs;
}

void ServeAnew(std::string bytes) {
  dos.served.bytes = std::move(bytes);
  dos.servedRenewed = true;
}

bool DosServedFileRenewed() {
  return std::exchange(dos.servedRenewed, false);
}

void DosTerminate(int exitCode) {
  CloseAllFiles();
  ReleaseProgramMemory();  // DOS takes back what the program held
  dos.ended = true;
  dos.exitCode = exitCode & 0xFF;
  throw ProgramEnd{dos.exitCode};
}

}  // namespace pc
