// Reading a generated EDS of 5,000 objects from its lines.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/GeneratedEds.h"
#include "od/EdsReader.h"

namespace {

void BM_ParseEdsLines5000(benchmark::State& state)
{
    const auto lines = GeneratedEds(5000);
    for (auto _ : state) {
        Dictionary dictionary;
        const EdsReadResult result = ParseEdsLines(lines, "bench.eds", dictionary);
        if (!result.Ok || result.ObjectCount != 5000) {
            state.SkipWithError("the generated EDS did not read as 5000 objects");
            break;
        }
        benchmark::DoNotOptimize(dictionary.Head);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}

}  // namespace

BENCHMARK(BM_ParseEdsLines5000)->Unit(benchmark::kMillisecond);
