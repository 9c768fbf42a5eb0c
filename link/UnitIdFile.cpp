#include "link/UnitIdFile.h"

#include "util/HexText.h"

#include <cstring>
#include <string>

UnitType UnitTypes[MaxUnitTypes];
int UnitTypeCount = 0;

namespace {

// The number after the line's first "0x": the text from there, as long as
// the position of the first ';' counts, trimmed, read as at most four
// hexadecimal digits. The field keeps its value when no digit is there, so
// a line without "0x" or without ';' reads nothing.
void ReadValue(const std::string& line, uint32_t& field)
{
    const size_t x = line.find("0x");
    const size_t semicolon = line.find(';');
    if (x == std::string::npos || semicolon == std::string::npos)
        return;
    const size_t start = x + 2;
    if (start > line.size())
        return;
    const std::string_view text = Trim(std::string_view(line).substr(start, semicolon + 1));
    // Read the way a "%04x" scan does: an optional 0x prefix counts
    // towards the four characters.
    ScanHexField(text, 4, field);
}

}  // namespace

int ParseUnitTypes(const TextLines& lines, UnitType (&types)[MaxUnitTypes])
{
    for (UnitType& type : types)
        type = UnitType{};
    int k = 0;
    size_t i = 0;
    while (i < lines.size() && k < MaxUnitTypes) {
        if (lines[i].empty() || lines[i][0] != '"') {
            ++i;
            continue;
        }
        // The bare name: after the opening quote, up to the next quote (an
        // empty name without one).
        const std::string rest = lines[i].substr(1);
        const size_t close = rest.find('"');
        const std::string name = close == std::string::npos ? std::string() : rest.substr(0, close);
        UnitType& type = types[k];
        std::strncpy(type.DeviceName, name.c_str(), sizeof type.DeviceName - 1);

        // The entry's lines, from the name line (now the bare name) on.
        bool ended = false;
        for (std::string line = name; !ended;) {
            const std::string lower = ToLower(line);
            if (Contains(lower, "vid"))
                ReadValue(line, type.VendorId);
            if (Contains(lower, "pid"))
                ReadValue(line, type.ProductId);
            ended = Contains(lower, "}");
            ++i;
            if (!ended) {
                if (i >= lines.size())
                    break;
                line = lines[i];
            }
        }
        ++k;
    }
    return k;
}
