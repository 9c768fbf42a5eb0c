// Language files on any text. Every language block the file names is read
// with the keys its lines hold, both ways of matching a key: each caption
// belongs to a key asked for and is the quoted value of a line of the block
// that holds the key. The quoted-value readers on every line give a part of
// the line, and a configuration value written back reads the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/LanguageFile.h"

namespace {

void CheckQuotedValues(const std::string& line)
{
    const std::string quoted = GetQuotedValue(line);
    if (line.find(quoted) == std::string::npos)
        std::abort();
    if (std::count(line.begin(), line.end(), '"') >= 2 && quoted.find('"') != std::string::npos)
        std::abort();

    const std::string value = ConfigQuotedValue(line);
    if (value.find_first_of("\";") != std::string::npos || line.find(value) == std::string::npos)
        std::abort();
    if (ConfigQuotedValue("Name = \"" + value + "\";") != value)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> keys;
    std::vector<std::string> packs{""};
    for (const std::string& line : lines) {
        CheckQuotedValues(line);
        const size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0 && keys.size() < 32)
            keys.emplace_back(Trim(std::string_view(line).substr(0, equals)));
        if (StartsWith(line, "Language.") && packs.size() < 4)
            packs.emplace_back(Trim(std::string_view(line).substr(9)));
    }
    for (const std::string& pack : packs) {
        const TextLines block = SelectLanguageBlock(lines, pack);
        for (const std::string& line : block)
            if (line.find('=') == std::string::npos)
                std::abort();
        for (const KeyMatch match : {KeyMatch::AtLineStart, KeyMatch::Anywhere}) {
            const auto captions = ReadLanguageCaptions(lines, pack, keys, match);
            // Captions come in line order, so each is found at or after the previous one's line.
            size_t at = 0;
            for (const LanguageCaption& caption : captions) {
                if (caption.Key >= keys.size())
                    std::abort();
                const std::string& key = keys[caption.Key];
                while (at < block.size() &&
                       !((match == KeyMatch::AtLineStart ? StartsWith(block[at], key) : Contains(block[at], key)) &&
                         GetQuotedValue(block[at]) == caption.Text))
                    ++at;
                if (at == block.size())
                    std::abort();
            }
        }
    }
    return 0;
}
