// A whole dictionary download of the generated 5,000-object EDS into the
// simulated drive on a pseudo-terminal: clear, every object, save, reboot.
// Compare its items per second with BM_ReadObject's of the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/EdsBenchSupport.h"
#include "bench/SimulatedLink.h"
#include "link/DictionaryDownload.h"
#include "od/EdsReader.h"

namespace {

void BM_DownloadDictionary5000(benchmark::State& state)
{
    Dictionary dictionary;
    if (!ParseEdsLines(GeneratedEds(5000), "bench.eds", dictionary).Ok) {
        state.SkipWithError("the generated EDS did not read");
        return;
    }
    SimulatedPort port("vbench1");
    Vorxmaster link;
    if (!OpenSimulatedLink(state, port, link))
        return;
    int64_t failed = 0;
    for (auto _ : state) {
        const DownloadOutcome outcome =
            DownloadDictionary(link, dictionary, [](const std::string&) {}, [] { return false; });
        failed += outcome.Failed + (outcome.Ended != DownloadOutcome::End::Completed);
    }
    link.ClosePort();
    state.SetItemsProcessed(state.iterations() * 5000);
    if (failed > 0)
        state.SkipWithError("the download did not complete");
}

}  // namespace

BENCHMARK(BM_DownloadDictionary5000)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
