/*
 * Interprets the lines of the start configuration and of the language-pack setting.
 * ReadStartConfig scans every line once, for the language count, per-record names and captions,
 * and logo file names. ReadLanguagePack and ReplaceLanguagePack read and rewrite the single
 * language-pack line.
 */
#include "app/StartSettings.h"

#include <algorithm>
#include <charconv>

#include "app/LanguageFile.h"

namespace {

// "Language.Count = 2;": the text after the first "=" up to the line's last
// character, trimmed, as a whole decimal number. False (with the text) when
// it is none.
bool ParseLanguageCount(const std::string& line, int& value, std::string& text)
{
    // "Language.Count = 2;" gives text "2" and value 2. "Language.Count = 2x;" gives "2x", where
    // from_chars stops before 'x', so the call fails. Without '=' the whole line except its last
    // character is parsed. A leading '+' is skipped because from_chars would reject it.
    const size_t equals = line.find('=');
    const size_t start = equals == std::string::npos ? 0 : equals + 1;
    // The line's last character is dropped whatever it is, not only a ';'.
    text = line.size() > start ? Trim(std::string_view(line).substr(start, line.size() - 1 - start)) : "";
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return !text.empty() && error == std::errc() && end == last;
}

}  // namespace

// The record table is empty until the Count line is met, so Type lines placed before it are
// ignored. A bad count returns at once, skipping every later line, logos included.
StartSettings ReadStartConfig(const TextLines& lines)
{
    StartSettings settings;
    for (const std::string& line : lines) {
        if (StartsWith(line, "Language.Count")) {
            std::string text;
            int count = 0;
            if (!ParseLanguageCount(line, count, text)) {
                settings.CountError = "'" + text + "' is not a valid integer value";
                return settings;
            }
            settings.LanguageCount = count;
            // Only five records are ever filled: a bigger count makes no bigger table.
            settings.Languages.assign(static_cast<size_t>(std::clamp(count, 0, MaxLanguageItems)), TLANGUAGE{});
            if (count >= 1 && count <= MaxLanguageItems)
                settings.VisibleLanguageItems = count;
        }
        // The size is read again on every line, so Type lines start matching from the line after
        // the Count line.
        const int records = static_cast<int>(settings.Languages.size());
        for (int k = 0; k < records; ++k)
            if (StartsWith(line, "Language.Type[" + std::to_string(k) + "].Name"))
                settings.Languages[k].Name = ConfigQuotedValue(line);
        for (int k = 0; k < records; ++k)
            if (StartsWith(line, "Language.Type[" + std::to_string(k) + "].Caption"))
                settings.Languages[k].Caption = ConfigQuotedValue(line);
        if (StartsWith(line, "Logo"))
            settings.Logos.push_back(ConfigQuotedValue(line));
    }
    // This is decided once, from the last count read, after all lines have been seen.
    if (settings.LanguageCount >= 1 && settings.LanguageCount <= MaxLanguageItems)
        settings.CaptionedLanguageItems = settings.LanguageCount;
    return settings;
}

// The last matching line wins. The result is empty when no line starts with LanguagePack.
std::string ReadLanguagePack(const TextLines& lines)
{
    std::string pack;
    for (const std::string& line : lines)
        if (StartsWith(line, "LanguagePack"))
            pack = ConfigQuotedValue(line);
    return pack;
}

// The first line containing LanguagePack anywhere is replaced whole. It returns false and leaves
// the lines unchanged when none does.
bool ReplaceLanguagePack(TextLines& lines, const std::string& pack)
{
    for (std::string& line : lines) {
        if (Contains(line, "LanguagePack")) {
            line = "LanguagePack = \"" + pack + "\";";
            return true;
        }
    }
    return false;
}
