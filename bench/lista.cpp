// Growth and scanning of the engine's list.
#include "utils/list.h"

#include <benchmark/benchmark.h>

static void BM_ListAdd(benchmark::State &state)
{
  for (auto _ : state) {
    // A fresh list each pass, so growth from empty is timed.
    List<int *> l;
    // Counting from 1 keeps every pointer non-null.
    for (int i = 0; i < state.range(0); ++i)
      l.add(reinterpret_cast<int *>(static_cast<intptr_t>(i + 1)));
    benchmark::DoNotOptimize(l.n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Sizes run 64, 512, 4096, 32768, 65536.
BENCHMARK(BM_ListAdd)->Range(64, 1 << 16);
