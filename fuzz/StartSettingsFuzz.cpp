// StartConfig.cfg and TmpConfig.cfg on any text: never more than five
// language records, never an item captioned from a record that is not
// there; and a language chosen and written back into the file is the one
// read from it at the next start.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/StartSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const TextLines lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));

    const StartSettings settings = ReadStartConfig(lines);
    const size_t records = static_cast<size_t>(std::clamp(settings.LanguageCount, 0, MaxLanguageItems));
    if (settings.Languages.size() != records || settings.VisibleLanguageItems < 0 ||
        settings.VisibleLanguageItems > MaxLanguageItems || settings.CaptionedLanguageItems < 0 ||
        settings.CaptionedLanguageItems > static_cast<int>(records) || settings.Logos.size() > lines.size())
        std::abort();

    // Each language of the file written back as the choice; the file's
    // own choice too. Start-up takes the last "LanguagePack" line and a
    // choice rewrites the first line holding it: they agree when there is one.
    const auto holding = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return Contains(line, "LanguagePack"); });
    std::vector<std::string> choices{ReadLanguagePack(lines)};
    for (const TLANGUAGE& language : settings.Languages)
        choices.push_back(language.Name);
    for (const std::string& choice : choices) {
        TextLines rewritten = lines;
        if (ReplaceLanguagePack(rewritten, choice) != (holding > 0) || rewritten.size() != lines.size())
            std::abort();
        if (holding == 1 && ReadLanguagePack(rewritten) != choice)
            std::abort();
    }
    return 0;
}
