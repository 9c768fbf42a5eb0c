/*
 * Turns a page's object list and the EDS file beside it into grid rows. LoadObjectListRows reads
 * the list first and reads the EDS file only when that worked, so the status names the first file
 * that failed. It then hands both to ReadObjectListRows, which indexes the EDS sections once and
 * fills each row from them. A memory failure at any stage ends as NoMemory with no rows.
 */
#include "pages/ObjectListFile.h"

#include <new>

#include "pages/EdsDescription.h"

std::string EdsPathOfObjectList(const std::string& objectListPath)
{
    const size_t slash = objectListPath.find_last_of('/');
    // "a/b/X.ol" gives "a/b.eds"; a path without a slash gives just ".eds".
    return (slash == std::string::npos ? std::string() : objectListPath.substr(0, slash)) + ".eds";
}

std::vector<GridRow> ReadObjectListRows(const TextLines& objectList, const TextLines& edsLines)
{
    // Built once, so each list line costs a lookup instead of a scan of the whole file.
    const EdsSectionIndex sections(edsLines);
    std::vector<GridRow> rows;
    rows.reserve(objectList.size());
    TextLines description;
    for (size_t k = 0; k < objectList.size(); ++k) {
        const ObjectListLine line = ParseObjectListLine(objectList[k]);
        GridRow cells;
        // Numbered from 1, matching the grid rows below the header row.
        cells[ColNumber] = std::to_string(k + 1);
        cells[ColIndex] = line.IndexText;
        cells[ColSub] = line.SubText;
        // A line that names no object is neither polled nor written.
        if (line.Valid) {
            sections.Extract(line.Index, line.SubIndex, description);
            FillDescriptionCells(cells, description);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

namespace {
// A file's read status as the status of the whole load; `unreadable` names the file.
ObjectListStatus ReadInto(const std::string& path, TextLines& lines, ObjectListStatus unreadable)
{
    switch (ReadTextFile(path, lines)) {
    case TextFileStatus::Read:
        return ObjectListStatus::Read;
    case TextFileStatus::Unreadable:
        return unreadable;
    case TextFileStatus::NoMemory:
        break;
    }
    return ObjectListStatus::NoMemory;
}
}  // namespace

ObjectListStatus LoadObjectListRows(const std::string& objectListPath, std::vector<GridRow>& rows)
{
    rows.clear();
    TextLines objectList, eds;
    ObjectListStatus status = ReadInto(objectListPath, objectList, ObjectListStatus::ListUnreadable);
    if (status == ObjectListStatus::Read)
        status = ReadInto(EdsPathOfObjectList(objectListPath), eds, ObjectListStatus::EdsUnreadable);
    if (status != ObjectListStatus::Read)
        return status;
    try {
        rows = ReadObjectListRows(objectList, eds);
    } catch (const std::bad_alloc&) {
        rows.clear();
        return ObjectListStatus::NoMemory;
    }
    return ObjectListStatus::Read;
}
