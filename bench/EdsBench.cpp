// Reading generated EDS files of 5,000 objects, from lines and from files,
// next to the cost of only reading the same file and splitting it into views:
// one plain section per object, and one shaped like the files drives ship
// (records with their sub-entries, the usual keys of every entry).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/EdsBenchSupport.h"
#include "od/EdsReader.h"
#include "util/TextLines.h"

namespace {

// The generated files, written once each into the temporary folder and
// removed at exit.
std::string BenchFilePath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("tessaline-bench-" + std::to_string(::getpid()) + "-" + name + ".eds"))
        .string();
}

struct GeneratedFile {
    std::string Path;
    explicit GeneratedFile(const char* name, const std::vector<std::string>& lines) : Path(BenchFilePath(name))
    {
        WriteEdsFile(Path, lines);
    }
    ~GeneratedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(Path, ignored);
    }
};

const std::string& GeneratedEdsFile()
{
    static const GeneratedFile file("plain", GeneratedEds(5000));
    return file.Path;
}

const std::string& RealShapedEdsFile()
{
    static const GeneratedFile file("real-shaped", GeneratedRealShapedEds(5000));
    return file.Path;
}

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
    const std::string& path = GeneratedEdsFile();
    MeasureAgainstSplitting(state, path, [&] {
        Dictionary dictionary;
        const EdsReadResult result = ParseEdsFile(path, dictionary);
        return result.Ok && result.ObjectCount == 5000;
    });
}

void BM_ReadRealShapedEdsFile5000(benchmark::State& state)
{
    const std::string& path = RealShapedEdsFile();
    const int entries = RealShapedEntries(5000);
    MeasureAgainstSplitting(state, path, [&] {
        Dictionary dictionary;
        const EdsReadResult result = ParseEdsFile(path, dictionary);
        return result.Ok && result.ObjectCount == entries;
    });
}

}  // namespace

BENCHMARK(BM_ParseEdsLines5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEdsFile5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRealShapedEdsFile5000)->UseManualTime()->Unit(benchmark::kMillisecond);
