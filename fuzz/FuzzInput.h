// Helpers of the targets that read more than one text from one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The input as `count` texts: the parts before each of its first count - 1
// NUL bytes, then the rest. Missing parts are empty, so any data file (which
// holds no NUL) is a useful input as the first part alone.
inline std::vector<std::string_view> SplitInput(const uint8_t* data, size_t size, size_t count)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t nul = rest.find('\0');
        if (nul == std::string_view::npos)
            break;
        parts.push_back(rest.substr(0, nul));
        rest.remove_prefix(nul + 1);
    }
    parts.push_back(rest);
    parts.resize(count);
    return parts;
}
