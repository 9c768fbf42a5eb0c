// The language file scheme shared by every window: a file holds one block
// of captions per interface language, and a window takes the block of the
// language in use and sets each target whose key a line holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/TextLines.h"

// The text between the first two double quotes; the rest after the first
// quote when there is only one; the whole line when there is none.
std::string GetQuotedValue(std::string_view line);

// The quoted value of a StartConfig.cfg / TmpConfig.cfg line: after the first
// double quote up to the line's first ';', trimmed, cut before its first
// double quote; empty when that ';' is missing or stands before the quote,
// or without a closing quote.
std::string ConfigQuotedValue(std::string_view line);

// The lines of the block of `languagePack` that hold a "=", in file order.
TextLines SelectLanguageBlock(const TextLines& lines, const std::string& languagePack);

enum class KeyMatch { AtLineStart, Anywhere };

// For each line in order, and each key in key order, calls `apply(key index,
// GetQuotedValue(line))` when the key matches the line.
void ApplyLanguageKeys(const TextLines& blockLines, const std::vector<std::string>& keys, KeyMatch match,
                       const std::function<void(size_t, const std::string&)>& apply);

struct LanguageCaption {
    size_t Key;        // index into the window's keys
    std::string Text;  // GetQuotedValue of the line
};

// Every caption the block of `languagePack` gives, in the order
// ApplyLanguageKeys finds them (the last one of a key wins when applied).
std::vector<LanguageCaption> ReadLanguageCaptions(const TextLines& lines, const std::string& languagePack,
                                                  const std::vector<std::string>& keys, KeyMatch match);
