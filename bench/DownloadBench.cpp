// A whole dictionary download of the generated 5,000-object EDS into the
// simulated drive on a pseudo-terminal: clear, every object, save, reboot.
// Compare its items per second with BM_ReadObject's of the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/GeneratedEds.h"
#include "link/DictionaryDownload.h"
#include "link/Vorxmaster.h"
#include "od/EdsReader.h"
#include "sim/SimulatedPort.h"

namespace {

void BM_DownloadDictionary5000(benchmark::State& state)
{
    Dictionary dictionary;
    if (!ParseEdsLines(GeneratedEds(5000), "bench.eds", dictionary).Ok) {
        state.SkipWithError("the generated EDS did not read");
        return;
    }
    SimulatedPort port("vbench1");
    std::string message;
    if (!port.Start(std::string(TESSALINE_SOURCE_DIR) + "/tests/sim/drive.eds", &message)) {
        state.SkipWithError(("no simulated drive: " + message).c_str());
        return;
    }
    Vorxmaster link;
    if (!link.OpenPort(port.Name16())) {
        state.SkipWithError("cannot open the simulated drive's port");
        return;
    }
    link.InitPort();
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
