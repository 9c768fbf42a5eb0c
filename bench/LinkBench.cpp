// Read-object exchanges per second against the simulated drive on a
// pseudo-terminal, through the link library as the program uses it.
#include <benchmark/benchmark.h>

#include <chrono>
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

// A serial number read as the program makes it, which waits for the line to
// stay quiet after the 16th byte, against the same read with no such wait,
// in turn in the same run (`with_quiet_ms`, `without_ms`, `added_ms`: means
// per read).
void BM_ReadSerialNumber(benchmark::State& state)
{
    SimulatedPort port("vbench0");
    Vorxmaster link;
    if (!OpenSimulatedLink(state, port, link))
        return;
    const int programQuietMs = link.serialNumberQuietMs;
    using Clock = std::chrono::steady_clock;
    Clock::duration with{}, without{};
    uint8_t serial[16] = {};
    int64_t failures = 0;
    for (auto _ : state) {
        for (const int quietMs : {programQuietMs, 0}) {
            link.serialNumberQuietMs = quietMs;
            const auto start = Clock::now();
            if (!link.ReadSerialNumber(serial))
                ++failures;
            (quietMs != 0 ? with : without) += Clock::now() - start;
        }
        benchmark::DoNotOptimize(serial);
    }
    link.ClosePort();
    const double reads = static_cast<double>(state.iterations());
    auto meanMs = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / reads;
    };
    state.counters["with_quiet_ms"] = meanMs(with);
    state.counters["without_ms"] = meanMs(without);
    state.counters["added_ms"] = meanMs(with) - meanMs(without);
    state.counters["failures"] = static_cast<double>(failures);
    if (failures > 0)
        state.SkipWithError("some reads failed");
}

}  // namespace

BENCHMARK(BM_ReadSerialNumber)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObject)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadObjectWithLimits)->UseRealTime()->Unit(benchmark::kMicrosecond);
