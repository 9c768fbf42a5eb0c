// Texts made of the tokens the data file readers look for, in random order
// from a fixed seed: a cheap, repeatable sweep over malformed files (the
// sanitizer run catches what reads out of bounds).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline std::vector<std::string> TokenSoup(uint32_t seed, int lineCount)
{
    static const char* const tokens[] = {
        "Language.", "Language.Count", "Language.Type[0].Name", "Language.Type[4].Caption", "Logo", "LanguagePack",
        "English", "=", " = ", "\"", ";", "{", "}", "[", "]", "[end]", "[2000][00][English]", "sub", "0x", "6040",
        "00", "-1", "99999999999", " ", "\t", "\xC3\xA4", "DataType=", "ParameterName=", "HighLimit=", "[2000]"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, sizeof tokens / sizeof tokens[0] - 1);
    std::uniform_int_distribution<int> length(0, 8);
    std::vector<std::string> lines;
    for (int i = 0; i < lineCount; ++i) {
        std::string line;
        for (int n = length(random); n > 0; --n)
            line += tokens[pick(random)];
        lines.push_back(line);
    }
    return lines;
}
