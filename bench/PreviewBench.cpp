// Opening the dictionary preview on the generated 5,000-object EDS: a new
// preview window filled from LoadedDictionary and shown (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <memory>

#include "bench/BenchApplication.h"
#include "bench/EdsBenchSupport.h"
#include "od/EdsReader.h"
#include "tools/ODpreviewWindow.h"
#include "tools/ODupdateWindow.h"

namespace {

void BM_PreviewOpen5000(benchmark::State& state)
{
    BenchApplication();
    Dictionary dictionary;
    if (!ParseEdsLines(GeneratedEds(5000), "bench.eds", dictionary).Ok) {
        state.SkipWithError("the generated EDS did not read");
        return;
    }
    // The preview reads the dictionary through this global, so it is set before the loop and
    // cleared again before the local dictionary goes out of scope.
    LoadedDictionary = &dictionary;
    for (auto _ : state) {
        auto preview = std::make_unique<TWindowODpreview>();
        preview->FormCreate();
        preview->show();
        preview->FormActivate();
        // Pending events run inside the timed region, so work queued by show() counts toward each
        // iteration.
        QApplication::processEvents();
        if (preview->ODpreviewGrid->rowCount() != 5000)
            state.SkipWithError("the preview did not show 5000 rows");
        // The window's destruction is kept out of the timing, so only creating, filling and
        // showing are measured.
        state.PauseTiming();
        preview.reset();
        state.ResumeTiming();
    }
    LoadedDictionary = nullptr;
}

}  // namespace

BENCHMARK(BM_PreviewOpen5000)->UseRealTime()->Unit(benchmark::kMillisecond);
