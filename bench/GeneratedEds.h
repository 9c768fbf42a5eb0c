// A generated EDS file for the benchmarks: objects of every common kind.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Five kinds of object in turn: plain integers, limited ones, 64-bit ones,
// floats and texts, each in its own section with the usual keys.
inline std::vector<std::string> GeneratedEds(int objects)
{
    std::vector<std::string> lines = {"[FileInfo]", "FileName=bench.eds", "", "[DeviceInfo]",
                                      "VendorName=Bench maker", "ProductName=Bench drive", ""};
    char text[64];
    for (int i = 0; i < objects; ++i) {
        // Eight sub-indexes share each index: object 0 gives [2000sub0], and object 9 gives 0x2000
        // + 1 and sub 1, which is [2001sub1].
        const int index = 0x2000 + i / 8;
        const int sub = i % 8;
        // The %04X format pads the index to four hex digits and %X writes the sub-index as one
        // digit, since it stays below 8. snprintf truncates rather than overruns text.
        std::snprintf(text, sizeof text, "[%04Xsub%X]", index, sub);
        lines.emplace_back(text);
        std::snprintf(text, sizeof text, "ParameterName=Parameter %d", i);
        lines.emplace_back(text);
        lines.emplace_back("ObjectType=0x7");
        // The kind repeats every 5 objects and the sub-index every 8. Because 5 and 8 share no
        // factor, each kind meets every sub-index, and the whole pattern repeats every 40 objects.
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
        // An empty line closes each object's section, the same way the FileInfo and DeviceInfo
        // sections end.
        lines.emplace_back("");
    }
    return lines;
}
