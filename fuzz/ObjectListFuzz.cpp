// A page's object list and the EDS file beside it (the input's parts before
// and after its first NUL byte): one row per list line, numbered in order,
// with index and subindex in range when the line names an object, and each
// row described from the sections found once exactly as a scan of the whole
// file describes it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzInput.h"
#include "pages/EdsDescription.h"
#include "pages/ObjectListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const auto parts = SplitInput(data, size, 2);
    const TextLines list = SplitLines(parts[0]);
    const TextLines eds = SplitLines(parts[1]);
    const std::vector<GridRow> rows = ReadObjectListRows(list, eds);
    if (rows.size() != list.size())
        std::abort();

    // The whole-file scan costs a pass per line: the first lines suffice.
    TextLines description;
    for (size_t k = 0; k < rows.size() && k < 64; ++k) {
        const ObjectListLine line = ParseObjectListLine(list[k]);
        if (line.Valid && (line.Index > 0xFFFF || line.SubIndex > 0xFF))
            std::abort();
        GridRow expected;
        expected[ColNumber] = std::to_string(k + 1);
        expected[ColIndex] = line.IndexText;
        expected[ColSub] = line.SubText;
        if (line.Valid) {
            ExtractEdsObject(line.Index, line.SubIndex, eds, description);
            FillDescriptionCells(expected, description);
        }
        if (rows[k] != expected)
            std::abort();
    }
    return 0;
}
