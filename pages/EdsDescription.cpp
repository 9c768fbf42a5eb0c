/*
 * Turns the lines of an EDS text into readable descriptions: DataType and ObjectType lines get a
 * type name appended, looked up by code. The lines of an object's sections are extracted by index
 * and subindex, and a grid row's cells are filled from key=value lines. ExtractEdsObject scans the
 * whole text on every call. EdsSectionIndex annotates once and maps each index and subindex to the
 * line ranges of its sections, so each Extract only copies.
 */
#include "pages/EdsDescription.h"

#include <array>
#include <cctype>
#include <utility>

#include "od/EdsSections.h"
#include "util/HexText.h"

namespace {

// Each code maps to the text appended to the line, with its leading blank; a code not listed gets
// no name.
constexpr std::array<std::pair<long, std::string_view>, 29> DataTypeNames{{
    {0x01, " (BOOLEAN)"},         {0x02, " (INTEGER8)"},     {0x03, " (INTEGER16)"},      {0x04, " (INTEGER32)"},
    {0x05, " (UNSIGNED8)"},       {0x06, " (UNSIGNED16)"},   {0x07, " (UNSIGNED32)"},     {0x08, " (REAL32)"},
    {0x09, " (VISEBLE STRING)"},  {0x0A, " (OCTET STRING)"}, {0x0B, " (UNICODE STRING)"}, {0x0C, " (TIME OF DAY)"},
    {0x0D, " (TIME DIFFERENCE)"}, {0x0F, " (DOMAIN)"},       {0x10, " (INTEGER24)"},      {0x11, " (REAL64)"},
    {0x12, " (INTEGER40)"},       {0x13, " (INTEGER48)"},    {0x14, " (INTEGER56)"},      {0x15, " (INTEGER64)"},
    {0x16, " (UNSIGNED24)"},      {0x18, " (UNSIGNED40)"},   {0x19, " (UNSIGNED48)"},     {0x1A, " (UNSIGNED56)"},
    {0x1B, " (UNSIGNED64)"},      {0x20, " (PDO COMM PAR)"}, {0x21, " (PDO MAPPING)"},    {0x22, " (SDO PARAMETER)"},
    {0x23, " (IDENTITY)"},
}};

constexpr std::array<std::pair<long, std::string_view>, 7> ObjectTypeNames{{
    {0, " (NULL)"},
    {2, " (DOMAIN)"},
    {5, " (DEFTYPE)"},
    {6, " (DEFSTRUCT)"},
    {7, " (VAR)"},
    {8, " (ARRAY)"},
    {9, " (RECORD)"},
}};

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Leading blanks, an optional sign, decimal digits: false without a digit.
bool ReadDecimal(std::string_view text, long& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlankChar(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digitsStart = i;
    long result = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Digits past the cap are still consumed but no longer added, which keeps the long from
        // overflowing: "1234567890" stops at 123456789 after nine digits, a value no table lists.
        if (result < 100000000) // beyond every code: stays without a name
            result = result * 10 + (text[i] - '0');
        ++i;
    }
    // An empty text, blanks alone, or a sign with no digit after it read as nothing.
    if (i == digitsStart)
        return false;
    value = negative ? -result : result;
    return true;
}

// The value of a key=value line: after the first "=", trimmed; the whole
// line when it has no "=".
std::string LineValue(const std::string& line)
{
    // For "DataType=0x0007" the value is "0x0007".
    const size_t equals = line.find('=');
    return std::string(Trim(equals == std::string::npos ? std::string_view(line) : std::string_view(line).substr(equals + 1)));
}

// A code as the annotation reads it: with "0x" anywhere, the text after its
// first two characters as up to `hexDigits` hexadecimal digits; otherwise a
// decimal number.
bool ReadTypeCode(const std::string& line, int hexDigits, long& code)
{
    const std::string value = LineValue(line);
    // The two characters skipped are the first two, wherever the "0x" lies: "0x0007" leaves
    // "0007", read as hexadecimal 7.
    if (value.find("0x") != std::string::npos) {
        uint32_t hex = 0;
        if (value.size() < 2 || !ScanHexField(std::string_view(value).substr(2), hexDigits, hex))
            return false;
        code = static_cast<long>(hex);
        return true;
    }
    return ReadDecimal(value, code);
}

template <size_t N> std::string_view Lookup(const std::array<std::pair<long, std::string_view>, N>& table, long code)
{
    for (const auto& [key, name] : table)
        if (key == code)
            return name;
    return {};
}

} // namespace

std::string_view DataTypeAnnotation(long code)
{
    return Lookup(DataTypeNames, code);
}

std::string_view ObjectTypeAnnotation(long code)
{
    return Lookup(ObjectTypeNames, code);
}

