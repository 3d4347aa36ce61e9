// vyx-pack's time and peak memory on inputs far larger than a document,
// beside iconv converting the same input to the same kind of code page
// (CP852, iconv knows no Kamenický): a 1 GiB UTF-8 text, /dev/zero, and a
// 1 GiB sparse file for --decode. Each process runs on its own; the figures
// are its wall time, its CPU time and its peak resident size (getrusage of
// the child; the bench's own CPU column is not the child's).
// iconv reads /dev/zero for ever: it is stopped after kEndlessSeconds.
// And vyx FILE's and vyx-pack's on a 64 MiB Windows-1250 text, beside iconv;
// vyx FILE's and vyx -'s peak memory on 64 MiB and 1 GiB texts beside less
// (which, its output no terminal, copies the file); a 1 MiB Windows-1250
// text beside its UTF-8 twin, for vyx and vyx-pack; and vyx on a 64 MiB
// UTF-8 text beside wc -l.
//   build/bench/pack_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr long long kGiB = 1LL << 30;
constexpr double kEndlessSeconds = 2.0;

std::string ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base != nullptr ? base : "/tmp");
}

// The inputs made, removed when the benchmarks end.
std::vector<std::string> made;

void RemoveMade() {
  for (const std::string& path : made) unlink(path.c_str());
}

void Made(const std::string& path) {
  if (made.empty()) std::atexit(RemoveMade);
  made.push_back(path);
}

// A file `name` in the scratch folder of `block` repeated until it holds
// at least `size` bytes; its path.
std::string RepeatedFile(const std::string& name, const std::string& block, long long size) {
  const std::string path = ScratchFolder() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + path);
  Made(path);
  for (long long written = 0; written < size;) {
    const ssize_t done = write(fd, block.data(), block.size());
    if (done <= 0) throw std::runtime_error("cannot write " + path);
    written += done;
  }
  close(fd);
  return path;
}

// A 1 GiB UTF-8 text of Czech lines, made once.
const std::string& LargeText() {
  static const std::string path = [] {
    const std::string line = "Příliš žluťoučký kůň úpěl ďábelské ódy, řekl Čech Šťastný.\n";
    std::string block;
    while (block.size() < (1 << 20)) block += line;
    return RepeatedFile("vyx-pack-bench-text.txt", block, kGiB);
  }();
  return path;
}

// A text of 64 MiB, the most vyx FILE reads, in Windows-1250: Czech lines
// that vyx detects, decodes, wraps and then only counts. Made once.
const std::string& LatinText() {
  static const std::string path = [] {
    // "Příliš žluťoučký kůň úpěl ďábelské ódy, řekl Čech Šťastný." in
    // Windows-1250, and a long line of it to wrap.
    const std::string line =
        "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
        "belsk\xE9 \xF3"
        "dy, \xF8"
        "ekl \xC8"
        "ech \x8A\x9D"
        "astn\xFD.";
    std::string block;
    while (block.size() < (1 << 20)) block += line + "\n" + line + " " + line + "\n";
    return RepeatedFile("vyx-bench-text-1250.txt", block, 64 << 20);
  }();
  return path;
}

// The Czech lines of LargeText, in UTF-8 to `size` bytes.
std::string CzechText(const std::string& name, long long size) {
  const std::string line = "Příliš žluťoučký kůň úpěl ďábelské ódy, řekl Čech Šťastný.\n";
  std::string block;
  while (static_cast<long long>(block.size() + line.size()) <= std::min(size, 1LL << 20)) {
    block += line;
  }
  return RepeatedFile(name, block, size);
}

// 64 MiB of UTF-8: the most vyx FILE reads, every byte of it counted.
const std::string& MiddleText() {
  static const std::string path = CzechText("vyx-bench-text-64.txt", 64 << 20);
  return path;
}

// 1 MiB of Czech lines in UTF-8, and the same text in Windows-1250.
const std::string& SmallText() {
  static const std::string path = CzechText("vyx-bench-text-1.txt", 1 << 20);
  return path;
}
const std::string& SmallLatinText() {
  static const std::string path = [] {
    const std::string name = ScratchFolder() + "/vyx-bench-text-1-1250.txt";
    const std::string command =
        "iconv -f UTF-8 -t WINDOWS-1250 < '" + SmallText() + "' > '" + name + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make " + name);
    Made(name);
    return name;
  }();
  return path;
}

// A 1 GiB file of holes: 1 GiB of zero bytes, no disk.
const std::string& SparseFile() {
  static const std::string path = [] {
    const std::string name = ScratchFolder() + "/vyx-pack-bench-sparse";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ftruncate(fd, kGiB) != 0) throw std::runtime_error("cannot make " + name);
    Made(name);
    close(fd);
    return name;
  }();
  return path;
}

struct Figures {
  double seconds;
  double cpuSeconds;  // the child's, user and system
  double peakMiB;
  bool ended;  // by itself, not stopped
};

