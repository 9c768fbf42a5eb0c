// What the EDS benchmarks share: the generated EDS of 5,000 objects, and
// timing a reading next to reading the file and splitting it into views.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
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

// An EDS shaped like the ones drives ship: the file and device sections, the
// object lists, then `objects` objects from 0x2000 on, two in five of them
// records ([XXXX] with SubNumber, then six sub-entries), the others plain
// variables. Every entry has the usual keys in the usual order; one entry in
// five has limits. 5,000 objects give 17,000 sections, 15,000 entries and
// about 141,000 lines.
inline constexpr int RealShapedSubEntries = 6;
inline bool RealShapedRecord(int object) { return object % 5 == 1 || object % 5 == 3; }
// The entries such a file reads as: a record's header and its sub0 are one.
inline int RealShapedEntries(int objects)
{
    int entries = 0;
    for (int i = 0; i < objects; ++i)
        entries += RealShapedRecord(i) ? RealShapedSubEntries : 1;
    return entries;
}

inline std::vector<std::string> GeneratedRealShapedEds(int objects)
{
    std::vector<std::string> lines = {
        "[FileInfo]", "FileName=bench-real.eds", "FileVersion=1", "FileRevision=2", "EDSVersion=4.0",
        "Description=Generated data sheet of a bench drive", "CreationTime=09:00AM", "CreationDate=03-14-2024",
        "CreatedBy=Bench maker", "", "[DeviceInfo]", "VendorName=Bench maker", "VendorNumber=0x1A2B",
        "ProductName=Bench drive", "ProductNumber=0x00C4", "RevisionNumber=0x00010003", "BaudRate_125=1",
        "BaudRate_250=1", "BaudRate_500=1", "BaudRate_1000=1", "SimpleBootUpSlave=1", "Granularity=8",
        "NrOfRXPDO=4", "NrOfTXPDO=4", "", "[DummyUsage]", "Dummy0001=0", "Dummy0002=1", "Dummy0005=1", "",
        "[Comments]", "Lines=1", "Line1=Generated for the reading benchmark.", "", "[MandatoryObjects]",
        "SupportedObjects=0", "", "[ManufacturerObjects]"};
    char text[96];
    lines.emplace_back("SupportedObjects=" + std::to_string(objects));
    for (int i = 0; i < objects; ++i) {
        std::snprintf(text, sizeof text, "%d=0x%04X", i + 1, 0x2000 + i);
        lines.emplace_back(text);
    }
    lines.emplace_back("");

    // The keys of one entry, in the order real files give them.
    int entry = 0;
    auto addEntry = [&](const std::string& header, const std::string& name) {
        lines.push_back(header);
        lines.push_back("ParameterName=" + name);
        lines.emplace_back("ObjectType=0x7");
        switch (entry % 8) {
        case 0:
            lines.emplace_back("DataType=0x0007");
            lines.emplace_back("AccessType=rw");
            std::snprintf(text, sizeof text, "DefaultValue=0x%08X", entry * 7919u);
            lines.emplace_back(text);
            break;
        case 1:
            lines.emplace_back("DataType=0x0006");
            lines.emplace_back("AccessType=rww");
            lines.emplace_back("DefaultValue=" + std::to_string(entry % 60000));
            break;
        case 2:
            lines.emplace_back("DataType=0x0004");
            lines.emplace_back("AccessType=rw");
            lines.emplace_back("DefaultValue=-" + std::to_string(entry * 13));
            break;
        case 3:
            lines.emplace_back("DataType=0x0005");
            lines.emplace_back("AccessType=ro");
            lines.emplace_back("DefaultValue=0x" + std::to_string(entry % 10) + "0");
            break;
        case 4:
            lines.emplace_back("DataType=0x0003");
            lines.emplace_back("AccessType=rw");
            lines.emplace_back("DefaultValue=" + std::to_string(entry % 30000 - 15000));
            break;
        case 5:
            lines.emplace_back("DataType=0x0008");
            lines.emplace_back("AccessType=rw");
            lines.emplace_back("DefaultValue=" + std::to_string(entry % 1000) + ".25");
            break;
        case 6:
            lines.emplace_back("DataType=0x0009");
            lines.emplace_back("AccessType=const");
            lines.emplace_back("DefaultValue=Text value " + std::to_string(entry));
            break;
        default:
            lines.emplace_back("DataType=0x0001");
            lines.emplace_back("AccessType=rw");
            lines.emplace_back("DefaultValue=1");
            break;
        }
        if (entry % 5 == 2) {
            lines.emplace_back("LowLimit=0");
            lines.emplace_back("HighLimit=" + std::to_string(100 + entry % 100));
        }
        lines.emplace_back(entry % 3 == 0 ? "PDOMapping=1" : "PDOMapping=0");
        lines.emplace_back("");
        ++entry;
    };

    for (int i = 0; i < objects; ++i) {
        const int index = 0x2000 + i;
        if (RealShapedRecord(i)) {
            std::snprintf(text, sizeof text, "[%04X]", index);
            lines.emplace_back(text);
            lines.emplace_back("ParameterName=Record " + std::to_string(i));
            lines.emplace_back("ObjectType=0x9");
            lines.emplace_back("SubNumber=" + std::to_string(RealShapedSubEntries));
            lines.emplace_back("");
            for (int sub = 0; sub < RealShapedSubEntries; ++sub) {
                std::snprintf(text, sizeof text, "[%04Xsub%X]", index, sub);
                if (sub == 0) {
                    // The highest sub-index, as every record has it.
                    lines.emplace_back(text);
                    lines.emplace_back("ParameterName=Highest sub-index supported");
                    lines.emplace_back("ObjectType=0x7");
                    lines.emplace_back("DataType=0x0005");
                    lines.emplace_back("AccessType=ro");
                    lines.emplace_back("DefaultValue=" + std::to_string(RealShapedSubEntries - 1));
                    lines.emplace_back("PDOMapping=0");
                    lines.emplace_back("");
                } else {
                    addEntry(text, "Record " + std::to_string(i) + " value " + std::to_string(sub));
                }
            }
        } else {
            std::snprintf(text, sizeof text, "[%04X]", index);
            addEntry(text, "Parameter " + std::to_string(i));
        }
    }
    return lines;
}

