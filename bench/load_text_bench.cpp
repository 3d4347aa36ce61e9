// LoadText on a full 800-line file and on one huge line without a line end,
// beside a plain read of the same file as `cat` does it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/power.h"
#include "textstore/data_file.h"
#include "textstore/text_store.h"

namespace {

constexpr size_t kHugeBytes = 256u << 20;

std::string BenchDir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/vyx-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return dir;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string Prepare(const std::string& name, bool huge) {
  std::string dir = BenchDir() + "/" + name;
  std::string path = dir + "/vyx!!!.TXT";
  if (access(path.c_str(), F_OK) == 0) return dir;
  mkdir(dir.c_str(), 0755);
  if (huge) {
    std::string chunk(1 << 20, 'x');
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (size_t done = 0; done < kHugeBytes; done += chunk.size()) {
      std::fwrite(chunk.data(), 1, chunk.size(), file);
    }
    std::fclose(file);
  } else {
    std::string bytes;
    for (int i = 1; i <= 800; ++i) {
      bytes += "\xD4 Line " + std::to_string(i) + " of the document, with some words on it.\r\n";
    }
    WriteFile(path, bytes);
  }
  return dir;
}

void LoadIn(benchmark::State& state, const std::string& dir, size_t bytes) {
  if (chdir(dir.c_str()) != 0) state.SkipWithError("no bench folder");
  textstore::Assign(textstore::DataFileName, "vyx!!!.TXT");
  for (auto _ : state) {
    pc::PowerOn({});
    textstore::LoadText();
    benchmark::DoNotOptimize(textstore::lineCount);
    textstore::ReleaseText();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_LoadText800Lines(benchmark::State& state) {
  std::string dir = Prepare("lines", false);
  LoadIn(state, dir, 800 * 60);
}
BENCHMARK(BM_LoadText800Lines);

void BM_LoadTextOneHugeLine(benchmark::State& state) {
  LoadIn(state, Prepare("huge", true), kHugeBytes);
}
BENCHMARK(BM_LoadTextOneHugeLine)->Unit(benchmark::kMillisecond);

// What `cat FILE > /dev/null` does: 128 KiB reads, nothing looked at.
void BM_ReadLikeCat(benchmark::State& state) {
  std::string path = Prepare("huge", true) + "/vyx!!!.TXT";
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHugeBytes));
}
BENCHMARK(BM_ReadLikeCat)->Unit(benchmark::kMillisecond);

// The least any program can do that reads the file 128 bytes per DOS read:
// the same reads, and each 128 bytes copied on into a buffer of its own,
// nothing looked at. The load's figure lies between this and its own.
void BM_ReadAndCopyEvery128Bytes(benchmark::State& state) {
  std::string path = Prepare("huge", true) + "/vyx!!!.TXT";
  std::vector<uint8_t> buffer(128 * 1024);
  uint8_t piece[128];
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
      for (ssize_t at = 0; at + 128 <= got; at += 128) {
        std::memcpy(piece, buffer.data() + at, sizeof piece);
        benchmark::ClobberMemory();
      }
    }
    close(fd);
    benchmark::DoNotOptimize(piece);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHugeBytes));
}
BENCHMARK(BM_ReadAndCopyEvery128Bytes)->Unit(benchmark::kMillisecond);

}  // namespace
