// Reading a generated EDS of 5,000 objects, from its lines and from its file,
// next to the cost of only reading that file and splitting it into lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/EdsBenchSupport.h"
#include "od/EdsReader.h"
#include "util/TextLines.h"

namespace {

// The generated file, written once into the temporary folder.
const std::string& GeneratedEdsFile()
{
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("tessaline-bench-" + std::to_string(::getpid()) + ".eds")).string();
        WriteGeneratedEds(file);
        return file;
    }();
    return path;
}

struct RemoveGeneratedFile {
    ~RemoveGeneratedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(GeneratedEdsFile(), ignored);
    }
};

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

void BM_ReadEdsFile5000(benchmark::State& state)
{
    static RemoveGeneratedFile cleanup;
    const std::string& path = GeneratedEdsFile();
    MeasureAgainstSplitting(state, path, [&] {
        Dictionary dictionary;
        const EdsReadResult result = ParseEdsFile(path, dictionary);
        return result.Ok && result.ObjectCount == 5000;
    });
}

}  // namespace

BENCHMARK(BM_ParseEdsLines5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEdsFile5000)->UseManualTime()->Unit(benchmark::kMillisecond);