// An EDS written as a file, with CR LF line ends.
inline void WriteEdsFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines)
        out << line << "\r\n";
}

// The generated EDS written as a file.
inline void WriteGeneratedEds(const std::string& path) { WriteEdsFile(path, GeneratedEds(5000)); }

// The least a reading of the file must do, and the reference of the EDS
// readings: read the file and split it into views of its text. One search
// for each LF, the CR before it dropped, as the generated files end every
// line in CR LF; the list of views is made once, at the most lines such a
// file can hold (one per two bytes). Returns the number of lines.
inline size_t ReadAndSplitIntoViews(const std::string& path)
{
    std::string text;
    if (!LoadTextFile(path, text))
        return 0;
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 2 + 1);
    const char* const data = text.data();
    const size_t size = text.size();
    for (size_t begin = 0; begin < size;) {
        const void* found = std::memchr(data + begin, '\n', size - begin);
        const size_t lf = found == nullptr ? size : static_cast<size_t>(static_cast<const char*>(found) - data);
        const size_t end = lf > begin && data[lf - 1] == '\r' ? lf - 1 : lf;
        lines.emplace_back(data + begin, end - begin);
        begin = lf + 1;
    }
    benchmark::DoNotOptimize(lines.data());
    return lines.size();
}

// Each iteration first reads the file at `path` and splits it into views
// (the reference, timed apart and freed again), then runs `measure`, whose
// time alone is the iteration's. Taking both in turn keeps the ratio fair on
// a busy machine. `measure` returns false when its result is wrong.
template <typename Measure>
void MeasureAgainstSplitting(benchmark::State& state, const std::string& path, Measure measure)
{
    using Clock = std::chrono::steady_clock;
    double referenceSeconds = 0, measuredSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (ReadAndSplitIntoViews(path) == 0) {
            state.SkipWithError("the file did not read");
            return;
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
