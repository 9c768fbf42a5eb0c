// The start-up settings of the main window: StartConfig.cfg (the interface
// languages and the logo picture) and TmpConfig.cfg (the language in use).
// Read from lines; never throws but std::bad_alloc.
#pragma once

#include <string>
#include <vector>

#include "util/TextLines.h"

// One interface language of StartConfig.cfg.
struct TLANGUAGE {
    std::string Name;
    std::string Caption;
};

constexpr int MaxLanguageItems = 5;

struct StartSettings {
    int LanguageCount = 0;            // the last count line's value
    std::vector<TLANGUAGE> Languages;  // min(count, 5) records, none for a count below 1
    // The number of Language items to show, from the last count line that
    // gave 1 to 5; 0 leaves the five items as designed.
    int VisibleLanguageItems = 0;
    // The number of Language items that take the captions of records 0 on:
    // the final count when it is 1 to 5, else 0. A later count line may
    // leave fewer records than items shown, so the shown items are no guide.
    int CaptionedLanguageItems = 0;
    std::vector<std::string> Logos;  // each "Logo" line's picture name, in file order
    // The text of a "Language.Count" value that is no whole number; reading
    // stopped at that line, so nothing after it is taken.
    std::string CountError;
};

StartSettings ReadStartConfig(const TextLines& lines);

// The quoted value of the last line that begins with "LanguagePack"; empty without one.
std::string ReadLanguagePack(const TextLines& lines);
// Replaces the first line that holds "LanguagePack" by the choice `pack`;
// false (and nothing changed) when no line holds it.
bool ReplaceLanguagePack(TextLines& lines, const std::string& pack);
