#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/machine_time.h"

namespace pc {

Dos dos;

namespace {

constexpr int kFirstHandle = 5;  // 0-4 are the standard devices
constexpr int kMaxFiles = 15;
constexpr size_t kCacheBytes = 128 * 1024;

constexpr int kNoFile = -1;
constexpr int kServedFile = -2;  // the host's file: all of it is in the cache

struct OpenFile {
  int fd = kNoFile;            // the host's descriptor, kNoFile or kServedFile
  std::vector<uint8_t> cache;  // bytes read from the host and not yet handed out
  size_t cachePos = 0;
  int64_t bytesRead = 0;
};

OpenFile files[kMaxFiles];

// The name of the directory entry that matches `name` without regard to
// letter case; an exact match wins over others, then the first in order.
std::string FindEntry(std::string_view name) {
  std::string wanted(name);
  struct stat st;
  if (lstat(wanted.c_str(), &st) == 0) return wanted;
  std::vector<std::string> matches;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, wanted.c_str()) == 0) matches.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  return matches.front();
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
      files[slot] = OpenFile{};
      return slot;
    }
  }
  return -1;
}

}  // namespace

void ResetDos(int64_t memoryLimit, int64_t timeOfDayAtPowerOnUs) {
  CloseAllFiles();
  dos = Dos{};
  dos.memoryLimit = memoryLimit;
  dos.timeOfDayAtPowerOnUs = timeOfDayAtPowerOnUs;
  dos.echoStdout = true;
  dos.readFaultAfter = -1;
}

void CloseAllFiles() {
  for (OpenFile& file : files) {
    if (file.fd >= 0) close(file.fd);
    file = OpenFile{};
  }
}

int DosOpenForReading(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != name.npos) {
    return -1;
  }
  if (!dos.served.name.empty() &&
      strcasecmp(dos.served.name.c_str(), std::string(name).c_str()) == 0) {
    const int slot = FreeSlot();
    if (slot < 0) return -1;
    files[slot].fd = kServedFile;
    files[slot].cache.assign(dos.served.bytes.begin(), dos.served.bytes.end());
    return kFirstHandle + slot;
  }
  std::string entry = FindEntry(name);
  if (entry.empty()) return -1;
  // O_NONBLOCK keeps a FIFO from stalling the open; fstat then refuses
  // anything that is not a regular file.
  int fd = open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int slot = FreeSlot();
  if (slot < 0) {
    close(fd);
    return -1;
  }
  files[slot].fd = fd;
  return kFirstHandle + slot;
}

int DosRead(int handle, uint8_t* buffer, int count) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr || count < 0) return -1;
  // The common case, served straight from the cache.
  size_t cached = file->cache.size() - file->cachePos;
  if (static_cast<size_t>(count) <= cached && dos.readFaultAfter < 0) {
    std::memcpy(buffer, file->cache.data() + file->cachePos, static_cast<size_t>(count));
    file->cachePos += static_cast<size_t>(count);
    file->bytesRead += count;
    return count;
  }
  int done = 0;
  while (done < count) {
    if (file->cachePos == file->cache.size()) {
      file->cache.resize(kCacheBytes);
      ssize_t got;
      do {
        got = file->fd == kServedFile ? 0 : read(file->fd, file->cache.data(), kCacheBytes);
      } while (got < 0 && errno == EINTR);
      file->cache.resize(got > 0 ? static_cast<size_t>(got) : 0);
      file->cachePos = 0;
      if (got < 0) return -1;
      if (got == 0) break;
    }
    size_t take = std::min(static_cast<size_t>(count - done), file->cache.size() - file->cachePos);
    if (dos.readFaultAfter >= 0 &&
        file->bytesRead + static_cast<int64_t>(take) > dos.readFaultAfter) {
      return -1;
    }
    std::memcpy(buffer + done, file->cache.data() + file->cachePos, take);
    file->cachePos += take;
    file->bytesRead += static_cast<int64_t>(take);
    done += static_cast<int>(take);
  }
  return done;
}

bool DosClose(int handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return false;
  if (file->fd >= 0) close(file->fd);
  *file = OpenFile{};
  return true;
}

uint8_t* DosAllocate(int64_t bytes) {
  if (bytes <= 0 || dos.memoryUsed + bytes > dos.memoryLimit) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (block != nullptr) dos.memoryUsed += bytes;
  return block;
}

void DosFree(uint8_t* block, int64_t bytes) {
  if (block == nullptr) return;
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

void DosGetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  Advance(kTimeOfDayUs);
  const int64_t us = (dos.timeOfDayAtPowerOnUs + clock.nowUs) % kDayUs;
  int64_t total = us / 10'000;
  hundredths = static_cast<uint16_t>(total % 100);
  second = static_cast<uint16_t>(total / 100 % 60);
  minute = static_cast<uint16_t>(total / 6000 % 60);
  hour = static_cast<uint16_t>(total / 360000);
}

void AdvanceTimeOfDay(int64_t us) {
  dos.timeOfDayAtPowerOnUs = ((dos.timeOfDayAtPowerOnUs + us) % kDayUs + kDayUs) % kDayUs;
}

void DosTerminate(int exitCode) {
  CloseAllFiles();
  dos.ended = true;
  dos.exitCode = exitCode & 0xFF;
  throw ProgramEnd{dos.exitCode};
}

}  // namespace pc
