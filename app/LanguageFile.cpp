/*
 * Parses the caption lines of language files. SelectLanguageBlock cuts out the lines of one
 * language block. ApplyLanguageKeys matches each of those lines against each key and extracts the
 * quoted caption with GetQuotedValue. ReadLanguageCaptions combines these two steps into an
 * ordered list of captions. ConfigQuotedValue handles the different value syntax of the start-up
 * and temporary configuration lines.
 */
#include "app/LanguageFile.h"

// For example, Calc = "Count" gives Count, X = "abc gives abc, and a line with no quote comes back
// whole.
std::string GetQuotedValue(std::string_view line)
{
    const size_t first = line.find('"');
    if (first == std::string_view::npos)
        return std::string(line);
    const size_t second = line.find('"', first + 1);
    if (second == std::string_view::npos)
        return std::string(line.substr(first + 1));
    return std::string(line.substr(first + 1, second - first - 1));
}

// For example, Pack = "English"; gives English.
std::string ConfigQuotedValue(std::string_view line)
{
    const size_t quote = line.find('"');
    if (quote == std::string_view::npos)
        return {};
    // The line's first ';', wherever it stands: one before the quote leaves nothing.
    const size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos || semicolon < quote)
        return {};
    const std::string inner(Trim(line.substr(quote + 1, semicolon - quote - 1)));
    const size_t closing = inner.find('"');
    if (closing == std::string::npos)
        return {};
    return inner.substr(0, closing);
}

// The first line starting with the header wins. The block opens on the first line holding "{",
// which may be the header line itself, and runs up to and including the first line holding "}".
// With no header or no "{", the block is empty.
TextLines SelectLanguageBlock(const TextLines& lines, const std::string& languagePack)
{
    const std::string header = "Language." + languagePack;
    size_t headerLine = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (StartsWith(lines[i], header)) {
            headerLine = i;
            break;
        }
    }
    TextLines block;
    if (headerLine == lines.size())
        return block;
    size_t open = headerLine;
    while (open < lines.size() && !Contains(lines[open], "{"))
        ++open;
    for (size_t i = open; i < lines.size(); ++i) {
        if (Contains(lines[i], "="))
            block.push_back(lines[i]);
        if (Contains(lines[i], "}"))
            break;
    }
    return block;
}

void ApplyLanguageKeys(const TextLines& blockLines, const std::vector<std::string>& keys, KeyMatch match,
                       const std::function<void(size_t, const std::string&)>& apply)
{
    for (const std::string& line : blockLines) {
        for (size_t k = 0; k < keys.size(); ++k) {
            // Every key is tested against every line, so one line can give captions to several
            // keys, and in Anywhere mode a key can match inside a value.
            const bool found = match == KeyMatch::AtLineStart ? StartsWith(line, keys[k]) : Contains(line, keys[k]);
            if (found)
                apply(k, GetQuotedValue(line));
        }
    }
}

std::vector<LanguageCaption> ReadLanguageCaptions(const TextLines& lines, const std::string& languagePack,
                                                  const std::vector<std::string>& keys, KeyMatch match)
{
    std::vector<LanguageCaption> captions;
    ApplyLanguageKeys(SelectLanguageBlock(lines, languagePack), keys, match,
                      [&](size_t key, const std::string& text) { captions.push_back({key, text}); });
    return captions;
}
