// Reading a generated EDS of 5,000 objects, from its lines and from its file,
// next to the cost of only reading that file and splitting it into lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/GeneratedEds.h"
#include "od/EdsReader.h"
#include "util/TextLines.h"

namespace {

using Clock = std::chrono::steady_clock;

// The generated file, written once into the temporary folder.
const std::string& GeneratedEdsFile()
{
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("tessaline-bench-" + std::to_string(::getpid()) + ".eds")).string();
        std::ofstream out(file, std::ios::binary);
        for (const std::string& line : GeneratedEds(5000))
            out << line << "\r\n";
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

// Each iteration first reads the file into lines (the reference), then reads
// it as an EDS; only the EDS reading is the iteration's time. Taking both in
// turn keeps the ratio fair on a busy machine.
void BM_ReadEdsFile5000(benchmark::State& state)
{
    static RemoveGeneratedFile cleanup;
    const std::string& path = GeneratedEdsFile();
    double referenceSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            // Freed before the EDS reading starts, so both begin alike.
            TextLines lines;
            LoadTextLines(path, lines);
            benchmark::DoNotOptimize(lines.data());
        }
        const auto split = Clock::now();
        Dictionary dictionary;
        const EdsReadResult result = ParseEdsFile(path, dictionary);
        const auto end = Clock::now();
        if (!result.Ok || result.ObjectCount != 5000) {
            state.SkipWithError("the generated EDS did not read as 5000 objects");
            break;
        }
        const double read = std::chrono::duration<double>(end - split).count();
        state.SetIterationTime(read);
        readSeconds += read;
        referenceSeconds += std::chrono::duration<double>(split - start).count();
    }
    if (state.iterations() > 0 && referenceSeconds > 0) {
        state.counters["split_ms"] = referenceSeconds * 1e3 / static_cast<double>(state.iterations());
        state.counters["ratio"] = readSeconds / referenceSeconds;
    }
}

}  // namespace

BENCHMARK(BM_ParseEdsLines5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEdsFile5000)->UseManualTime()->Unit(benchmark::kMillisecond);
