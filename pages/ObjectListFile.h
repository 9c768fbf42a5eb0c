// A page's object list, dictionary/<VID4><PID4>/<X>.ol, one object per line
// ("6040 [00]"), described by the drive type's EDS file
// dictionary/<VID4><PID4>.eds: the grid rows a page shows for it.
#pragma once

#include <string>
#include <vector>

#include "pages/PageRows.h"
#include "util/TextLines.h"

// The EDS file beside an object list: its folder's path followed by ".eds".
std::string EdsPathOfObjectList(const std::string& objectListPath);

// Row k+1 of the grid for object list line k: its number, index and
// subindex texts, and, when the line names an object, the cells the
// object's EDS lines describe. A line that names no object stays a numbered
// row with nothing else.
std::vector<GridRow> ReadObjectListRows(const TextLines& objectList, const TextLines& edsLines);

enum class ObjectListStatus { Read, ListUnreadable, EdsUnreadable, NoMemory };

// Reads both files and makes the rows; never throws.
ObjectListStatus LoadObjectListRows(const std::string& objectListPath, std::vector<GridRow>& rows);