// Runs `args` with standard input from `input` and its output thrown away.
Figures Run(const std::vector<std::string>& args, const std::string& input, double stopAfter) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(input.c_str(), O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    dup2(in, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  bool stopped = false;
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stopAfter > 0 && elapsed > stopAfter && !stopped) {
      kill(child, SIGKILL);
      stopped = true;
    }
    usleep(1000);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto cpu = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime),
          static_cast<double>(usage.ru_maxrss) / 1024.0, !stopped};
}

void Measure(benchmark::State& state, const std::vector<std::string>& args,
             const std::string& input, double stopAfter = 0) {
  Figures figures{};
  for (auto _ : state) {
    figures = Run(args, input, stopAfter);
    state.SetIterationTime(figures.seconds);
  }
  state.counters["peak_rss_MiB"] = figures.peakMiB;
  state.counters["child_cpu_s"] = figures.cpuSeconds;
  state.counters["ended_itself"] = figures.ended ? 1 : 0;
}

const std::string kPack = VYX_PACK_BINARY;

// The floor under every figure: a child forked from this process counts the
// pages it shares with it until its exec.
void Baseline(benchmark::State& state) {
  Measure(state, {"true"}, "/dev/null");
}

void PackLargeText(benchmark::State& state) {
  Measure(state, {kPack, "-", "-o", "/dev/null"}, LargeText());
}
void IconvLargeText(benchmark::State& state) {
  Measure(state, {"iconv", "-f", "UTF-8", "-t", "CP852"}, LargeText());
}
void PackZeros(benchmark::State& state) {
  Measure(state, {kPack, "-", "-o", "/dev/null"}, "/dev/zero");
}
void IconvZeros(benchmark::State& state) {
  Measure(state, {"iconv", "-f", "UTF-8", "-t", "CP852"}, "/dev/zero", kEndlessSeconds);
}
void DecodeSparseFile(benchmark::State& state) {
  Measure(state, {kPack, "--decode", "-", "-o", "/dev/null"}, SparseFile());
}
void IconvSparseFile(benchmark::State& state) {
  Measure(state, {"iconv", "-f", "CP852", "-t", "UTF-8"}, SparseFile());
}

// vyx FILE on the largest text it reads (then stops at once: --limit 100),
// from the file and from standard input, and vyx-pack on it, beside iconv
// decoding the same text whole.
const std::string kVyx = VYX_BINARY;

void ViewLatinText(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", LatinText()}, "/dev/null");
}
void ViewLatinTextFromStandardInput(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", "-"}, LatinText());
}
void PackLatinText(benchmark::State& state) {
  Measure(state, {kPack, "--wrap", "-", "-o", "/dev/null"}, LatinText());
}
void IconvLatinText(benchmark::State& state) {
  Measure(state, {"iconv", "-f", "WINDOWS-1250", "-t", "UTF-8"}, LatinText());
}

// Peak memory: vyx on a file and on standard input, and less, on 64 MiB
// and 1 GiB texts.
void ViewMiddleText(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", MiddleText()}, "/dev/null");
}
void ViewMiddleTextFromStandardInput(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", "-"}, MiddleText());
}
void LessMiddleText(benchmark::State& state) {
  Measure(state, {"less", MiddleText()}, "/dev/null");
}
void ViewLargeText(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", LargeText()}, "/dev/null");
}
void ViewLargeTextFromStandardInput(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", "-"}, LargeText());
}
void LessLargeText(benchmark::State& state) {
  Measure(state, {"less", LargeText()}, "/dev/null");
}
// Time: the same 1 MiB text in Windows-1250 and in UTF-8.
void ViewSmallLatinText(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", SmallLatinText()}, "/dev/null");
}
void ViewSmallText(benchmark::State& state) {
  Measure(state, {kVyx, "--headless", "--limit", "100", SmallText()}, "/dev/null");
}
void PackSmallLatinText(benchmark::State& state) {
  Measure(state, {kPack, "--wrap", "-", "-o", "/dev/null"}, SmallLatinText());
}
void PackSmallText(benchmark::State& state) {
  Measure(state, {kPack, "--wrap", "-", "-o", "/dev/null"}, SmallText());
}
// Time: every line of 64 MiB counted, by vyx and by wc.
void CountMiddleTextLikeWc(benchmark::State& state) {
  Measure(state, {"wc", "-l", MiddleText()}, "/dev/null");
}

BENCHMARK(ViewMiddleText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewMiddleTextFromStandardInput)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LessMiddleText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewLargeText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewLargeTextFromStandardInput)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LessLargeText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewSmallLatinText)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewSmallText)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PackSmallLatinText)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PackSmallText)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CountMiddleTextLikeWc)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewMiddleText)
    ->Name("ViewMiddleTextTimed")
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ViewLatinText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ViewLatinTextFromStandardInput)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PackLatinText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IconvLatinText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PackLargeText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IconvLargeText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PackZeros)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IconvZeros)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeSparseFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IconvSparseFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
