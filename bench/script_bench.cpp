// Parsing a headless script of a day of waits (86,400 lines of "wait 1000"):
// the time it takes and the heap its steps hold afterwards, per step.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "hosts/headless/script.h"

namespace {

constexpr int kSteps = 86'400;

// Small blocks and the large ones that malloc maps on their own.
size_t HeapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

void BM_ParseADayOfWaits(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < kSteps; ++i) text += "wait 1000\n";
  double bytesPerStep = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    hosts::headless::Script script;
    std::string error;
    if (!hosts::headless::ParseScript(text, script, error)) state.SkipWithError(error.c_str());
    bytesPerStep = static_cast<double>(HeapInUse() - before) / kSteps;
    benchmark::DoNotOptimize(script.steps.data());
  }
  state.counters["heap_bytes_per_step"] = bytesPerStep;
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_ParseADayOfWaits)->Unit(benchmark::kMillisecond);

}  // namespace
