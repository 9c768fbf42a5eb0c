// Reading a generated EDS of 5,000 objects from its lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "od/EdsReader.h"

namespace {

// Five kinds of object in turn: plain integers, limited ones, 64-bit ones,
// floats and texts, each in its own section with the usual keys.
std::vector<std::string> GeneratedEds(int objects)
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