std::string AnnotateEdsLine(const std::string& line)
{
    std::string_view annotation;
    long code = 0;
    // ObjectType codes are read as one hex digit, DataType codes as up to four.
    if (Contains(line, "ObjectType") && ReadTypeCode(line, 1, code))
        annotation = ObjectTypeAnnotation(code);
    // A data type name wins over an object type name; no name keeps it.
    if (Contains(line, "DataType") && ReadTypeCode(line, 4, code) && !DataTypeAnnotation(code).empty())
        annotation = DataTypeAnnotation(code);
    // "DataType=0x0007" becomes "DataType=0x0007 (UNSIGNED32)"; a line with no name comes back
    // unchanged.
    return line + std::string(annotation);
}

ObjectListLine ParseObjectListLine(const std::string& line)
{
    ObjectListLine parsed;
    // The text before '[' is the index and the text after it the subindex: "1018[02]" gives 0x1018
    // and 2. Without ']' the subindex runs to the line's end, and Valid needs both fields to scan.
    const size_t open = line.find('[');
    if (open == std::string::npos)
        return parsed;
    parsed.IndexText = Trim(std::string_view(line).substr(0, open));
    const size_t close = line.find(']', open + 1);
    parsed.SubText = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    parsed.Valid = ScanHexField(parsed.IndexText, 4, parsed.Index) && ScanHexField(parsed.SubText, 2, parsed.SubIndex);
    return parsed;
}

void ExtractEdsObject(uint32_t index, uint32_t subIndex, const TextLines& edsLines, TextLines& out)
{
    out.clear();
    size_t i = 0;
    while (i < edsLines.size()) {
        ObjectAddress section;
        // A section's body is every line up to the next line that starts with '['.
        if (ReadObjectSectionHeader(edsLines[i], section) && section.Index == index && section.SubIndex == subIndex) {
            ++i;
            while (i < edsLines.size() && !StartsWith(edsLines[i], "["))
                out.push_back(AnnotateEdsLine(edsLines[i++]));
            continue; // the next header may open another section of the same object
        }
        ++i;
    }
}

EdsSectionIndex::EdsSectionIndex(const TextLines& edsLines)
{
    // Header lines stay unannotated, so that m_annotated matches edsLines line for line and one
    // range indexes both.
    m_annotated.reserve(edsLines.size());
    for (const std::string& line : edsLines)
        m_annotated.push_back(StartsWith(line, "[") ? line : AnnotateEdsLine(line));
    for (size_t i = 0; i < edsLines.size(); ++i) {
        ObjectAddress section;
        if (!ReadObjectSectionHeader(edsLines[i], section))
            continue;
        size_t end = i + 1;
        while (end < edsLines.size() && !StartsWith(edsLines[end], "["))
            ++end;
        // The key packs the index above an 8-bit subindex: 0x1018 subindex 2 gives 0x101802. A
        // range runs from the line after the header to the next header, exclusive; repeated
        // sections of one object append in file order.
        m_sections[uint32_t(section.Index) << 8 | section.SubIndex].push_back({i + 1, end});
    }
}

void EdsSectionIndex::Extract(uint32_t index, uint32_t subIndex, TextLines& out) const
{
    out.clear();
    // Wider values would pack onto another object's key: index 0x1017 with subindex 0x100 gives
    // 0x101800, the key of 0x1018 subindex 0.
    if (index > 0xFFFF || subIndex > 0xFF)
        return;
    const auto found = m_sections.find(index << 8 | subIndex);
    if (found == m_sections.end())
        return;
    for (const Range& range : found->second)
        out.insert(out.end(), m_annotated.begin() + static_cast<long>(range.First),
                   m_annotated.begin() + static_cast<long>(range.End));
}

void FillDescriptionCells(GridRow& row, const TextLines& lines)
{
    for (const std::string& line : lines) {
        const std::string lower = ToLower(line);
        const std::string value = LineValue(line);
        // The word is sought anywhere in the lowercased line, key or value, and a later matching
        // line overwrites an earlier one.
        if (Contains(lower, "parametername"))
            row[ColName] = value;
        if (Contains(lower, "accesstype"))
            row[ColAccess] = ToUpper(value);
        // The type cell takes the text inside the first parentheses, normally the annotation:
        // "DataType=0x0007 (UNSIGNED32)" gives "UNSIGNED32". A line without ')' empties the cell.
        if (Contains(lower, "datatype")) {
            const size_t open = line.find('(');
            const std::string_view inner =
                Trim(open == std::string::npos ? std::string_view(line) : std::string_view(line).substr(open + 1));
            const size_t close = inner.find(')');
            row[ColType] = close == std::string_view::npos ? std::string_view() : Trim(inner.substr(0, close));
        }
        if (Contains(lower, "lowlimit"))
            row[ColMin] = value;
        if (Contains(lower, "highlimit"))
            row[ColMax] = value;
    }
}

void FillDescriptionCells(PageRows& rows, int row, const TextLines& lines)
{
    // Row 0 and rows past the end are left alone; a row is copied, filled and written back whole.
    if (row <= 0 || row >= rows.RowCount())
        return;
    GridRow cells = rows.Row(row);
    FillDescriptionCells(cells, lines);
    rows.SetRow(row, cells);
}
