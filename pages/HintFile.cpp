/*
 * Finds a hint entry by its exact header text and copies the lines of its body.
 */
#include "pages/HintFile.h"

#include "pages/ValueEntry.h"

bool FindHintText(const TextLines& lines, uint32_t index, uint32_t subIndex, const std::string& languagePack,
                  TextLines& text)
{
    text.clear();
    // Index 0x6040 and subindex 1 give "[6040][01][" followed by the language; any text after the
    // header on that line is ignored.
    const std::string header = "[" + UpperHex(index, 4) + "][" + UpperHex(subIndex, 2) + "][" + languagePack + "]";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i], header))
            continue;
        // Without a line beginning with "[end]", the body runs to the end of the file.
        for (size_t k = i + 1; k < lines.size() && !StartsWith(lines[k], "[end]"); ++k)
            text.push_back(lines[k]);
        return true;
    }
    return false;
}
