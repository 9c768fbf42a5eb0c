// Read-object exchanges per second against the simulated drive on a
// pseudo-terminal, through the link library as the program uses it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/SimulatedLink.h"

namespace {

void ReadObjectExchange(benchmark::State& state, uint16_t index)
{
    SimulatedPort port("vbench0");
    Vorxmaster link;
    if (!OpenSimulatedLink(state, port, link))
        return;
    TCOObject entry;
    int64_t failures = 0;
    for (auto _ : state) {
        if (!link.ReadObject(index, 0, entry))
            ++failures;
        benchmark::DoNotOptimize(entry.Value.Data);
    }
    link.ClosePort();
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = static_cast<double>(failures);
    if (failures > 0)
        state.SkipWithError("some exchanges failed");
}

void BM_ReadObject(benchmark::State& state) { ReadObjectExchange(state, 0x2000); }
void BM_ReadObjectWithLimits(benchmark::State& state) { ReadObjectExchange(state, 0x2001); }

}  // namespace

BENCHMARK(BM_ReadObject)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadObjectWithLimits)->UseRealTime()->Unit(benchmark::kMicrosecond);
