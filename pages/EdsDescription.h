// How a page describes an object: the object list lines that name the
// objects, the lines of an object's sections in the EDS file, and the cells
// of a grid row that those lines fill.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pages/PageRows.h"
#include "util/HexText.h"
#include "util/TextLines.h"

// " (UNSIGNED32)" for 7; empty for a code without a name.
std::string_view DataTypeAnnotation(long code);
std::string_view ObjectTypeAnnotation(long code);
// The line followed by the annotation of its DataType or ObjectType value.
std::string AnnotateEdsLine(const std::string& line);

// One line of an object list: "6040 [00]" names index 0x6040, subindex 0.
struct ObjectListLine {
    std::string IndexText; // before the first "[", trimmed
    std::string SubText;   // between that "[" and the next "]", unchanged
    uint32_t Index = 0;
    uint32_t SubIndex = 0;
    bool Valid = false; // both texts read as hexadecimal
};
ObjectListLine ParseObjectListLine(const std::string& line);

// The annotated lines of every EDS section of (index, subindex), in file
// order; `out` is emptied first. Scans the whole file on each call.
void ExtractEdsObject(uint32_t index, uint32_t subIndex, const TextLines& edsLines, TextLines& out);

// The sections of one EDS file, found once, giving the same lines as
// ExtractEdsObject without rescanning the file for every object.
class EdsSectionIndex {
public:
    explicit EdsSectionIndex(const TextLines& edsLines);
    void Extract(uint32_t index, uint32_t subIndex, TextLines& out) const;

private:
    struct Range {
        size_t First, End; // annotated lines [First, End)
    };
    TextLines m_annotated;
    std::map<uint32_t, std::vector<Range>> m_sections; // key: index << 8 | subindex
};

// Writes Name, Access, Type, Min and Max of a row from description lines; a
// cell that no line names keeps its text.
void FillDescriptionCells(GridRow& row, const TextLines& lines);
void FillDescriptionCells(PageRows& rows, int row, const TextLines& lines);
