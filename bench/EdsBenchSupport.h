// What the EDS benchmarks share: the generated EDS of 5,000 objects, and
// timing a reading next to reading the file and splitting it into lines.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "util/TextLines.h"

// Five kinds of object in turn: plain integers, limited ones, 64-bit ones,
// floats and texts, each in its own section with the usual keys.
inline std::vector<std::string> GeneratedEds(int objects)
{
    std::vector<std::string> lines = {"[FileInfo]", "FileName=bench.eds", "", "[DeviceInfo]",
                                      "VendorName=Bench maker", "ProductName=Bench drive", ""};
    char text[64];
    for (int i = 0; i < objects; ++i) {
        const int index = 0x2000 + i / 8;
        const int sub = i % 8;
        std::snprintf(text, sizeof text, "[%04Xsub%X]", index, sub);
        lines.emplace_back(text);
        std::snprintf(text, sizeof text, "ParameterName=Parameter %d", i);
        lines.emplace_back(text);
        lines.emplace_back("ObjectType=0x7");
        switch (i % 5) {
        case 0:
            lines.emplace_back("DataType=0x0007");
            lines.emplace_back("AccessType=rw");
            lines.emplace_back("DefaultValue=0x12345678");
            break;
        case 1:
            lines.emplace_back("DataType=0x0006");
            lines.emplace_back("AccessType=rw");
            lines.emplace_back("DefaultValue=1500");
            lines.emplace_back("LowLimit=100");
            lines.emplace_back("HighLimit=3000");
            break;
        case 2:
            lines.emplace_back("DataType=0x0015");
            lines.emplace_back("AccessType=ro");
            lines.emplace_back("DefaultValue=-123456789012");
            break;
        case 3:
            lines.emplace_back("DataType=0x0008");
            lines.emplace_back("AccessType=rww");
            lines.emplace_back("DefaultValue=3.25");
            break;
        default:
            lines.emplace_back("DataType=0x0009");
            lines.emplace_back("AccessType=const");
            lines.emplace_back("DefaultValue=Bench text");
            break;
        }
        lines.emplace_back("PDOMapping=0");
        lines.emplace_back("");
    }
    return lines;
}

// The generated EDS written as a file, with CR LF line ends.
inline void WriteGeneratedEds(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : GeneratedEds(5000))
        out << line << "\r\n";
}

// Each iteration first reads the file at `path` into lines (the reference,
// timed apart and freed again), then runs `measure`, whose time alone is the
// iteration's. Taking both in turn keeps the ratio fair on a busy machine.
// `measure` returns false when its result is wrong.
template <typename Measure>
void MeasureAgainstSplitting(benchmark::State& state, const std::string& path, Measure measure)
{
    using Clock = std::chrono::steady_clock;
    double referenceSeconds = 0, measuredSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            TextLines lines;
            LoadTextLines(path, lines);
            benchmark::DoNotOptimize(lines.data());
        }
        const auto measureStart = Clock::now();
        const bool right = measure();
        const auto end = Clock::now();
        if (!right) {
            state.SkipWithError("wrong result");
            return;
        }
        const double measured = std::chrono::duration<double>(end - measureStart).count();
        state.SetIterationTime(measured);
        measuredSeconds += measured;
        referenceSeconds += std::chrono::duration<double>(measureStart - start).count();
    }
    if (state.iterations() > 0 && referenceSeconds > 0) {
        state.counters["split_ms"] = referenceSeconds * 1e3 / static_cast<double>(state.iterations());
        state.counters["ratio"] = measuredSeconds / referenceSeconds;
    }
}
